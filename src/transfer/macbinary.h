// MacBinary II: one PC file holding a Macintosh file's header, its data fork padded with
// zeros to a multiple of 128 bytes, then its resource fork padded the same way.
#pragma once

#include "transfer/byte_stream.h"
#include "transfer/transfer_header.h"

namespace tessaport {

// Writes the header, the data fork and the resource fork with their padding. The fork
// lengths come from the header; a fork source that ends before its length is a
// kSourceReadError.
[[nodiscard]] TransferStatus EncodeMacBinary(const TransferHeader& header, ByteSource& dataFork,
                                             ByteSource& resourceFork, ByteSink& pcFile);

// Reads the forks that follow a header accepted by ReadMacBinaryHeader: the data fork,
// its padding (which may be missing at the end of the file), then the resource fork.
// Bytes after the resource fork are ignored. A PC file that ends before a fork's length is
// a kSourceReadError; run it into DiscardSinks first to learn that before writing.
[[nodiscard]] TransferStatus DecodeMacBinary(const TransferHeader& header, ByteSource& pcFile,
                                             ByteSink& dataFork, ByteSink& resourceFork);

// The Finder flags a MacBinary header carries: the high byte at 73, and the low byte at
// 101 when the header is MacBinary II or later (byte 122 at least 129); in MacBinary I
// that byte is zero fill.
uint16_t MacBinaryFinderFlags(const TransferHeader& header);

// The zero bytes that follow a fork of `length` bytes: (128 - length mod 128) mod 128.
constexpr uint32_t MacBinaryPadding(uint64_t length) {
  return static_cast<uint32_t>((macbinary::kHeaderSize - length % macbinary::kHeaderSize) %
                               macbinary::kHeaderSize);
}

}  // namespace tessaport
