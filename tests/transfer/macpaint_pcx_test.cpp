// MacPaint and PCX on memory: PackBits lines, the exact PCX stream of a MacPaint picture,
// the PCX header checks, pictures of other sizes, and damaged input.
#include <gtest/gtest.h>

#include "picture_test_support.h"
#include "transfer/macpaint_pcx.h"
#include "transfer/packbits.h"
#include "transfer_test_support.h"

namespace tessaport::testing {
namespace {

// Keeps only the first length bytes that PackBitsLine reports, so the rest of the PackedLine
// buffer never enters a comparison.
std::vector<uint8_t> Pack(const MacPaintLine& line) {
  PackedLine packed;
  const size_t length = PackBitsLine(line, packed);
  return {packed.begin(), packed.begin() + length};
}

// A literal header is its length minus one and a run header is 257 minus its length. So 72
// distinct bytes give 71 followed by the bytes, and 72 copies of 0x5A give 0xB9 (257 - 185 = 72)
// and 0x5A.
TEST(PackBits, CompressesALine) {
  MacPaintLine distinct;
  for (size_t i = 0; i < distinct.size(); ++i) distinct[i] = static_cast<uint8_t>(i);
  std::vector<uint8_t> literal(distinct.size() + 1, 71);
  std::copy(distinct.begin(), distinct.end(), literal.begin() + 1);
  EXPECT_EQ(Pack(distinct), literal);

  MacPaintLine same;
  same.fill(0x5A);
  EXPECT_EQ(Pack(same), (std::vector<uint8_t>{0xB9, 0x5A}));

  MacPaintLine mixed;
  mixed.fill(3);
  mixed[0] = 1;
  mixed[1] = 2;
  mixed[2] = 2;
  // Packed as the literal 1 2, the literal 2 3, then a run of 257 - 189 = 68 threes: 2 + 2 + 68 =
  // 72 bytes.
  EXPECT_EQ(Pack(mixed), (std::vector<uint8_t>{1, 1, 2, 1, 2, 3, 189, 3}));

  // Literals of two bytes between runs of two: the line grows by half.
  MacPaintLine pairs2;
  // The values run 0, 1, 1, 2, 2, ..., 35, 35, 36, so each two-byte literal straddles a pair: 36
  // records of 3 bytes make 108 = 72 * 1.5.
  for (size_t i = 0; i < pairs2.size(); ++i) pairs2[i] = static_cast<uint8_t>((i + 1) / 2);
  std::vector<uint8_t> grown = {1, 0, 1};
  for (uint8_t v = 1; v < 36; ++v) Append(grown, {1, v, static_cast<uint8_t>(v + 1)});
  EXPECT_EQ(Pack(pairs2), grown);

  MacPaintLine alternating;
  // Bytes go 00 00 FF FF over and over, so every pair is a run of two with header 0xFF, and the 36
  // records keep the line at 72 bytes.
  for (size_t i = 0; i < alternating.size(); ++i) alternating[i] = (i / 2) % 2 ? 0xFF : 0x00;
  std::vector<uint8_t> pairs;
  for (size_t i = 0; i < 36; ++i) Append(pairs, {0xFF, static_cast<uint8_t>(i % 2 ? 0xFF : 0)});
  EXPECT_EQ(Pack(alternating), pairs);
}

// An all-white data fork: a zeroed 512-byte header, then each of the 720 lines as one run of 72
// zero bytes.
std::vector<uint8_t> AllWhiteMacPaint() {
  std::vector<uint8_t> fork(512, 0);
  for (size_t i = 0; i < 720; ++i) Append(fork, {0xB9, 0x00});
  return fork;
}

TEST(MacPaintToPcx, AnAllWhitePictureGivesTheExactPcxStream) {
  std::vector<uint8_t> pcx;
  ASSERT_EQ(RunStage(MacPaintToPcx, AllWhiteMacPaint(), pcx), TransferStatus::kOk);
  ASSERT_EQ(pcx.size(), 128 + 720 * 4u);
  const std::vector<uint8_t> header(pcx.begin(), pcx.begin() + 128);
  // Manufacturer 10, version 5, encoding 1, one bit per pixel, Xmin and Ymin 0, Xmax 575 and Ymax
  // 719, and 300 for both resolutions, all little-endian.
  const std::vector<uint8_t> expectedStart = {10, 5, 1, 1, 0, 0, 0, 0, 0x3F, 2, 0xCF, 2, 0x2C, 1, 0x2C, 1};
  EXPECT_TRUE(std::equal(expectedStart.begin(), expectedStart.end(), header.begin()));
  EXPECT_EQ(header[65], 1);
  EXPECT_EQ(header[66], 72);
  EXPECT_EQ(header[68], 2);
  for (size_t i = 0; i < 720; ++i) {
    const std::vector<uint8_t> line(pcx.begin() + 128 + 4 * i, pcx.begin() + 132 + 4 * i);
    // White stays white after inversion, so each line is 72 bytes of 0xFF, packed as a count of 63
    // (0xFF) and a count of 9 (0xC9).
    ASSERT_EQ(line, (std::vector<uint8_t>{0xFF, 0xFF, 0xC9, 0xFF})) << "line " << i;
  }
}

// A plain PCX byte with both top bits set would read as a count, so 0xFF and 0xC0 each take a
// count of one (0xC1), while 0xBF goes plain.
TEST(MacPaintToPcx, LiteralsThatLookLikeCountsGetACountOfOne) {
  // One line: a literal of 0x00 0x3F 0x40 (inverted 0xFF 0xC0 0xBF), then 69 white bytes;
  // the other lines white.
  std::vector<uint8_t> fork(512, 0);
  // Literal header 2 takes three bytes, and 0xBC is a run of 257 - 188 = 69, filling the line's
  // 72.
  Append(fork, {2, 0x00, 0x3F, 0x40, 0xBC, 0x00});
  for (size_t i = 1; i < 720; ++i) Append(fork, {0xB9, 0x00});
  std::vector<uint8_t> pcx;
  ASSERT_EQ(RunStage(MacPaintToPcx, fork, pcx), TransferStatus::kOk);
  // The run of 69 inverted bytes follows as counts of 63 and 6.
  EXPECT_EQ(std::vector<uint8_t>(pcx.begin() + 128, pcx.begin() + 137),
            (std::vector<uint8_t>{0xC1, 0xFF, 0xC1, 0xC0, 0xBF, 0xFF, 0xFF, 0xC6, 0xFF}));
}

TEST(MacPaintPcx, APictureRoundTrips) {
  const Bitmap picture = PatternBitmap(576, 720, 7);
  std::vector<uint8_t> pcx;
  ASSERT_EQ(RunStage(MacPaintToPcx, MakeMacPaint(picture), pcx), TransferStatus::kOk);
  const std::optional<Bitmap> fromPcx = ReadPcx(pcx);
  ASSERT_TRUE(fromPcx);
  EXPECT_EQ(fromPcx->black, picture.black);

  std::vector<uint8_t> macPaint;
  MemorySource source(pcx);
  PcxHeader header;
  ASSERT_EQ(ReadPcxHeader(source, header), TransferStatus::kOk);
  MemorySink sink(macPaint);
  // PcxToMacPaint is given the header that ReadPcxHeader already took from this same source.
  ASSERT_EQ(PcxToMacPaint(header, source, sink), TransferStatus::kOk);
  const std::optional<Bitmap> back = ReadMacPaint(macPaint);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->black, picture.black);
  EXPECT_TRUE(std::all_of(macPaint.begin(), macPaint.begin() + 512, [](uint8_t b) { return b == 0; }));
}

TEST(PcxToMacPaint, OtherSizesAreCutOrFilledWithBlack) {
  struct Case {
    size_t width;
    size_t height;
  };
  for (const Case& c : {Case{576, 100}, Case{640, 200}, Case{100, 800}, Case{8, 1}}) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    const Bitmap picture = PatternBitmap(c.width, c.height, 3);
    const std::optional<Bitmap> result = ReadMacPaint(ToMacPaint(MakePcx(picture)));
    ASSERT_TRUE(result);
    for (size_t y = 0; y < 720; ++y) {
      for (size_t x = 0; x < 576; ++x) {
        // Outside the picture's bytes per line and lines: black. Inside its last byte,
        // the padding bits that MakePcx leaves white stay white.
        const size_t bytesWide = ((c.width + 15) / 16) * 2;
        // For width 100, MakePcx writes (115 / 16) * 2 = 14 bytes, so pixels 100 to 111 are white
        // padding and pixels from 112 on are black. Width 640 is cut at 576, and 800 lines are cut
        // at 720.
        const bool inside = y < c.height && x / 8 < bytesWide;
        const bool expected = inside ? (x < c.width && picture.At(x, y)) : true;
        ASSERT_EQ(result->At(x, y), expected) << x << "," << y;
      }
    }
  }
  // Lines beyond the PCX picture are the record 0xB9 0xFF.
  const std::vector<uint8_t> macPaint = ToMacPaint(MakePcx(PatternBitmap(576, 100, 1)));
  // Each is a run of 72 bytes of 0xFF, which is black, for the lines from 100 to 719.
  EXPECT_EQ(std::vector<uint8_t>(macPaint.end() - 4, macPaint.end()),
            (std::vector<uint8_t>{0xB9, 0xFF, 0xB9, 0xFF}));
}

