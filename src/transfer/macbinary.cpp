#include "transfer/macbinary.h"

#include <array>

namespace tessaport {

namespace {

TransferStatus WriteForkPadded(ByteSource& fork, uint32_t length, ByteSink& pcFile) {
  const TransferStatus copied = CopyBytes(fork, pcFile, length);
  if (copied != TransferStatus::kOk) return copied;
  static constexpr std::array<uint8_t, macbinary::kHeaderSize> kZeros{};
  return pcFile.Write(kZeros.data(), MacBinaryPadding(length)) ? TransferStatus::kOk
                                                               : TransferStatus::kTargetWriteError;
}

}  // namespace

TransferStatus EncodeMacBinary(const TransferHeader& header, ByteSource& dataFork,
                               ByteSource& resourceFork, ByteSink& pcFile) {
  TransferStatus status = WriteTransferHeader(header, pcFile);
  if (status == TransferStatus::kOk) status = WriteForkPadded(dataFork, header.DataLength(), pcFile);
  if (status == TransferStatus::kOk) {
    status = WriteForkPadded(resourceFork, header.ResourceLength(), pcFile);
  }
  return status;
}

TransferStatus DecodeMacBinary(const TransferHeader& header, ByteSource& pcFile,
                               ByteSink& dataFork, ByteSink& resourceFork) {
  const TransferStatus data = CopyBytes(pcFile, dataFork, header.DataLength());
  if (data != TransferStatus::kOk) return data;
  std::array<uint8_t, macbinary::kHeaderSize> padding;
  const uint32_t paddingLength = MacBinaryPadding(header.DataLength());
  if (ReadFull(pcFile, padding.data(), paddingLength) < 0) return TransferStatus::kSourceReadError;
  return CopyBytes(pcFile, resourceFork, header.ResourceLength());
}

}  // namespace tessaport
