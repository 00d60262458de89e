/*
 * Parses a resource fork's map into ResourceEntry values and copies a resource's data out. Read
 * takes the 16-byte header, loads the map once into MapBytes, then walks the type list and each
 * reference list, checking every offset with Fits before reading. Each entry's length word is read
 * from the data area to fill its size. CopyData relies on Read having left the size empty wherever
 * the data falls outside the fork.
 */
#include "transfer/resource_map.h"

#include <algorithm>
#include <array>

#include "disk/big_endian.h"

namespace tessaport {

using namespace rsrc;

namespace {

// Offsets inside a map are 16-bit from the type or name list and reference lists hold at
// most 65536 entries: no map a reader can follow is larger than this.
constexpr uint64_t kMaxMapBytes = 0x10000 + 0x10000 + kRefEntrySize * 0x10000;

// The map's bytes, read once; every field is looked at through Fits first.
struct MapBytes {
  // The map is held in memory so that names and lists can be reached by offset without further
  // fork reads.
  std::vector<uint8_t> bytes;
  bool Fits(size_t offset, size_t length) const {
    return offset <= bytes.size() && length <= bytes.size() - offset;
  }
  uint16_t U16(size_t offset) const { return GetU16(bytes.data() + offset); }
  uint32_t U32(size_t offset) const { return GetU32(bytes.data() + offset); }
};

// Stored counts are the number less one; 0xFFFF stands for none.
uint32_t StoredCount(uint16_t stored) { return (uint32_t{stored} + 1) & 0xFFFF; }

}  // namespace

TransferStatus ResourceMap::Read(RandomAccessSource& fork) {
  entries_.clear();
  const uint64_t forkSize = fork.Size();
  // An empty fork is not damaged: it simply holds no resources.
  if (forkSize == 0) return TransferStatus::kNoResources;
  if (forkSize < kHeaderSize) return TransferStatus::kDamagedResourceMap;
  std::array<uint8_t, kHeaderSize> header;
  if (!fork.ReadAt(0, header.data(), header.size())) return TransferStatus::kSourceReadError;
  const uint64_t dataArea = GetU32(header.data() + kDataOffset);
  const uint64_t mapOffset = GetU32(header.data() + kMapOffset);
  if (mapOffset > forkSize) return TransferStatus::kDamagedResourceMap;
  MapBytes map;
  // The stated map length is cut to what the fork holds after the map and to the largest map that
  // can be followed, so a huge stated length cannot allocate past these.
  map.bytes.resize(std::min({uint64_t{GetU32(header.data() + kMapLength)}, forkSize - mapOffset,
                             kMaxMapBytes}));
  if (map.bytes.size() < kMapHeaderSize) return TransferStatus::kDamagedResourceMap;
  if (!fork.ReadAt(mapOffset, map.bytes.data(), map.bytes.size())) {
    return TransferStatus::kSourceReadError;
  }

  // Both list offsets count from the start of the map, as Fits does.
  const size_t typeList = map.U16(kTypeListOffset);
  const size_t nameList = map.U16(kNameListOffset);
  if (!map.Fits(typeList, 2)) return TransferStatus::kDamagedResourceMap;
  // A stored 0xFFFF gives 0, so the type loop never runs and no entries result.
  const uint32_t typeCount = StoredCount(map.U16(typeList));
  // A reference list entry takes 12 bytes of the map: more entries than that cannot be
  // real, only type entries that share reference lists.
  const size_t maxEntries = map.bytes.size() / kRefEntrySize;
  std::vector<ResourceEntry> entries;
  for (uint32_t t = 0; t < typeCount; ++t) {
    // Type entries follow the list's 2-byte count.
    const size_t typeEntry = typeList + 2 + kTypeEntrySize * t;
    if (!map.Fits(typeEntry, kTypeEntrySize)) return TransferStatus::kDamagedResourceMap;
    FourCharCode type;
    std::copy_n(map.bytes.begin() + typeEntry + kTypeCode, type.size(), type.begin());
    const uint32_t refCount = StoredCount(map.U16(typeEntry + kTypeRefCount));
    // Reference list offsets count from the type list, not from the map start.
    const size_t refList = typeList + map.U16(typeEntry + kTypeRefListOffset);
    // Checking the total before the loop keeps a map whose types share reference lists from making
    // more entries than the map could hold.
    if (entries.size() + refCount > maxEntries) return TransferStatus::kDamagedResourceMap;
    for (uint32_t r = 0; r < refCount; ++r) {
      const size_t ref = refList + kRefEntrySize * r;
      if (!map.Fits(ref, kRefEntrySize)) return TransferStatus::kDamagedResourceMap;
      ResourceEntry entry;
      entry.type = type;
      entry.id = static_cast<int16_t>(map.U16(ref + kRefId));
      entry.indexInType = static_cast<uint16_t>(r);
      entry.attributes = map.bytes[ref + kRefAttributes];
      const uint16_t nameOffset = map.U16(ref + kRefNameOffset);
      if (nameOffset != kNoName) {
        const size_t name = nameList + nameOffset;
        // A name is a length byte followed by that many bytes, so both the length byte and the
        // bytes must lie in the map.
        if (!map.Fits(name, 1) || !map.Fits(name + 1, map.bytes[name])) {
          return TransferStatus::kDamagedResourceMap;
        }
        entry.name.emplace(map.bytes.begin() + name + 1,
                           map.bytes.begin() + name + 1 + map.bytes[name]);
      }
      // Only the low 24 bits are a data offset; the top byte holds the attributes read above.
      entry.dataOffset = dataArea + (map.U32(ref + kRefDataOffset) & 0xFFFFFF);
      std::array<uint8_t, 4> length;
      // When the length word lies outside the fork, size stays empty and CopyData later reports
      // kSourceReadError.
      if (entry.dataOffset + length.size() <= forkSize) {
        if (!fork.ReadAt(entry.dataOffset, length.data(), length.size())) {
          return TransferStatus::kSourceReadError;
        }
        const uint32_t size = GetU32(length.data());
        // The earlier check makes dataOffset + 4 at most forkSize, so this subtraction cannot
        // wrap.
        if (size <= forkSize - entry.dataOffset - length.size()) entry.size = size;
      }
      entries.push_back(std::move(entry));
    }
  }
  // entries_ was cleared at the start, so a failed read leaves no entries, never a partial list.
  entries_ = std::move(entries);
  return TransferStatus::kOk;
}

TransferStatus ResourceMap::CopyData(RandomAccessSource& fork, const ResourceEntry& entry,
                                     ByteSink& sink) {
  // An empty size marks data that Read found outside the fork.
  if (!entry.size) return TransferStatus::kSourceReadError;
  std::array<uint8_t, kPieceSize> piece;
  // The 4-byte length word is skipped; only the data after it is copied.
  uint64_t offset = entry.dataOffset + 4;
  for (uint32_t left = *entry.size; left > 0;) {
    const size_t want = std::min<size_t>(left, piece.size());
    if (!fork.ReadAt(offset, piece.data(), want)) return TransferStatus::kSourceReadError;
    if (!sink.Write(piece.data(), want)) return TransferStatus::kTargetWriteError;
    offset += want;
    left -= static_cast<uint32_t>(want);
  }
  return TransferStatus::kOk;
}

}  // namespace tessaport
