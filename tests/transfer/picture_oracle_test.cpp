// MacPaint and PCX against netpbm: what netpbm writes we read to the same pixels, what we
// write netpbm reads to the same pixels, and the corpus pictures round-trip.
#include <gtest/gtest.h>

#include "fixtures/corpus.h"
#include "fixtures/installed_tools.h"
#include "fixtures/subprocess.h"
#include "fixtures/temp_dir.h"
#include "picture_test_support.h"
#include "transfer/macpaint_pcx.h"
#include "transfer_test_support.h"

namespace tessaport::testing {
namespace {

// Runs a netpbm converter on the bytes; its output, or nothing when it fails.
std::optional<std::vector<uint8_t>> Netpbm(const std::string& program, const std::vector<uint8_t>& input) {
  TempDir dir;
  WriteFileBytes(dir.File("in"), input);
  const ProcessResult run =
      RunProcess({"sh", "-c", program + " '" + dir.File("in") + "' > '" + dir.File("out") + "'"});
  if (run.exitCode != 0) return std::nullopt;
  return ReadFileBytes(dir.File("out"));
}

std::optional<Bitmap> NetpbmBitmap(const std::string& program, const std::vector<uint8_t>& input) {
  const std::optional<std::vector<uint8_t>> out = Netpbm(program, input);
  return out ? ReadPnm(*out) : std::nullopt;
}

// The 576 x 720 MacPaint view of a picture: cut at its size, black around it.
Bitmap AsMacPaintPicture(const Bitmap& picture, size_t bytesPerLine) {
  Bitmap page{576, 720, std::vector<bool>(576 * 720, true)};
  for (size_t y = 0; y < std::min<size_t>(picture.height, 720); ++y) {
    for (size_t x = 0; x < std::min<size_t>(bytesPerLine * 8, 576); ++x) {
      // Padding bits inside the last byte of a line are black in PCX files netpbm writes.
      page.black[y * 576 + x] = x < picture.width ? picture.At(x, y) : true;
    }
  }
  return page;
}

TEST(PictureOracle, NetpbmReadsOurPcxOfItsMacPaint) {
  SKIP_WITHOUT_TOOL("pbmtomacp");
  SKIP_WITHOUT_TOOL("pcxtoppm");
  const Bitmap picture = PatternBitmap(576, 720, 11);
  const std::optional<std::vector<uint8_t>> macPaint = Netpbm("pbmtomacp", MakePbm(picture));
  ASSERT_TRUE(macPaint);
  const std::optional<Bitmap> shown = NetpbmBitmap("pcxtoppm", ToPcx(*macPaint));
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->width, 576u);
  EXPECT_EQ(shown->height, 720u);
  EXPECT_EQ(shown->black, picture.black);
}

TEST(PictureOracle, NetpbmReadsOurMacPaintOfItsPcx) {
  SKIP_WITHOUT_TOOL("ppmtopcx");
  SKIP_WITHOUT_TOOL("macptopbm");
  struct Case {
    size_t width;
    size_t height;
  };
  for (const Case& c : {Case{576, 720}, Case{300, 200}, Case{800, 900}}) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    const Bitmap picture = PatternBitmap(c.width, c.height, 5);
    const std::optional<std::vector<uint8_t>> pcx = Netpbm("ppmtopcx", MakePbm(picture));
    ASSERT_TRUE(pcx);
    const size_t bytesPerLine = (*pcx)[66] | ((*pcx)[67] << 8);
    const std::optional<Bitmap> shown = NetpbmBitmap("macptopbm", ToMacPaint(*pcx));
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->width, 576u);
    ASSERT_EQ(shown->height, 720u);
    EXPECT_EQ(shown->black, AsMacPaintPicture(picture, bytesPerLine).black);
  }
}

TEST(PictureCorpus, MacPaintPicturesRoundTrip) {
  SKIP_WITHOUT_CORPUS();
  SKIP_WITHOUT_TOOL("macptopbm");
  SKIP_WITHOUT_TOOL("pcxtoppm");
  for (const char* file : {"macpaint/gomacpaint-noheader.mac", "macpaint/mpjs-MUST4.MAC"}) {
    SCOPED_TRACE(file);
    const std::vector<uint8_t> macPaint = ReadFileBytes(CorpusFile(file));
    const std::optional<Bitmap> original = NetpbmBitmap("macptopbm", macPaint);
    ASSERT_TRUE(original);
    const std::vector<uint8_t> pcx = ToPcx(macPaint);
    const std::optional<Bitmap> asPcx = NetpbmBitmap("pcxtoppm", pcx);
    ASSERT_TRUE(asPcx);
    EXPECT_EQ(asPcx->black, original->black);
    const std::optional<Bitmap> back = NetpbmBitmap("macptopbm", ToMacPaint(pcx));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->black, original->black);
    EXPECT_GT(std::count(original->black.begin(), original->black.end(), true), 1000);
  }
}

TEST(PictureCorpus, PcxPicturesRoundTrip) {
  SKIP_WITHOUT_CORPUS();
  SKIP_WITHOUT_TOOL("macptopbm");
  SKIP_WITHOUT_TOOL("pcxtoppm");
  // MUMMY is a MacPaint-sized picture: netpbm's reading of it is the reference.
  const std::vector<uint8_t> mummy = ReadFileBytes(CorpusFile("pcx/pcxjs-MUMMY.PCX"));
  const std::optional<Bitmap> original = NetpbmBitmap("pcxtoppm", mummy);
  ASSERT_TRUE(original);
  ASSERT_EQ(original->width, 576u);
  const std::vector<uint8_t> macPaint = ToMacPaint(mummy);
  const std::optional<Bitmap> asMacPaint = NetpbmBitmap("macptopbm", macPaint);
  ASSERT_TRUE(asMacPaint);
  EXPECT_EQ(asMacPaint->black, original->black);
  const std::optional<Bitmap> back = NetpbmBitmap("pcxtoppm", ToPcx(macPaint));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->black, original->black);

  // CGA_BW is 640 x 200: cut at 576 pixels, black below its 200 lines.
  const std::vector<uint8_t> cga = ReadFileBytes(CorpusFile("pcx/pcxjs-CGA_BW.PCX"));
  const std::optional<Bitmap> cgaPicture = ReadPcx(cga);
  ASSERT_TRUE(cgaPicture);
  const std::optional<Bitmap> cgaMacPaint = NetpbmBitmap("macptopbm", ToMacPaint(cga));
  ASSERT_TRUE(cgaMacPaint);
  EXPECT_EQ(cgaMacPaint->black, AsMacPaintPicture(*cgaPicture, 80).black);

  const std::vector<uint8_t> lena = ReadFileBytes(CorpusFile("pcx/pcxjs-lena7.pcx"));
  MemorySource source(lena);
  PcxHeader header;
  EXPECT_EQ(ReadPcxHeader(source, header), TransferStatus::kNotMonochromePcx);
}

}  // namespace
}  // namespace tessaport::testing