TEST(PcxHeaderCheck, RefusesWhatIsNotAMonochromePicture) {
  const std::vector<uint8_t> good = MakePcx(PatternBitmap(16, 4, 1));
  struct Case {
    const char* what;
    size_t offset;
    uint8_t value;
    TransferStatus expected;
  };
  // A good 16 x 4 file has 2 bytes per line, so zeroing byte 66 leaves none, and a Ymin of 9 lies
  // above its Ymax of 3.
  for (const Case& c : {Case{"manufacturer", 0, 11, TransferStatus::kNotMonochromePcx},
                        Case{"8 bits per pixel", 3, 8, TransferStatus::kNotMonochromePcx},
                        Case{"3 planes", 65, 3, TransferStatus::kNotMonochromePcx},
                        Case{"Ymax below Ymin", 6, 9, TransferStatus::kNotPcx},
                        Case{"no bytes per line", 66, 0, TransferStatus::kNotPcx},
                        Case{"version 0", 1, 0, TransferStatus::kOk}}) {
    std::vector<uint8_t> file = good;
    file[c.offset] = c.value;
    MemorySource source(file);
    PcxHeader header;
    EXPECT_EQ(ReadPcxHeader(source, header), c.expected) << c.what;
  }
  const std::vector<uint8_t> shortFile(good.begin(), good.begin() + 127);
  MemorySource source(shortFile);
  PcxHeader header;
  EXPECT_EQ(ReadPcxHeader(source, header), TransferStatus::kNotPcx);
}

