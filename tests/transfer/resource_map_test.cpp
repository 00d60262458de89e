// The resource map reader: map order, names, ids, attributes and data of a fork the tests
// build; damaged maps; and the corpus forks against a map parsed here on its own.
#include <gtest/gtest.h>

#include <map>

#include "disk/big_endian.h"
#include "fixtures/corpus.h"
#include "fixtures/resource_fork_builder.h"
#include "fixtures/temp_dir.h"
#include "transfer/resource_map.h"
#include "transfer_test_support.h"

namespace tessaport::testing {
namespace {

std::string TypeText(const FourCharCode& type) { return {type.begin(), type.end()}; }

// Two STR ids around an ICN#, a negative id, an empty resource, named and unnamed entries and
// several attribute values.
const std::vector<BuiltResource> kResources = {
    {"STR ", 128, "Hello", 0x20, Bytes("first")},
    {"ICN#", 128, std::nullopt, 0x00, std::vector<uint8_t>(256, 0xAA)},
    {"STR ", 129, std::nullopt, 0x08, Bytes("")},
    {"STR ", -1, "Negative", 0x40, Bytes("last string")},
};

// The map lists references type by type: the three STR entries come first in the order they were
// built, numbered 0 to 2 within their type, and ICN# follows as index 0. Each entry's size and
// data must match what was built.
TEST(ResourceMap, ListsEveryResourceInMapOrder) {
  const std::vector<uint8_t> fork = BuildResourceFork(kResources);
  MemorySource source(fork);
  ResourceMap map;
  ASSERT_EQ(map.Read(source), TransferStatus::kOk);
  struct Expected {
    std::string type;
    int16_t id;
    uint16_t index;
    std::optional<std::string> name;
    uint8_t attributes;
    size_t resource;  // in kResources
  };
  const std::vector<Expected> expected = {{"STR ", 128, 0, "Hello", 0x20, 0},
                                          {"STR ", 129, 1, std::nullopt, 0x08, 2},
                                          {"STR ", -1, 2, "Negative", 0x40, 3},
                                          {"ICN#", 128, 0, std::nullopt, 0x00, 1}};
  ASSERT_EQ(map.Entries().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const ResourceEntry& entry = map.Entries()[i];
    const Expected& e = expected[i];
    EXPECT_EQ(TypeText(entry.type), e.type) << i;
    EXPECT_EQ(entry.id, e.id) << i;
    EXPECT_EQ(entry.indexInType, e.index) << i;
    EXPECT_EQ(entry.name, e.name) << i;
    EXPECT_EQ(entry.attributes, e.attributes) << i;
    EXPECT_EQ(entry.size, kResources[e.resource].data.size()) << i;
    std::vector<uint8_t> data;
    MemorySink sink(data);
    // CopyData is static and reads the entry's data from the source again.
    ASSERT_EQ(ResourceMap::CopyData(source, entry, sink), TransferStatus::kOk);
    EXPECT_EQ(data, kResources[e.resource].data) << i;
  }
}

// An empty source has no resources at all, which differs from a fork whose map holds no types:
// that reads as kOk with no entries.
TEST(ResourceMap, EmptyForksAndEmptyMaps) {
  MemorySource none(std::span<const uint8_t>{});
  ResourceMap map;
  EXPECT_EQ(map.Read(none), TransferStatus::kNoResources);
  // No types: the count is stored as 0xFFFF.
  const std::vector<uint8_t> empty = BuildResourceFork({});
  // The map offset sits at fork byte 4, and the type count minus one at map byte 28.
  ASSERT_EQ(GetU16(empty.data() + GetU32(empty.data() + 4) + 28), 0xFFFF);
  MemorySource source(empty);
  EXPECT_EQ(map.Read(source), TransferStatus::kOk);
  EXPECT_TRUE(map.Entries().empty());
}

TEST(ResourceMap, DamagedMapsAreReportedNotFollowed) {
  const std::vector<uint8_t> good = BuildResourceFork(kResources);
  // Offsets into the fork: the type list follows the 28-byte map header, and the first type's
  // reference list offset is stored 6 bytes into its 8-byte type entry, counted from the type
  // list.
  const size_t mapAt = GetU32(good.data() + 4);
  const size_t typeList = mapAt + 28;
  const size_t firstRef = typeList + GetU16(good.data() + typeList + 2 + 6);
  struct Case {
    const char* what;
    size_t offset;
    std::vector<uint8_t> bytes;
  };
  for (const Case& c : {
           // Each case overwrites a few big-endian bytes of a good fork: the map offset, the map
           // length at byte 12, the type list offset, the type count, a reference list offset, a
           // name offset, or the first type's count raised to 32,768 references.
           Case{"map beyond the fork", 4, {0x7F, 0, 0, 0}},
           Case{"map shorter than its header", 12, {0, 0, 0, 20}},
           Case{"type list outside the map", mapAt + 24, {0xFF, 0xF0}},
           Case{"more types than the map holds", typeList, {0x40, 0x00}},
           Case{"reference list outside the map", typeList + 2 + 6, {0xFF, 0x00}},
           Case{"name outside the map", firstRef + 2, {0x7F, 0x00}},
           Case{"many types sharing one long reference list", typeList + 2 + 4, {0x7F, 0xFF}},
       }) {
    std::vector<uint8_t> fork = good;
    std::copy(c.bytes.begin(), c.bytes.end(), fork.begin() + c.offset);
    MemorySource source(fork);
    ResourceMap map;
    EXPECT_EQ(map.Read(source), TransferStatus::kDamagedResourceMap) << c.what;
  }
  // Data that lies beyond the fork: the entry is listed with no size, and not copied.
  std::vector<uint8_t> fork = good;
  // The high byte of the first reference's three-byte data offset, which follows its attribute
  // byte.
  fork[firstRef + 5] = 0x7F;
  MemorySource source(fork);
  ResourceMap map;
  ASSERT_EQ(map.Read(source), TransferStatus::kOk);
  EXPECT_FALSE(map.Entries()[0].size);
  DiscardSink sink;
  EXPECT_EQ(ResourceMap::CopyData(source, map.Entries()[0], sink), TransferStatus::kSourceReadError);
  // Only the damaged entry loses its size; the next one keeps it.
  EXPECT_TRUE(map.Entries()[1].size);
}

// The corpus forks' maps, parsed here straight from the layout: type, id, name.
struct PlainEntry {
  std::string type;
  int16_t id;
  std::optional<std::string> name;
  bool operator==(const PlainEntry&) const = default;
};

// Follows the layout with no bounds checks, so it suits only well-formed corpus forks. Counts are
// stored minus one and read signed, so 0xFFFF gives none; references are 12 bytes, a name offset
// of 0xFFFF means no name, and names are Pascal strings of a length byte and the text.
std::vector<PlainEntry> ParsePlainly(const std::vector<uint8_t>& fork) {
  const uint8_t* map = fork.data() + GetU32(fork.data() + 4);
  const uint8_t* types = map + GetU16(map + 24);
  const uint8_t* names = map + GetU16(map + 26);
  std::vector<PlainEntry> entries;
  const int typeCount = static_cast<int16_t>(GetU16(types)) + 1;
  for (int t = 0; t < typeCount; ++t) {
    const uint8_t* type = types + 2 + 8 * t;
    const int count = static_cast<int16_t>(GetU16(type + 4)) + 1;
    for (int r = 0; r < count; ++r) {
      const uint8_t* ref = types + GetU16(type + 6) + 12 * r;
      PlainEntry entry{std::string(type, type + 4), static_cast<int16_t>(GetU16(ref)), std::nullopt};
      if (GetU16(ref + 2) != 0xFFFF) {
        const uint8_t* name = names + GetU16(ref + 2);
        entry.name = std::string(name + 1, name + 1 + name[0]);
      }
      entries.push_back(entry);
    }
  }
  return entries;
}

TEST(ResourceMap, CorpusForksListWhatTheirMapsHold) {
  SKIP_WITHOUT_CORPUS();
  for (const char* file : {"rsrc/rsrcfork-compress_uncompressed_Finder.rsrc", "rsrc/Read_Me.res",
                           "rsrc/MacPaint_1.0_Icon.res"}) {
    SCOPED_TRACE(file);
    const std::vector<uint8_t> fork = ReadFileBytes(CorpusFile(file));
    MemorySource source(fork);
    ResourceMap map;
    ASSERT_EQ(map.Read(source), TransferStatus::kOk);
    std::vector<PlainEntry> listed;
    std::map<std::string, uint16_t> perType;
    for (const ResourceEntry& entry : map.Entries()) {
      listed.push_back({TypeText(entry.type), entry.id, entry.name});
      // Each type's index counts its entries in map order from 0.
      EXPECT_EQ(entry.indexInType, perType[TypeText(entry.type)]++);
      ASSERT_TRUE(entry.size);
      // The 4 bytes cover the length stored before each resource's data.
      EXPECT_LE(entry.dataOffset + 4 + *entry.size, fork.size());
    }
    EXPECT_EQ(listed, ParsePlainly(fork));
  }
  const std::vector<uint8_t> finder = ReadFileBytes(CorpusFile("rsrc/rsrcfork-compress_uncompressed_Finder.rsrc"));
  MemorySource source(finder);
  ResourceMap map;
  ASSERT_EQ(map.Read(source), TransferStatus::kOk);
  // The Finder fork checks a large map, over 100 entries, with at least one named resource.
  EXPECT_GT(map.Entries().size(), 100u);
  EXPECT_TRUE(std::any_of(map.Entries().begin(), map.Entries().end(),
                          [](const ResourceEntry& e) { return e.name.has_value(); }));
}

}  // namespace
}  // namespace tessaport::testing
