// AppleSingle and AppleDouble on memory: the layout written, field by field against the
// published format; round trips of both forks and every fact; and files whose header or
// entry table cannot be trusted.
#include <gtest/gtest.h>

#include <functional>

#include "disk/big_endian.h"
#include "hfs/mac_date.h"
#include "transfer/apple_single.h"
#include "transfer_test_support.h"

namespace tessaport::testing {
namespace {

// Builds facts in which each field differs from the others, so a field written in the wrong place
// shows. The lengths are passed in so they can match the forks each test supplies.
MacFileFacts Facts(uint32_t dataLength, uint32_t resourceLength) {
  MacFileFacts facts;
  facts.name = "Report/1 \x8E";
  facts.type = Code("APPL");
  facts.creator = Code("ttxt");
  facts.finderFlags = 0x6543;  // every byte and both halves set differently
  facts.dataLength = dataLength;
  facts.resourceLength = resourceLength;
  facts.created = MacDateFromUnix(1000000000);   // 2001-09-09
  facts.modified = MacDateFromUnix(1300000000);  // 2011-03-13
  return facts;
}

// Encodes both forks from memory. A failed encode is recorded as a test failure, but the output
// written so far is still returned, so later checks see exactly what was written.
std::vector<uint8_t> Encode(AppleSingleKind kind, const MacFileFacts& facts,
                            const std::vector<uint8_t>& data, const std::vector<uint8_t>& resource) {
  MemorySource dataSource(data);
  MemorySource resourceSource(resource);
  std::vector<uint8_t> out;
  MemorySink sink(out);
  EXPECT_EQ(EncodeAppleSingle(kind, facts, dataSource, resourceSource, sink), TransferStatus::kOk);
  return out;
}

struct Parsed {
  TransferStatus status = TransferStatus::kOk;
  AppleSingleFile file;
  std::vector<uint8_t> data;
  std::vector<uint8_t> resource;
};

// Parses the header and entry table, then copies each fork's span out of the same source. On a
// failed parse it returns at once with both fork vectors empty, so refusal cases need only look at
// the status.
Parsed Parse(const std::vector<uint8_t>& bytes) {
  Parsed parsed;
  MemorySource source(bytes);
  parsed.status = ParseAppleSingle(source, parsed.file);
  if (parsed.status != TransferStatus::kOk) return parsed;
  MemorySink data(parsed.data);
  MemorySink resource(parsed.resource);
  EXPECT_EQ(CopyAppleSingleSpan(source, parsed.file.data, data), TransferStatus::kOk);
  EXPECT_EQ(CopyAppleSingleSpan(source, parsed.file.resource, resource), TransferStatus::kOk);
  return parsed;
}

// An entry of the table at `index`: ID, offset, length.
std::array<uint32_t, 3> EntryAt(const std::vector<uint8_t>& bytes, size_t index) {
  // The entry table begins right after the 26-byte header (magic, version, 16 filler bytes, a
  // 2-byte count), and each entry is three big-endian 32-bit words. `index` must be below the
  // count the header holds, or this reads past the vector.
  const uint8_t* raw = bytes.data() + 26 + 12 * index;
  return {GetU32(raw), GetU32(raw + 4), GetU32(raw + 8)};
}

TEST(AppleSingle, WrittenFieldByFieldAsTheFormatLaysItOut) {
  const std::vector<uint8_t> data = MixedBytes(3000, 1);
  const std::vector<uint8_t> resource = MixedBytes(700, 2);
  const MacFileFacts facts = Facts(3000, 700);
  const std::vector<uint8_t> bytes = Encode(AppleSingleKind::kAppleSingle, facts, data, resource);

  // 0x00051600 is the AppleSingle magic and 0x00020000 is version 2. Bytes 8 to 23 are filler,
  // written as zero.
  EXPECT_EQ(GetU32(bytes.data()), 0x00051600u);
  EXPECT_EQ(GetU32(bytes.data() + 4), 0x00020000u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 24), std::vector<uint8_t>(16, 0));
  ASSERT_EQ(GetU16(bytes.data() + 24), 5);
  // Worked layout for this file: the five-entry table ends at 26 + 60 = 86. The 10-byte name runs
  // 86..96, the dates 96..112 and the Finder info 112..144, so forks = 144. The resource fork runs
  // 144..844 and the data fork 844..3844, which is the whole file's size.
  const uint32_t first = 26 + 5 * 12;
  const uint32_t nameLength = static_cast<uint32_t>(facts.name.size());
  // Entries follow the order in which their bytes are written: name (ID 3), dates (8), Finder info
  // (9), resource fork (2) and data fork (1), so the data fork comes last.
  EXPECT_EQ(EntryAt(bytes, 0), (std::array<uint32_t, 3>{3, first, nameLength}));
  EXPECT_EQ(EntryAt(bytes, 1), (std::array<uint32_t, 3>{8, first + nameLength, 16}));
  EXPECT_EQ(EntryAt(bytes, 2), (std::array<uint32_t, 3>{9, first + nameLength + 16, 32}));
  const uint32_t forks = first + nameLength + 16 + 32;
  EXPECT_EQ(EntryAt(bytes, 3), (std::array<uint32_t, 3>{2, forks, 700}));
  EXPECT_EQ(EntryAt(bytes, 4), (std::array<uint32_t, 3>{1, forks + 700, 3000}));
  ASSERT_EQ(bytes.size(), forks + 700 + 3000);

