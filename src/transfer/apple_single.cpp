/*
 * Reads and writes the AppleSingle and AppleDouble container formats described in the header.
 * ParseAppleSingle checks the header and entry table against the file's size and indexes the
 * entries it uses by ID in a small array. It then reads the name, dates and Finder info into the
 * facts and records the fork spans, which CopyAppleSingleSpan later streams to a sink.
 * EncodeAppleSingle lays out a fixed entry table, buffers the header, table and small entries in
 * one vector, and streams the forks after it. The date helpers map between Macintosh dates and the
 * format's signed seconds from 2000, pairing 0 with kUnknownDate.
 */
#include "transfer/apple_single.h"

#include <algorithm>
#include <array>
#include <vector>

#include "disk/big_endian.h"
#include "hfs/mac_date.h"
#include "transfer/transfer_header.h"

namespace tessaport {

using namespace apple_single;

namespace {

// The longest real name read: the format allows any length, a Macintosh name is 31.
constexpr size_t kMaxRealNameRead = 255;

// One table row as read. The offset is widened to 64 bits so that offset + length is summed
// without wrapping in 32 bits.
struct Entry {
  uint32_t id;
  uint64_t offset;
  uint32_t length;
};

// True when no two of the spans (table included) share a byte; empty entries share none.
bool Disjoint(std::vector<Entry> entries, uint64_t tableEnd) {
  std::erase_if(entries, [](const Entry& e) { return e.length == 0; });
  // After sorting by start, each span must begin at or after the end of the one before, starting
  // from the table's end. Example: with three entries the table ends at 26 + 3 × 12 = 62; spans
  // (62, 10) and (72, 5) pass, but (62, 10) and (70, 4) fail because 70 < 72. The vector is a
  // copy, so the caller's order is kept.
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.offset < b.offset; });
  uint64_t end = tableEnd;
  for (const Entry& entry : entries) {
    if (entry.offset < end) return false;
    end = entry.offset + entry.length;
  }
  return true;
}

// Appends one 12-byte table row (ID, offset, length, all big-endian) to the end of out, so rows
// must be appended in table order.
void PutEntry(std::vector<uint8_t>& out, uint32_t id, uint32_t offset, uint32_t length) {
  const size_t at = out.size();
  out.resize(at + kEntrySize);
  PutU32(out.data() + at, id);
  PutU32(out.data() + at + 4, offset);
  PutU32(out.data() + at + 8, length);
}

}  // namespace

uint32_t AppleSingleDateOfMacDate(uint32_t macDate) {
  // A Macintosh date of 0 means unknown, so it maps to the reserved value rather than to a real
  // instant.
  if (macDate == 0) return kUnknownDate;
  // Goes through Unix seconds, then shifts to the 2000 epoch. The difference is truncated to a
  // signed 32-bit value and stored as its bit pattern, so a date before 2000 comes out with the
  // high bit set.
  return static_cast<uint32_t>(static_cast<int32_t>(UnixFromMacDate(macDate) - kDateEpochUnix));
}

uint32_t MacDateOfAppleSingleDate(uint32_t date) {
  if (date == kUnknownDate) return 0;
  // Sign-extends before adding the epoch, so a stored value with the high bit set is read as
  // seconds before 2000, not as a large positive offset.
  return MacDateFromUnix(int64_t{static_cast<int32_t>(date)} + kDateEpochUnix);
}

bool HasAppleSingleMagic(const uint8_t* first4, size_t count, AppleSingleKind& kind) {
  // `kind` is written only when a magic number matches; on false it keeps whatever the caller had.
  if (count < 4) return false;
  const uint32_t magic = GetU32(first4);
  if (magic == kAppleSingleMagic) {
    kind = AppleSingleKind::kAppleSingle;
    return true;
  }
  if (magic == kAppleDoubleMagic) {
    kind = AppleSingleKind::kAppleDouble;
    return true;
  }
  return false;
}

bool StartsWithAppleSingleMagic(RandomAccessSource& file, AppleSingleKind& kind) {
  std::array<uint8_t, 4> magic{};
  return file.ReadAt(0, magic.data(), magic.size()) &&
         HasAppleSingleMagic(magic.data(), magic.size(), kind);
}

