/*
 * Encodes and decodes a journal as one byte string with three parts. A header holds a magic,
 * version, block size, record count and the device size in blocks. Each record holds a 64-bit
 * block address followed by kBlockSize bytes. A commit trailer holds a second magic, the count
 * again, and a CRC-32 of everything before it. ParseJournal accepts only a journal that is
 * complete and made for the given device size. A torn or mismatched journal is kUnusable and
 * yields no blocks at all.
 */
#include "disk/block_journal.h"

#include <algorithm>
#include <cstring>

#include "disk/big_endian.h"
#include "disk/crc32.h"

namespace tessaport {

namespace {

constexpr uint8_t kHeaderMagic[8] = {'T', 'e', 's', 's', 'J', 'r', 'n', 'l'};
constexpr uint8_t kCommitMagic[8] = {'T', 'e', 's', 's', 'D', 'o', 'n', 'e'};

// The high 32 bits are stored first, matching GetU64.
void PutU64(uint8_t* p, uint64_t v) {
  PutU32(p, static_cast<uint32_t>(v >> 32));
  PutU32(p + 4, static_cast<uint32_t>(v));
}

uint64_t GetU64(const uint8_t* p) { return (uint64_t{GetU32(p)} << 32) | GetU32(p + 4); }

}  // namespace

std::vector<uint8_t> EncodeJournal(uint64_t deviceBlocks, std::span<const JournalBlock> blocks) {
  // The size is exact: the header, one record per block, and the commit trailer.
  std::vector<uint8_t> bytes(journal::kHeaderSize + blocks.size() * journal::kRecordSize +
                             journal::kCommitSize);
  uint8_t* p = bytes.data();
  std::memcpy(p, kHeaderMagic, sizeof kHeaderMagic);
  PutU16(p + 8, journal::kVersion);
  PutU16(p + 10, kBlockSize);
  PutU32(p + 12, static_cast<uint32_t>(blocks.size()));
  PutU64(p + 16, deviceBlocks);
  p += journal::kHeaderSize;
  for (const JournalBlock& block : blocks) {
    PutU64(p, block.address);
    std::memcpy(p + 8, block.bytes.data(), kBlockSize);
    p += journal::kRecordSize;
  }
  // The CRC covers the header and all records and is taken before the trailer is written.
  // ParseJournal recomputes it over the same span.
  const uint32_t crc = Crc32(bytes.data(), static_cast<size_t>(p - bytes.data()));
  std::memcpy(p, kCommitMagic, sizeof kCommitMagic);
  PutU32(p + 8, static_cast<uint32_t>(blocks.size()));
  PutU32(p + 12, crc);
  return bytes;
}

JournalState ParseJournal(std::span<const uint8_t> bytes, uint64_t deviceBlocks,
                          std::vector<JournalBlock>& blocks) {
  blocks.clear();
  // An empty journal is kEmpty, which is distinct from kUnusable.
  if (bytes.empty()) return JournalState::kEmpty;
  if (bytes.size() < journal::kHeaderSize + journal::kCommitSize) return JournalState::kUnusable;
  const uint8_t* header = bytes.data();
  if (std::memcmp(header, kHeaderMagic, sizeof kHeaderMagic) != 0 ||
      GetU16(header + 8) != journal::kVersion || GetU16(header + 10) != kBlockSize ||
      GetU64(header + 16) != deviceBlocks) {
    return JournalState::kUnusable;
  }
  // The count decides the length exactly; it is checked against the bytes there are
  // before anything is allocated for it.
  const uint32_t count = GetU32(header + 12);
  const size_t recordBytes = bytes.size() - journal::kHeaderSize - journal::kCommitSize;
  // With 3 records, the bytes between header and trailer must be exactly 3 × kRecordSize. Any
  // other length or count is refused.
  if (recordBytes % journal::kRecordSize != 0 || recordBytes / journal::kRecordSize != count) {
    return JournalState::kUnusable;
  }
  const uint8_t* commit = bytes.data() + bytes.size() - journal::kCommitSize;
  if (std::memcmp(commit, kCommitMagic, sizeof kCommitMagic) != 0 ||
      GetU32(commit + 8) != count ||
      GetU32(commit + 12) != Crc32(bytes.data(), bytes.size() - journal::kCommitSize)) {
    return JournalState::kUnusable;
  }
  // Memory is allocated only after every check, and the count is already bounded by the byte
  // length.
  std::vector<JournalBlock> parsed(count);
  const uint8_t* p = header + journal::kHeaderSize;
  for (JournalBlock& block : parsed) {
    block.address = GetU64(p);
    // An address beyond the device makes the whole journal unusable. `blocks` then stays as
    // cleared at the start.
    if (block.address >= deviceBlocks) return JournalState::kUnusable;
    std::memcpy(block.bytes.data(), p + 8, kBlockSize);
    p += journal::kRecordSize;
  }
  // `blocks` is filled only when the result is kComplete.
  blocks = std::move(parsed);
  return JournalState::kComplete;
}

}  // namespace tessaport