TEST(PcxToMacPaint, AHugeBytesPerLineKeeps72AndAFileCutShortIsAReadError) {
  std::vector<uint8_t> file = MakePcx(PatternBitmap(16, 2, 1));
  file[66] = 0xFF;  // 65,535 bytes per line, two lines: given as runs of 63
  file[67] = 0xFF;
  file.resize(128);
  // Two lines need 131070 bytes, more than 2080 runs of 63 give. Since 65535 = 1040 * 63 + 15, the
  // 1041st run spans both lines.
  for (size_t i = 0; i < 2 * 65535 / 63 + 2; ++i) Append(file, {0xFF, 0x0F});
  const std::optional<Bitmap> picture = ReadMacPaint(ToMacPaint(file));
  ASSERT_TRUE(picture);
  EXPECT_TRUE(picture->At(0, 0));    // 0x0F: four black pixels...
  EXPECT_FALSE(picture->At(4, 1));   // ...then four white, on both lines...
  EXPECT_FALSE(picture->At(575, 1));  // ...across all 72 bytes kept
  EXPECT_TRUE(picture->At(4, 2));    // below the two lines: black

  const std::vector<uint8_t> whole = MakePcx(PatternBitmap(64, 50, 2));
  // Each cut keeps a whole header but loses line data, down to none at 128 bytes.
  for (size_t cut : {whole.size() - 1, size_t{200}, size_t{128}}) {
    const std::vector<uint8_t> part(whole.begin(), whole.begin() + cut);
    MemorySource source(part);
    PcxHeader header;
    ASSERT_EQ(ReadPcxHeader(source, header), TransferStatus::kOk);
    DiscardSink check;
    EXPECT_EQ(PcxToMacPaint(header, source, check), TransferStatus::kSourceReadError) << cut;
  }
}

TEST(MacPaintToPcx, DamagedForksEndInAReadErrorAndNeverOverrun) {
  const std::vector<uint8_t> whole = MakeMacPaint(PatternBitmap(576, 720, 9));
  for (size_t cut : {size_t{0}, size_t{511}, size_t{512}, size_t{600}, whole.size() - 1}) {
    std::vector<uint8_t> pcx;
    EXPECT_EQ(RunStage(MacPaintToPcx, std::vector<uint8_t>(whole.begin(), whole.begin() + cut), pcx),
              TransferStatus::kSourceReadError)
        << cut;
  }
  // Header bytes of 128 stand for nothing.
  std::vector<uint8_t> padded(whole.begin(), whole.begin() + 512);
  // Inserts a 128 before every fifth record. Lengths follow MakeMacPaint, whose literal headers
  // are 0 to 7 and run headers 185 to 254, so anything from 128 up is a two-byte run here.
  for (size_t at = 512, record = 0; at < whole.size(); ++record) {
    if (record % 5 == 0) padded.push_back(128);
    const size_t length = whole[at] < 128 ? whole[at] + 2u : 2u;
    padded.insert(padded.end(), whole.begin() + at, whole.begin() + at + length);
    at += length;
  }
  std::vector<uint8_t> plain;
  std::vector<uint8_t> withNoOps;
  ASSERT_EQ(RunStage(MacPaintToPcx, whole, plain), TransferStatus::kOk);
  ASSERT_EQ(RunStage(MacPaintToPcx, padded, withNoOps), TransferStatus::kOk);
  EXPECT_EQ(plain, withNoOps);
  // Runs of 126 bytes: the 412th crosses the picture's end and is cut to the 54 bytes left;
  // nothing after it is read.
  std::vector<uint8_t> overlong(512, 0);
  // Each 0x83 is a run of 257 - 131 = 126, and 72 * 720 = 51840 = 411 * 126 + 54.
  for (size_t i = 0; i < 720; ++i) Append(overlong, {0x83, 0x00});
  std::vector<uint8_t> pcx;
  ASSERT_EQ(RunStage(MacPaintToPcx, overlong, pcx), TransferStatus::kOk);
  // Each full run shows as two counts of 63 in four bytes, and the cut run as 0xC0 | 54 followed
  // by 0xFF.
  ASSERT_EQ(pcx.size(), 128 + 411 * 4 + 2u);
  EXPECT_EQ(std::vector<uint8_t>(pcx.end() - 4, pcx.end()),
            (std::vector<uint8_t>{0xFF, 0xFF, 0xC0 | 54, 0xFF}));
}

}  // namespace
}  // namespace tessaport::testing
