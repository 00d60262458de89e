// The resource map of a resource fork: the 16-byte resource header, the map header, the
// type list, each type's reference list and the resource names, read into one entry per
// resource in map order (every resource of the first type, then of the second...).
//
// Every offset and count is checked against the map and the fork before use: a damaged map
// is reported, never followed outside the fork.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "transfer/byte_stream.h"
#include "transfer/mac_file_facts.h"

namespace tessaport {

namespace rsrc {
inline constexpr size_t kHeaderSize = 16;
inline constexpr size_t kDataOffset = 0;
inline constexpr size_t kMapOffset = 4;
inline constexpr size_t kDataLength = 8;
inline constexpr size_t kMapLength = 12;
// Map header (after its copy of the resource header).
inline constexpr size_t kMapHeaderSize = 28;
inline constexpr size_t kMapAttributes = 22;
inline constexpr size_t kTypeListOffset = 24;
inline constexpr size_t kNameListOffset = 26;
// Type list entries, after the type count.
inline constexpr size_t kTypeEntrySize = 8;
inline constexpr size_t kTypeCode = 0;
inline constexpr size_t kTypeRefCount = 4;
inline constexpr size_t kTypeRefListOffset = 6;
// Reference list entries.
inline constexpr size_t kRefEntrySize = 12;
inline constexpr size_t kRefId = 0;
inline constexpr size_t kRefNameOffset = 2;
inline constexpr size_t kRefAttributes = 4;
inline constexpr size_t kRefDataOffset = 4;  // low 24 bits of the u32 at 4
inline constexpr uint16_t kNoName = 0xFFFF;
}  // namespace rsrc

struct ResourceEntry {
  FourCharCode type{};
  int16_t id = 0;
  uint16_t indexInType = 0;  // the entry's position in its type's reference list
  uint8_t attributes = 0;
  std::optional<std::string> name;  // Mac Roman; nothing when the resource has no name
  uint64_t dataOffset = 0;  // fork offset of the data's length word
  std::optional<uint32_t> size;  // nothing when the length word or the data lies outside the fork
};

class ResourceMap {
 public:
  // Reads the map of a whole resource fork: kOk, kNoResources, kSourceReadError or
  // kDamagedResourceMap. A type count of 0xFFFF (none) gives no entries.
  TransferStatus Read(RandomAccessSource& fork);
  const std::vector<ResourceEntry>& Entries() const { return entries_; }
  // Writes an entry's data (without its length word) to the sink: kOk, kSourceReadError
  // (the data lies outside the fork or reading failed) or kTargetWriteError.
  [[nodiscard]] static TransferStatus CopyData(RandomAccessSource& fork, const ResourceEntry& entry,
                                               ByteSink& sink);

 private:
  std::vector<ResourceEntry> entries_;
};

}  // namespace tessaport
