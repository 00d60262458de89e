// The transfer header: 128 bytes in the MacBinary II header layout that describe the file in
// transit (name, type, creator, Finder flags, fork lengths, dates) for every translation.
// Fields are big-endian and read and written at each use.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "transfer/byte_stream.h"
#include "transfer/mac_file_facts.h"

namespace tessaport {

namespace macbinary {
inline constexpr size_t kHeaderSize = 128;
inline constexpr size_t kOldVersion = 0;
inline constexpr size_t kNameLength = 1;
inline constexpr size_t kName = 2;
inline constexpr size_t kNameFieldSize = 63;
inline constexpr size_t kType = 65;
inline constexpr size_t kCreator = 69;
inline constexpr size_t kFinderFlagsHigh = 73;
inline constexpr size_t kZero82 = 82;
inline constexpr size_t kDataLength = 83;
inline constexpr size_t kResourceLength = 87;
inline constexpr size_t kCreated = 91;
inline constexpr size_t kModified = 95;
inline constexpr size_t kFinderFlagsLow = 101;
inline constexpr size_t kWriterVersion = 122;
inline constexpr size_t kReaderVersion = 123;
inline constexpr size_t kCrc = 124;
inline constexpr uint8_t kMacBinaryIIVersion = 129;
}  // namespace macbinary

// The longest Macintosh file name.
inline constexpr size_t kMaxMacNameLength = 31;

class TransferHeader {
 public:
  using Bytes = std::array<uint8_t, macbinary::kHeaderSize>;

  TransferHeader() = default;
  explicit TransferHeader(const Bytes& bytes) : bytes_(bytes) {}

  const Bytes& bytes() const { return bytes_; }

  // The name as a Macintosh file takes it: the name field up to its length or its first
  // zero byte, whichever comes first (headers written by C programs end the name there and
  // leave junk after it), at most 31 characters, a ":" turned into "/" so that no header
  // can name a path. Empty when the header's name length is 0 or over 63.
  std::string MacName() const;
  FourCharCode Type() const;
  FourCharCode Creator() const;
  uint8_t FinderFlagsHigh() const { return bytes_[macbinary::kFinderFlagsHigh]; }
  // Both bytes of the Finder flags: the high byte at 73, the low byte at 101.
  uint16_t FinderFlags() const {
    return static_cast<uint16_t>(bytes_[macbinary::kFinderFlagsHigh] << 8 |
                                 bytes_[macbinary::kFinderFlagsLow]);
  }
  uint32_t DataLength() const;
  uint32_t ResourceLength() const;
  uint32_t Created() const;
  uint32_t Modified() const;

  // Used by the BinHex header parse, which fills the same fields.
  void SetName(const std::string& macRoman);
  void SetType(const FourCharCode& type);
  void SetCreator(const FourCharCode& creator);
  void SetFinderFlags(uint16_t flags) {
    bytes_[macbinary::kFinderFlagsHigh] = static_cast<uint8_t>(flags >> 8);
    bytes_[macbinary::kFinderFlagsLow] = static_cast<uint8_t>(flags);
  }
  void SetDataLength(uint32_t length);
  void SetResourceLength(uint32_t length);

  // The CRC of bytes 0 to 123, as stored at 124.
  uint16_t ComputeCrc() const;
  uint16_t StoredCrc() const;

 private:
  Bytes bytes_{};
};

// A header filled from a Macintosh file's catalog facts, as MacBinary II writes it: name,
// type, creator, the high byte of the Finder flags, fork lengths, dates, version 129, and
// the CRC; every other byte zero.
TransferHeader FillTransferHeader(const MacFileFacts& facts);

// The acceptance check of a MacBinary header: bytes 0 and 82 are zero, the name length
// is 1 to 63 and the name does not begin with a zero byte. The CRC and the version bytes are not examined, so MacBinary I and III files
// are accepted too.
bool IsMacBinaryHeader(const TransferHeader::Bytes& bytes);

// Writes the 128 bytes.
[[nodiscard]] TransferStatus WriteTransferHeader(const TransferHeader& header, ByteSink& sink);

// Reads 128 bytes and checks them: kOk, kNotMacBinary (short or refused) or kSourceReadError.
[[nodiscard]] TransferStatus ReadMacBinaryHeader(ByteSource& source, TransferHeader& header);

}  // namespace tessaport
