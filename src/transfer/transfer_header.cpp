/*
 * Reads and writes the fields of the 128-byte transfer header in place, fills one from a Macintosh
 * file's catalog facts, and reads and checks one from a stream. Every getter decodes its field
 * from the stored bytes at each call and every setter encodes into them. The setters do not touch
 * the stored CRC; only FillTransferHeader computes and stores it. ReadMacBinaryHeader replaces the
 * caller's header only when all 128 bytes arrived and passed IsMacBinaryHeader.
 */
#include "transfer/transfer_header.h"

#include <algorithm>

#include "disk/big_endian.h"
#include "transfer/crc16.h"

namespace tessaport {

using namespace macbinary;

namespace {

// Copies the four bytes at `offset` into a code; the type field (65..68) and the creator field
// (69..72) both lie whole inside the 128 bytes.
FourCharCode CodeAt(const TransferHeader::Bytes& bytes, size_t offset) {
  FourCharCode code;
  std::copy_n(bytes.begin() + offset, code.size(), code.begin());
  return code;
}

}  // namespace

std::string TransferHeader::MacName() const {
  // The length byte is checked against the 63-byte field before any name byte is read, so a bogus
  // length cannot run past the field.
  const size_t length = bytes_[kNameLength];
  if (length == 0 || length > kNameFieldSize) return {};
  const auto first = bytes_.begin() + kName;
  // At most 31 bytes are taken, cut at the first zero: length 40 with a zero at offset 10 gives 10
  // characters, and length 40 with no zero gives 31.
  std::string name(first, std::find(first, first + std::min(length, kMaxMacNameLength), 0));
  std::replace(name.begin(), name.end(), ':', '/');
  return name;
}

FourCharCode TransferHeader::Type() const { return CodeAt(bytes_, kType); }
FourCharCode TransferHeader::Creator() const { return CodeAt(bytes_, kCreator); }
uint32_t TransferHeader::DataLength() const { return GetU32(bytes_.data() + kDataLength); }
uint32_t TransferHeader::ResourceLength() const { return GetU32(bytes_.data() + kResourceLength); }
uint32_t TransferHeader::Created() const { return GetU32(bytes_.data() + kCreated); }
uint32_t TransferHeader::Modified() const { return GetU32(bytes_.data() + kModified); }

void TransferHeader::SetName(const std::string& macRoman) {
  // Names over 63 bytes are cut to 63 and the length byte records the cut length; the 31-character
  // limit is applied only when MacName reads the name back.
  const size_t length = std::min(macRoman.size(), kNameFieldSize);
  // All 63 name bytes are cleared first, so no tail of a longer earlier name is left after a
  // shorter one.
  std::fill_n(bytes_.begin() + kName, kNameFieldSize, 0);
  std::copy_n(macRoman.begin(), length, bytes_.begin() + kName);
  bytes_[kNameLength] = static_cast<uint8_t>(length);
}

void TransferHeader::SetType(const FourCharCode& type) {
  std::copy(type.begin(), type.end(), bytes_.begin() + kType);
}

void TransferHeader::SetCreator(const FourCharCode& creator) {
  std::copy(creator.begin(), creator.end(), bytes_.begin() + kCreator);
}

void TransferHeader::SetDataLength(uint32_t length) { PutU32(bytes_.data() + kDataLength, length); }

void TransferHeader::SetResourceLength(uint32_t length) {
  PutU32(bytes_.data() + kResourceLength, length);
}

uint16_t TransferHeader::ComputeCrc() const { return UpdateCrc16(0, bytes_.data(), kCrc); }
uint16_t TransferHeader::StoredCrc() const { return GetU16(bytes_.data() + kCrc); }

TransferHeader FillTransferHeader(const MacFileFacts& facts) {
  // Starts all zero, so every field not set below stays zero: byte 0, byte 82, the low Finder flag
  // byte at 101 and the reader version. IsMacBinaryHeader therefore accepts the result whenever
  // the name is at least one byte and does not begin with a zero byte.
  TransferHeader::Bytes bytes{};
  // Names over 31 bytes are cut to 31, the longest Macintosh name.
  const size_t nameLength = std::min(facts.name.size(), kMaxMacNameLength);
  bytes[kNameLength] = static_cast<uint8_t>(nameLength);
  std::copy_n(facts.name.begin(), nameLength, bytes.begin() + kName);
  std::copy(facts.type.begin(), facts.type.end(), bytes.begin() + kType);
  std::copy(facts.creator.begin(), facts.creator.end(), bytes.begin() + kCreator);
  bytes[kFinderFlagsHigh] = static_cast<uint8_t>(facts.finderFlags >> 8);
  PutU32(bytes.data() + kDataLength, facts.dataLength);
  PutU32(bytes.data() + kResourceLength, facts.resourceLength);
  PutU32(bytes.data() + kCreated, facts.created);
  PutU32(bytes.data() + kModified, facts.modified);
  bytes[kWriterVersion] = kMacBinaryIIVersion;
  // The CRC is computed last, over the first 124 bytes once every other field is in place; a field
  // written after it would leave the stored CRC stale.
  PutU16(bytes.data() + kCrc, UpdateCrc16(0, bytes.data(), kCrc));
  return TransferHeader(bytes);
}

// The length may be up to 63, not 31, so a header with a long name passes here and MacName cuts
// the name later.
bool IsMacBinaryHeader(const TransferHeader::Bytes& bytes) {
  return bytes[kOldVersion] == 0 && bytes[kZero82] == 0 && bytes[kNameLength] >= 1 &&
         bytes[kNameLength] <= kNameFieldSize && bytes[kName] != 0;
}

TransferStatus WriteTransferHeader(const TransferHeader& header, ByteSink& sink) {
  return sink.Write(header.bytes().data(), kHeaderSize) ? TransferStatus::kOk
                                                        : TransferStatus::kTargetWriteError;
}

TransferStatus ReadMacBinaryHeader(ByteSource& source, TransferHeader& header) {
  TransferHeader::Bytes bytes{};
  const TransferResult<size_t> got = ReadFull(source, bytes.data(), bytes.size());
  if (!got) return got.Failure();
  // A short count means the file ended before 128 bytes and is reported as kNotMacBinary, not as a
  // read error; only a failed read passes on its own status.
  if (*got != bytes.size() || !IsMacBinaryHeader(bytes)) {
    return TransferStatus::kNotMacBinary;
  }
  // `header` is assigned only here, so on any failure the caller's header keeps its earlier value.
  header = TransferHeader(bytes);
  return TransferStatus::kOk;
}

}  // namespace tessaport