  EXPECT_EQ(std::string(bytes.begin() + first, bytes.begin() + first + nameLength), facts.name);
  const uint8_t* dates = bytes.data() + first + nameLength;
  // Signed seconds from 2000-01-01 UTC.
  EXPECT_EQ(GetU32(dates), static_cast<uint32_t>(1000000000 - 946684800));
  // Created is 1000000000 − 946684800 = 53315200 seconds and modified 1300000000 − 946684800 =
  // 353315200; 946684800 is the Unix time of 2000-01-01.
  EXPECT_EQ(GetU32(dates + 4), static_cast<uint32_t>(1300000000 - 946684800));
  EXPECT_EQ(GetU32(dates + 8), 0x80000000u);  // backed up: unknown
  EXPECT_EQ(GetU32(dates + 12), 0x80000000u);  // accessed: unknown
  const uint8_t* finder = dates + 16;
  // Finder info begins with the type and then the creator, four bytes each, with the flags at
  // bytes 8..9 and the remaining 22 bytes written as zero.
  EXPECT_EQ(std::string(finder, finder + 8), "APPLttxt");
  EXPECT_EQ(GetU16(finder + 8), 0x6543);  // both bytes of the Finder flags
  EXPECT_EQ(std::vector<uint8_t>(finder + 10, finder + 32), std::vector<uint8_t>(22, 0));
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + forks, bytes.begin() + forks + 700), resource);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + forks + 700, bytes.end()), data);
}

TEST(AppleSingle, AppleDoubleHeaderHasEverythingButTheDataFork) {
  const std::vector<uint8_t> resource = MixedBytes(500, 3);
  const std::vector<uint8_t> bytes =
      Encode(AppleSingleKind::kAppleDouble, Facts(9999, 500), MixedBytes(9999, 4), resource);
  // 0x00051607 is the AppleDouble magic. The header has four entries, one fewer than AppleSingle's
  // five, because the data fork is left out.
  EXPECT_EQ(GetU32(bytes.data()), 0x00051607u);
  ASSERT_EQ(GetU16(bytes.data() + 24), 4);
  // No entry may have ID 1, the data fork, even though 9999 data bytes were supplied.
  for (size_t i = 0; i < 4; ++i) EXPECT_NE(EntryAt(bytes, i)[0], 1u);
  EXPECT_EQ(EntryAt(bytes, 3)[0], 2u);
  // The resource fork is the last entry, and the header file ends exactly where it ends.
  EXPECT_EQ(bytes.size(), EntryAt(bytes, 3)[1] + 500);
}