TransferStatus ParseAppleSingle(RandomAccessSource& file, AppleSingleFile& parsed) {
  const uint64_t size = file.Size();
  std::array<uint8_t, kHeaderSize> header{};
  if (size < kHeaderSize || !file.ReadAt(0, header.data(), header.size())) {
    return TransferStatus::kNotAppleSingle;
  }
  // Cleared only after the header has been read, so an input too small to hold a header leaves the
  // caller's result untouched.
  parsed = {};
  if (!HasAppleSingleMagic(header.data(), header.size(), parsed.kind) ||
      GetU32(header.data() + 4) != kVersion2) {
    return TransferStatus::kNotAppleSingle;
  }
  const uint16_t count = GetU16(header.data() + kCountOffset);
  // Computed in 64 bits from a 16-bit count, so it cannot overflow. For example, a count of 5
  // gives 26 + 60 = 86, and a table running past the file's end is rejected before anything is
  // read from it.
  const uint64_t tableEnd = kHeaderSize + uint64_t{count} * kEntrySize;
  if (tableEnd > size) return TransferStatus::kSourceReadError;
  std::vector<uint8_t> table(tableEnd - kHeaderSize);
  // With a count of 0 the table is empty and no read is made.
  if (!table.empty() && !file.ReadAt(kHeaderSize, table.data(), table.size())) {
    return TransferStatus::kSourceReadError;
  }
  std::vector<Entry> entries;
  entries.reserve(count);
  // Entries this reader takes; each may appear once.
  std::array<const Entry*, kMacFileInfoId + 1> found{};
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* raw = table.data() + i * kEntrySize;
    const Entry entry{GetU32(raw), GetU32(raw + 4), GetU32(raw + 8)};
    // ID 0 is refused, and every entry, not only those used below, must lie inside the file.
    if (entry.id == 0 || entry.offset + entry.length > size) return TransferStatus::kSourceReadError;
    entries.push_back(entry);
  }
  if (!Disjoint(entries, tableEnd)) return TransferStatus::kSourceReadError;
  for (const Entry& entry : entries) {
    // Only IDs below found.size() are indexed; other IDs are still checked for bounds and overlap
    // but are otherwise ignored. The stored pointers point into `entries`, which is not changed
    // after this loop, so they stay valid.
    if (entry.id >= found.size()) continue;
    if (found[entry.id] != nullptr) return TransferStatus::kSourceReadError;
    found[entry.id] = &entry;
  }

  MacFileFacts& facts = parsed.facts;
  // In an AppleDouble header the data fork lives in its own PC file, so a data entry here leaves
  // `parsed.data` at zero length.
  if (const Entry* data = found[kDataForkId];
      data != nullptr && parsed.kind == AppleSingleKind::kAppleSingle) {
    parsed.data = {data->offset, data->length};
    facts.dataLength = data->length;
  }
  if (const Entry* resource = found[kResourceForkId]) {
    parsed.resource = {resource->offset, resource->length};
    facts.resourceLength = resource->length;
  }
  if (const Entry* name = found[kRealNameId]; name != nullptr && name->length > 0) {
    // At most 255 bytes are read, however long the entry says the name is.
    std::string bytes(std::min<size_t>(name->length, kMaxRealNameRead), '\0');
    if (!file.ReadAt(name->offset, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size())) {
      return TransferStatus::kSourceReadError;
    }
    // Cut at the first zero byte, then to the Macintosh limit. find gives npos when there is no
    // zero byte, hence the min with size. Example: a 40-byte name with no zero byte keeps its
    // first 31 characters.
    bytes.resize(std::min({bytes.find('\0'), bytes.size(), kMaxMacNameLength}));
    std::replace(bytes.begin(), bytes.end(), ':', '/');
    facts.name = std::move(bytes);
  }
  if (const Entry* dates = found[kFileDatesId]) {
    std::array<uint8_t, kFileDatesSize> bytes{};
    // The entry must hold all four dates, but only created and modified are used; the backup and
    // access dates are ignored.
    if (dates->length < bytes.size() || !file.ReadAt(dates->offset, bytes.data(), bytes.size())) {
      return TransferStatus::kSourceReadError;
    }
    facts.created = MacDateOfAppleSingleDate(GetU32(bytes.data()));
    facts.modified = MacDateOfAppleSingleDate(GetU32(bytes.data() + 4));
  }
  if (const Entry* finder = found[kFinderInfoId]) {
    std::array<uint8_t, kFInfoSize> bytes{};
    // Only the 16-byte FInfo part is required and read: type at byte 0, creator at 4, flags at 8.
    if (finder->length < bytes.size() || !file.ReadAt(finder->offset, bytes.data(), bytes.size())) {
      return TransferStatus::kSourceReadError;
    }
    std::copy_n(bytes.begin(), 4, facts.type.begin());
    std::copy_n(bytes.begin() + 4, 4, facts.creator.begin());
    facts.finderFlags = GetU16(bytes.data() + 8);
    parsed.hasFinderInfo = true;
  }
  return TransferStatus::kOk;
}

