/*
 * Encodes and decodes the MacBinary body around a TransferHeader. Encoding writes the header, then
 * each fork followed by zero padding to a 128-byte boundary; decoding starts after a header that
 * was already read and copies the forks out, skipping the padding between them.
 */
#include "transfer/macbinary.h"

#include <array>

namespace tessaport {

namespace {

TransferStatus WriteForkPadded(ByteSource& fork, uint32_t length, ByteSink& pcFile) {
  const TransferStatus copied = CopyBytes(fork, pcFile, length);
  if (copied != TransferStatus::kOk) return copied;
  // The zero block is 128 bytes, and the padding is never more than 127.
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

uint16_t MacBinaryFinderFlags(const TransferHeader& header) {
  const uint16_t flags = header.FinderFlags();
  return header.bytes()[macbinary::kWriterVersion] >= macbinary::kMacBinaryIIVersion
             ? flags
             : static_cast<uint16_t>(flags & 0xFF00);
}

TransferStatus DecodeMacBinary(const TransferHeader& header, ByteSource& pcFile,
                               ByteSink& dataFork, ByteSink& resourceFork) {
  const TransferStatus data = CopyBytes(pcFile, dataFork, header.DataLength());
  // With no resource fork the data padding is never read, so a file that ends right after its data
  // fork still decodes.
  if (data != TransferStatus::kOk || header.ResourceLength() == 0) return data;
  std::array<uint8_t, macbinary::kHeaderSize> padding;
  const uint32_t paddingLength = MacBinaryPadding(header.DataLength());
  // The padding bytes are read and dropped; they are not checked to be zero.
  const TransferResult<size_t> padded = ReadFull(pcFile, padding.data(), paddingLength);
  if (!padded) return padded.Failure();
  return CopyBytes(pcFile, resourceFork, header.ResourceLength());
}

}  // namespace tessaport