TEST(AppleSingle, RoundTripsBothForksAndEveryFact) {
  struct Case {
    AppleSingleKind kind;
    size_t dataLength;
    size_t resourceLength;
  };
  // The cases cover large forks, both forks empty, an empty data fork with a resource fork over
  // 65,535 bytes, and AppleDouble.
  const Case cases[] = {
      {AppleSingleKind::kAppleSingle, 40000, 3000},
      {AppleSingleKind::kAppleSingle, 0, 0},
      {AppleSingleKind::kAppleSingle, 0, 70000},
      {AppleSingleKind::kAppleDouble, 5000, 1234},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataLength);
    const std::vector<uint8_t> data = MixedBytes(c.dataLength, 5);
    const std::vector<uint8_t> resource = MixedBytes(c.resourceLength, 6);
    const MacFileFacts facts =
        Facts(static_cast<uint32_t>(c.dataLength), static_cast<uint32_t>(c.resourceLength));
    const Parsed parsed = Parse(Encode(c.kind, facts, data, resource));
    ASSERT_EQ(parsed.status, TransferStatus::kOk);
    const MacFileFacts& back = parsed.file.facts;
    EXPECT_EQ(parsed.file.kind, c.kind);
    // Every encoding writes a Finder info entry, so the parser must report one as present.
    EXPECT_TRUE(parsed.file.hasFinderInfo);
    EXPECT_EQ(back.name, facts.name);
    EXPECT_EQ(back.type, facts.type);
    EXPECT_EQ(back.creator, facts.creator);
    EXPECT_EQ(back.finderFlags, facts.finderFlags);
    EXPECT_EQ(back.created, facts.created);
    EXPECT_EQ(back.modified, facts.modified);
    // Among the lengths only the resource fork's is compared, because an AppleDouble parse has no
    // data fork to measure.
    EXPECT_EQ(back.resourceLength, c.resourceLength);
    EXPECT_EQ(parsed.resource, resource);
    if (c.kind == AppleSingleKind::kAppleSingle) {
      EXPECT_EQ(parsed.data, data);
    } else {
      EXPECT_TRUE(parsed.data.empty());  // an AppleDouble data fork is its own file
    }
  }
}

TEST(AppleSingle, UnknownDatesAndZeroDatesMeetEachOther) {
  // A Mac date of 0 means unknown and maps to 0x80000000, the AppleSingle value for an unknown
  // date. The reverse mapping turns it back into 0.
  EXPECT_EQ(AppleSingleDateOfMacDate(0), 0x80000000u);
  EXPECT_EQ(MacDateOfAppleSingleDate(0x80000000u), 0u);
  // Dates before 2000 are negative.
  const uint32_t date1990 = MacDateFromUnix(631152000);
  // 631152000 falls in 1990, so the signed AppleSingle date is 631152000 − 946684800 = −315532800.
  // Stored as a uint32, it must read back as negative.
  EXPECT_EQ(static_cast<int32_t>(AppleSingleDateOfMacDate(date1990)), 631152000 - 946684800);
  // The round trip shows that a negative date survives both directions.
  EXPECT_EQ(MacDateOfAppleSingleDate(AppleSingleDateOfMacDate(date1990)), date1990);
}