TransferStatus CopyAppleSingleSpan(RandomAccessSource& file, const AppleSingleSpan& span,
                                   ByteSink& sink) {
  std::array<uint8_t, kPieceSize> piece;
  uint64_t offset = span.offset;
  uint64_t left = span.length;
  // Reads and writes up to kPieceSize bytes at a time. A zero-length span copies nothing and
  // returns kOk; the span's bounds were checked by ParseAppleSingle.
  while (left > 0) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(left, piece.size()));
    if (!file.ReadAt(offset, piece.data(), want)) return TransferStatus::kSourceReadError;
    if (!sink.Write(piece.data(), want)) return TransferStatus::kTargetWriteError;
    offset += want;
    left -= want;
  }
  return TransferStatus::kOk;
}

TransferStatus EncodeAppleSingle(AppleSingleKind kind, const MacFileFacts& facts,
                                 ByteSource& dataFork, ByteSource& resourceFork, ByteSink& pcFile) {
  const bool single = kind == AppleSingleKind::kAppleSingle;
  const size_t nameLength = std::min(facts.name.size(), kMaxMacNameLength);
  // Five entries for AppleSingle (name, dates, Finder info, resource fork, data fork) and four for
  // AppleDouble.
  const uint16_t count = single ? 5 : 4;
  std::vector<uint8_t> head(kHeaderSize);
  PutU32(head.data(), single ? kAppleSingleMagic : kAppleDoubleMagic);
  PutU32(head.data() + 4, kVersion2);
  PutU16(head.data() + kCountOffset, count);
  // Entries follow the table in the order listed; the forks come last so that they stream.
  uint32_t offset = static_cast<uint32_t>(kHeaderSize + count * kEntrySize);
  // Entry data begins right after the table: at 86 for AppleSingle and at 74 for AppleDouble.
  // Example: a 6-byte name gives AppleSingle spans of name 86–92, dates 92–108, Finder info
  // 108–140, resource fork from 140, and data fork from 140 + resourceLength.
  const auto nameLength32 = static_cast<uint32_t>(nameLength);
  PutEntry(head, kRealNameId, offset, nameLength32);
  offset += nameLength32;
  PutEntry(head, kFileDatesId, offset, kFileDatesSize);
  offset += kFileDatesSize;
  PutEntry(head, kFinderInfoId, offset, kFinderInfoSize);
  offset += kFinderInfoSize;
  PutEntry(head, kResourceForkId, offset, facts.resourceLength);
  if (single) PutEntry(head, kDataForkId, offset + facts.resourceLength, facts.dataLength);

  // The small entries are appended in the same order their offsets were assigned, so each lands at
  // the offset its row names.
  head.insert(head.end(), facts.name.begin(), facts.name.begin() + static_cast<ptrdiff_t>(nameLength));
  std::array<uint8_t, kFileDatesSize> dates{};
  PutU32(dates.data(), AppleSingleDateOfMacDate(facts.created));
  PutU32(dates.data() + 4, AppleSingleDateOfMacDate(facts.modified));
  // Backup and access dates are not kept in the facts, so both are written as unknown. Bytes 10 to
  // 31 of the Finder info stay zero.
  PutU32(dates.data() + 8, kUnknownDate);
  PutU32(dates.data() + 12, kUnknownDate);
  head.insert(head.end(), dates.begin(), dates.end());
  std::array<uint8_t, kFinderInfoSize> finder{};
  std::copy(facts.type.begin(), facts.type.end(), finder.begin());
  std::copy(facts.creator.begin(), facts.creator.end(), finder.begin() + 4);
  PutU16(finder.data() + 8, facts.finderFlags);
  head.insert(head.end(), finder.begin(), finder.end());

  if (!pcFile.Write(head.data(), head.size())) return TransferStatus::kTargetWriteError;
  // The forks follow the buffered header in table order. The data fork is copied only after the
  // resource fork succeeds.
  TransferStatus status = CopyBytes(resourceFork, pcFile, facts.resourceLength);
  if (status == TransferStatus::kOk && single) status = CopyBytes(dataFork, pcFile, facts.dataLength);
  return status;
}

}  // namespace tessaport
