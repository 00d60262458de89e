// MacBinary II on memory: the header's layout and CRC, the padding rules, the acceptance
// check and the name rules, and decoding cut-short files.
#include <gtest/gtest.h>

#include "disk/big_endian.h"
#include "transfer/crc16.h"
#include "transfer/macbinary.h"
#include "transfer_test_support.h"

namespace tessaport::testing {
namespace {

// Everything is fixed except the name and the two fork lengths. The Finder flags' two bytes differ
// (0x21, 0x43), and so do the two dates, so each header test can tell which value landed at which
// offset.
MacFileFacts Facts(const std::string& name, uint32_t dataLength, uint32_t resourceLength) {
  MacFileFacts facts;
  facts.name = name;
  facts.type = Code("TEXT");
  facts.creator = Code("ttxt");
  facts.finderFlags = 0x2143;
  facts.dataLength = dataLength;
  facts.resourceLength = resourceLength;
  facts.created = 0xB0000001;
  facts.modified = 0xB0000002;
  return facts;
}

// The header's fork lengths must match the vectors. A length longer than its source makes encoding
// fail with kSourceReadError, and the EXPECT reports that.
std::vector<uint8_t> Encode(const MacFileFacts& facts, const std::vector<uint8_t>& data,
                            const std::vector<uint8_t>& resource) {
  MemorySource dataSource(data);
  MemorySource resourceSource(resource);
  std::vector<uint8_t> out;
  MemorySink sink(out);
  EXPECT_EQ(EncodeMacBinary(FillTransferHeader(facts), dataSource, resourceSource, sink),
            TransferStatus::kOk);
  return out;
}

TEST(Crc16, MatchesTheXmodemCheckValue) {
  // A table entry equal to 0x1021, and a check value of 0x31C3 from a zero start over "123456789",
  // pin down this CRC-16 variant.
  EXPECT_EQ(kCrc16Table[1], 0x1021);
  const std::vector<uint8_t> check = Bytes("123456789");
  EXPECT_EQ(UpdateCrc16(0, check.data(), check.size()), 0x31C3);
}

TEST(TransferHeader, FilledFieldByField) {
  const std::string name(31, 'N');
  const TransferHeader header = FillTransferHeader(Facts(name, 0x01020304, 0x0A0B0C0D));
  const TransferHeader::Bytes& b = header.bytes();
  EXPECT_EQ(b[0], 0);
  // The length byte is 31, the name fills bytes 2 through 32 exactly, and byte 33 stays zero.
  EXPECT_EQ(b[1], 31);
  EXPECT_EQ(std::string(b.begin() + 2, b.begin() + 33), name);
  EXPECT_EQ(b[33], 0);
  EXPECT_EQ(std::string(b.begin() + 65, b.begin() + 73), "TEXTttxt");
  EXPECT_EQ(b[73], 0x21);  // the Finder flags' high byte...
  EXPECT_EQ(b[101], 0);    // ...and never the low byte
  // Offsets 83, 87, 91 and 95 hold the data length, the resource length, the creation date and the
  // modification date, each big-endian.
  EXPECT_EQ(GetU32(b.data() + 83), 0x01020304u);
  EXPECT_EQ(GetU32(b.data() + 87), 0x0A0B0C0Du);
  EXPECT_EQ(GetU32(b.data() + 91), 0xB0000001u);
  EXPECT_EQ(GetU32(b.data() + 95), 0xB0000002u);
  EXPECT_EQ(b[122], 129);
  EXPECT_EQ(b[123], 0);
  // The CRC at offset 124 covers bytes 0 through 123, which include the version bytes 129 and 0.
  EXPECT_EQ(GetU16(b.data() + 124), UpdateCrc16(0, b.data(), 124));
  // Every other offset listed here must be zero fill.
  for (size_t i : {74, 75, 76, 77, 78, 79, 80, 81, 82, 99, 100, 116, 120, 121, 126, 127}) {
    EXPECT_EQ(b[i], 0) << "offset " << i;
  }
}

// Each fork starts on a 128-byte boundary and is padded with zeros up to the next boundary, while
// an empty fork takes no space. For example, with 129 data bytes and 1 resource byte, the data
// rounds up to 256 after the 128-byte header, so the resource fork starts at 384. Its 1 byte pads
// to 128, for 512 bytes in all.
TEST(MacBinaryEncode, PadsEachForkToA128ByteBoundary) {
  struct Case {
    uint32_t data;
    uint32_t resource;
    size_t fileSize;
    size_t resourceStart;
  };
  for (const Case& c : {Case{0, 0, 128, 128}, Case{128, 0, 256, 256}, Case{129, 0, 384, 384},
                        Case{129, 1, 512, 384}, Case{0, 200, 384, 128}, Case{1, 128, 384, 256}}) {
    SCOPED_TRACE(::testing::Message() << c.data << " + " << c.resource);
    const std::vector<uint8_t> data = MixedBytes(c.data, 1);
    const std::vector<uint8_t> resource = MixedBytes(c.resource, 2);
    const std::vector<uint8_t> file = Encode(Facts("F", c.data, c.resource), data, resource);
    ASSERT_EQ(file.size(), c.fileSize);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), file.begin() + 128));
    // The gap between the end of the data fork and the start of the resource fork must be all
    // zeros.
    EXPECT_TRUE(std::all_of(file.begin() + 128 + c.data, file.begin() + c.resourceStart,
                            [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::equal(resource.begin(), resource.end(), file.begin() + c.resourceStart));
    EXPECT_TRUE(std::all_of(file.begin() + c.resourceStart + c.resource, file.end(),
                            [](uint8_t b) { return b == 0; }));
  }
}

TEST(MacBinary, RoundTripsForksLargerThanAPiece) {
  // The data fork is three pieces plus 77 bytes, and the resource fork is one piece plus 1 byte.
  // Both cross piece boundaries, and both must come back byte for byte.
  const std::vector<uint8_t> data = MixedBytes(3 * kPieceSize + 77, 3);
  const std::vector<uint8_t> resource = MixedBytes(kPieceSize + 1, 4);
  const DecodedFile decoded = DecodeMacBinaryBytes(Encode(Facts("Big", 3 * kPieceSize + 77, kPieceSize + 1), data, resource));
  ASSERT_EQ(decoded.status, TransferStatus::kOk);
  EXPECT_EQ(decoded.data, data);
  EXPECT_EQ(decoded.resource, resource);
  EXPECT_EQ(decoded.header.MacName(), "Big");
  EXPECT_EQ(decoded.header.Type(), Code("TEXT"));
  EXPECT_EQ(decoded.header.Creator(), Code("ttxt"));
  EXPECT_EQ(decoded.header.FinderFlagsHigh(), 0x21);
}

TEST(MacBinaryHeaderCheck, AcceptsOnlyZeroBytes0And82AndANameOf1To63) {
  const std::vector<uint8_t> good = Encode(Facts("Name", 0, 0), {}, {});
  struct Case {
    const char* what;
    size_t offset;
    uint8_t value;
    TransferStatus expected;
  };
  for (const Case& c : {Case{"byte 0", 0, 1, TransferStatus::kNotMacBinary},
                        Case{"byte 82", 82, 1, TransferStatus::kNotMacBinary},
                        Case{"name length 0", 1, 0, TransferStatus::kNotMacBinary},
                        Case{"name length 64", 1, 64, TransferStatus::kNotMacBinary},
                        Case{"name length 255", 1, 255, TransferStatus::kNotMacBinary},
                        Case{"name length 63", 1, 63, TransferStatus::kOk},
                        Case{"a name that begins with a zero byte", 2, 0,
                             TransferStatus::kNotMacBinary},
                        Case{"a wrong CRC", 125, 0x5A, TransferStatus::kOk},
                        Case{"version bytes of MacBinary I", 122, 0, TransferStatus::kOk},
                        Case{"a MacBinary III signature", 102, 'm', TransferStatus::kOk}}) {
    std::vector<uint8_t> file = good;
    file[c.offset] = c.value;
    TransferHeader header;
    MemorySource source(file);
    EXPECT_EQ(ReadMacBinaryHeader(source, header), c.expected) << c.what;
  }
  // At 127 bytes, one short of a full header, the file counts as not MacBinary rather than as a
  // read error.
  const std::vector<uint8_t> shortFile(good.begin(), good.begin() + 127);
  TransferHeader header;
  MemorySource source(shortFile);
  EXPECT_EQ(ReadMacBinaryHeader(source, header), TransferStatus::kNotMacBinary);
}

TEST(MacBinaryHeaderName, IsCutTo31CharactersAndCannotNameAPath) {
  struct Case {
    std::string stored;
    std::string macName;
  };
  // MacName keeps at most 31 characters, stops at the first zero byte, and turns each ':' into
  // '/'.
  for (const Case& c : {Case{"Plain", "Plain"}, Case{std::string(31, 'a'), std::string(31, 'a')},
                        Case{std::string(32, 'b'), std::string(31, 'b')},
                        Case{std::string(63, 'c'), std::string(31, 'c')},
                        Case{"::up:and:out", "//up/and/out"},
                        // A C string: the name ends at its first zero byte, whatever the
                        // length byte says and whatever follows.
                        Case{std::string("C\0\x13junk after the end", 22), "C"},
                        Case{std::string(40, 'd') + std::string("\0e", 2), std::string(31, 'd')}}) {
    TransferHeader header;
    header.SetName(c.stored);
    EXPECT_EQ(header.MacName(), c.macName);
  }
  // The byte after a 63-character name is the type's first byte: the name never takes it.
  std::vector<uint8_t> file = Encode(Facts("x", 0, 0), {}, {});
  // A length byte of 63 lets the name reach byte 64 at most, so the type at offset 65 still
  // decodes as TEXT.
  file[1] = 63;
  const DecodedFile decoded = DecodeMacBinaryBytes(file);
  ASSERT_EQ(decoded.status, TransferStatus::kOk);
  EXPECT_EQ(decoded.header.Type(), Code("TEXT"));
}

// The low byte of the Finder flags (offset 101) came with MacBinary II; in MacBinary I it
// is zero fill and is not taken.
TEST(MacBinaryFinderFlags, TakeTheLowByteOnlyFromMacBinaryIIHeaders) {
  std::vector<uint8_t> file = Encode(Facts("x", 0, 0), {}, {});
  file[101] = 0x4E;
  DecodedFile decoded = DecodeMacBinaryBytes(file);
  // With version byte 129, the flags combine byte 73 (0x21) and byte 101 (0x4E) into 0x214E. With
  // byte 122 cleared, byte 101 is ignored and the result is 0x2100.
  EXPECT_EQ(MacBinaryFinderFlags(decoded.header), 0x214E);
  file[122] = 0;
  decoded = DecodeMacBinaryBytes(file);
  EXPECT_EQ(MacBinaryFinderFlags(decoded.header), 0x2100);
}

TEST(MacBinaryDecode, AFileThatEndsBeforeAForkIsAReadErrorFoundBeforeWriting) {
  const std::vector<uint8_t> data = MixedBytes(300, 5);
  const std::vector<uint8_t> resource = MixedBytes(200, 6);
  const std::vector<uint8_t> whole = Encode(Facts("Cut", 300, 200), data, resource);
  // 128 + 384 + 200 bytes: cut inside the data fork, inside its padding (the resource fork
  // then misses), inside the resource fork; the resource fork's padding may be missing.
  struct Case {
    size_t size;
    TransferStatus expected;
  };
  // The data fork spans bytes 128 to 428, its padding runs to 512, and the resource fork spans 512
  // to 712. A cut at 200 falls inside the data, 450 inside the padding, and 600 or 711 inside the
  // resource fork. Only the full 712 bytes succeed.
  for (const Case& c : {Case{200, TransferStatus::kSourceReadError},
                        Case{450, TransferStatus::kSourceReadError},
                        Case{600, TransferStatus::kSourceReadError},
                        Case{711, TransferStatus::kSourceReadError},
                        Case{712, TransferStatus::kOk}}) {
    const std::vector<uint8_t> file(whole.begin(), whole.begin() + c.size);
    MemorySource source(file);
    TransferHeader header;
    ASSERT_EQ(ReadMacBinaryHeader(source, header), TransferStatus::kOk);
    DiscardSink checkData;
    DiscardSink checkResource;
    // Both sinks discard their output, so only the returned status is compared.
    EXPECT_EQ(DecodeMacBinary(header, source, checkData, checkResource), c.expected) << c.size;
  }
  // Without a resource fork, a data fork's missing padding is no error.
  const std::vector<uint8_t> dataOnly = Encode(Facts("D", 300, 0), data, {});
  // 428 bytes is the 128-byte header plus the 300 data bytes, with the padding cut off.
  const DecodedFile decoded = DecodeMacBinaryBytes({dataOnly.begin(), dataOnly.begin() + 428});
  EXPECT_EQ(decoded.status, TransferStatus::kOk);
  EXPECT_EQ(decoded.data, data);
}

TEST(MacBinaryEncode, AForkSourceThatEndsEarlyIsAReadError) {
  const std::vector<uint8_t> data = MixedBytes(100, 7);
  MemorySource dataSource(data);
  MemorySource resourceSource(std::span<const uint8_t>{});
  std::vector<uint8_t> out;
  MemorySink sink(out);
  // The header promises 101 data bytes, but the source holds 100, so encoding fails instead of
  // filling the gap.
  EXPECT_EQ(EncodeMacBinary(FillTransferHeader(Facts("F", 101, 0)), dataSource, resourceSource, sink),
            TransferStatus::kSourceReadError);
}

}  // namespace
}  // namespace tessaport::testing