// A file written by another program: entries in any order, a long name, a Finder info entry
// with more after its 32 bytes, and entries this reader does not know.
TEST(AppleSingle, ReadsEntriesInAnyOrderAndSkipsUnknownOnes) {
  // Builds a file by hand: a 26-byte zeroed header, then the magic, version 2 and an entry count
  // of four.
  std::vector<uint8_t> bytes(26, 0);
  PutU32(bytes.data(), 0x00051600);
  PutU32(bytes.data() + 4, 0x00020000);
  PutU16(bytes.data() + 24, 4);
  // body = 26 + 48 = 74. The data fork "hello" runs 74..79, a comment (ID 4) 79..82, a 40-byte
  // Finder info 82..122, and the name starts at 122.
  const uint32_t body = 26 + 4 * 12;
  const std::string name = "A name that is longer than thirty-one: characters";
  const uint32_t entries[4][3] = {
      {1, body, 5}, {4, body + 5, 3}, {9, body + 8, 40}, {3, body + 48, uint32_t(name.size())}};
  for (const auto& e : entries) {
    // Writes each of the entry's three words big-endian, most significant byte first.
    for (uint32_t v : e) Append(bytes, {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
  }
  for (char c : std::string("hello")) bytes.push_back(static_cast<uint8_t>(c));
  for (char c : std::string("abc")) bytes.push_back(static_cast<uint8_t>(c));  // a comment
  const size_t finder = bytes.size();
  // The Finder info entry is 40 bytes filled with 0xEE, and only its first ten bytes (type,
  // creator, flags) are set. The reader must take its fields from the front and accept a length
  // over 32.
  bytes.resize(finder + 40, 0xEE);
  for (size_t i = 0; i < 8; ++i) bytes[finder + i] = static_cast<uint8_t>("TEXTR*ch"[i]);
  PutU16(bytes.data() + finder + 8, 0x0100);
  for (char c : name) bytes.push_back(static_cast<uint8_t>(c));

  const Parsed parsed = Parse(bytes);
  ASSERT_EQ(parsed.status, TransferStatus::kOk);
  // The 49-character name is cut to its first 31 characters.
  EXPECT_EQ(parsed.file.facts.name, "A name that is longer than thir");
  EXPECT_EQ(parsed.file.facts.type, Code("TEXT"));
  EXPECT_EQ(parsed.file.facts.creator, Code("R*ch"));
  EXPECT_EQ(parsed.file.facts.finderFlags, 0x0100);
  // With no dates entry, the created date stays 0.
  EXPECT_EQ(parsed.file.facts.created, 0u);  // no dates entry: unknown
  EXPECT_EQ(parsed.data, Bytes("hello"));
  // With no resource fork entry, the resource fork comes back empty.
  EXPECT_TRUE(parsed.resource.empty());
}

TEST(AppleSingle, RefusesHeadersAndTablesThatCannotBeTrusted) {
  // Facts(100, 50) gives this layout: the table ends at 86, the name runs 86..96, dates 96..112,
  // Finder info 112..144, resource fork 144..194 and data fork 194..294.
  const std::vector<uint8_t> good =
      Encode(AppleSingleKind::kAppleSingle, Facts(100, 50), MixedBytes(100, 7), MixedBytes(50, 8));
  ASSERT_EQ(Parse(good).status, TransferStatus::kOk);
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    TransferStatus status;
  };
  const uint32_t body = 26 + 5 * 12;
  // Damage to the header is refused as not AppleSingle, while a sound header whose table disagrees
  // with itself or the file size is a read error. Entry 4 is the data fork at 194 with 100 bytes,
  // so a length of 101 ends at 295, one past the 294-byte file. Its offset 0xFFFFFFF0 plus 100
  // wraps 32 bits. Dates at 88 overlap the name at 86..96. A count of 0xFFFF needs a table 786,446
  // bytes long.
  const Case cases[] = {
      {"empty", [](auto& b) { b.clear(); }, TransferStatus::kNotAppleSingle},
      {"short header", [](auto& b) { b.resize(25); }, TransferStatus::kNotAppleSingle},
      {"other magic", [](auto& b) { PutU32(b.data(), 0x00051601); }, TransferStatus::kNotAppleSingle},
      {"version 1", [](auto& b) { PutU32(b.data() + 4, 0x00010000); }, TransferStatus::kNotAppleSingle},
      {"table past the end", [](auto& b) { PutU16(b.data() + 24, 0xFFFF); }, TransferStatus::kSourceReadError},
      {"entry past the end", [](auto& b) { PutU32(b.data() + 26 + 4 * 12 + 8, 101); },
       TransferStatus::kSourceReadError},
      {"offset wraps", [](auto& b) { PutU32(b.data() + 26 + 4 * 12 + 4, 0xFFFFFFF0); },
       TransferStatus::kSourceReadError},
      {"entry over the table", [](auto& b) { PutU32(b.data() + 26 + 4, 20); },
       TransferStatus::kSourceReadError},
      {"entries overlap", [body](auto& b) { PutU32(b.data() + 26 + 12 + 4, body + 2); },
       TransferStatus::kSourceReadError},
      {"ID 0", [](auto& b) { PutU32(b.data() + 26, 0); }, TransferStatus::kSourceReadError},
      {"resource fork twice", [](auto& b) { PutU32(b.data() + 26 + 4 * 12, 2); },
       TransferStatus::kSourceReadError},
      {"short dates", [](auto& b) { PutU32(b.data() + 26 + 12 + 8, 15); },
       TransferStatus::kSourceReadError},
      {"short Finder info", [](auto& b) { PutU32(b.data() + 26 + 24 + 8, 15); },
       TransferStatus::kSourceReadError},
  };
  // Each case damages a fresh copy of the good bytes, so exactly one change is tested at a time.
  // Dates shorter than 16 bytes and Finder info shorter than 32 are both refused.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    EXPECT_EQ(Parse(bytes).status, c.status);
  }
}

}  // namespace
}  // namespace tessaport::testing
