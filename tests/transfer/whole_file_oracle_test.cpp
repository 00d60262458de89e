// MacBinary II and BinHex 4.0 against implementations we did not write (hfsutils' hcopy,
// macutils' macunpack and hexbin): their files decode to what hfsutils reads, they read
// ours, and the corpus files decode to what they decode.
#include <gtest/gtest.h>

#include <set>

#include "disk/big_endian.h"
#include "fixtures/corpus.h"
#include "fixtures/hfsutils_image.h"
#include "fixtures/installed_tools.h"
#include "fixtures/mounted_image.h"
#include "hfs/catalog_layout.h"
#include "macutils_oracle.h"
#include "transfer/binhex.h"
#include "transfer/macbinary.h"
#include "transfer_test_support.h"

namespace tessaport::testing {
namespace {

// Makes a string of the four code bytes so that they can be compared with the strings the tools
// report.
std::string Text(const FourCharCode& code) { return {code.begin(), code.end()}; }

// Builds catalog facts from a file made here: the lengths are cut to 32 bits and the dates stay at
// their defaults.
MacFileFacts FactsOf(const MacBinaryFile& file) {
  MacFileFacts facts;
  facts.name = file.name;
  facts.type = Code(file.type);
  facts.creator = Code(file.creator);
  facts.finderFlags = file.finderFlags;
  facts.dataLength = static_cast<uint32_t>(file.data.size());
  facts.resourceLength = static_cast<uint32_t>(file.resource.size());
  return facts;
}

// Runs an encoder (EncodeMacBinary or EncodeBinHex) over a file made here.
template <typename Encoder>
std::vector<uint8_t> EncodeWith(Encoder encode, const MacBinaryFile& file) {
  // Both forks are read from memory and the output is gathered in a vector; an encoder failure is
  // recorded, but the bytes written so far are still returned.
  MemorySource dataSource(file.data);
  MemorySource resourceSource(file.resource);
  std::vector<uint8_t> out;
  MemorySink sink(out);
  EXPECT_EQ(encode(FillTransferHeader(FactsOf(file)), dataSource, resourceSource, sink),
            TransferStatus::kOk);
  return out;
}

// Files on an hfsutils volume, with their forks as made here.
class WholeFileOracle : public ::testing::Test {
 protected:
  // Runs once for the suite; without hcopy nothing is built and dir_ and image_ stay null, so
  // every fixture test must skip before it calls Image().
  static void SetUpTestSuite() {
    if (!ToolInstalled("hcopy")) return;
    dir_ = new TempDir;
    // HfsutilsImage::Format returns an empty optional on failure, which the next assertion
    // catches; each file is then put at the volume's root.
    image_ = new std::optional<HfsutilsImage>(HfsutilsImage::Format(dir_->File("mb.img"), 800, "MB"));
    ASSERT_TRUE(image_->has_value());
    for (const MacBinaryFile& file : Files()) ASSERT_TRUE((*image_)->PutMacBinary("", file));
  }
  // When setup returned early both pointers are null, and deleting a null pointer does nothing.
  static void TearDownTestSuite() {
    delete image_;
    delete dir_;
  }

  // A function-local static gives setup and tests the same four files: both forks, data only, both
  // forks empty, and resource only under a 31-character name.
  static const std::vector<MacBinaryFile>& Files() {
    static const std::vector<MacBinaryFile> files = {
        {"Both Forks", "TEXT", "ttxt", 0x210E, MixedBytes(3000, 1), MixedBytes(700, 2)},
        {"Data Only", "APPL", "????", 0, MixedBytes(129, 3), {}},
        {"Empty", "DATA", "QURR", 0, {}, {}},
        {"A name of thirty-one characters", "rsrc", "RSED", 0x0400, {}, MixedBytes(20000, 4)},
    };
    return files;
  }

  // Dereferences both the pointer and the optional, so it is valid only after a successful
  // SetUpTestSuite.
  static HfsutilsImage& Image() { return **image_; }
  const std::string& ImagePath() { return Image().Path(); }

  static TempDir* dir_;
  static std::optional<HfsutilsImage>* image_;
};

TempDir* WholeFileOracle::dir_ = nullptr;
std::optional<HfsutilsImage>* WholeFileOracle::image_ = nullptr;

// hcopy -m writes MacBinary; the decoded header is checked against the hls listing, the data
// against hfsutils' read, the resource against this engine's own read, and both forks against the
// originals.
TEST_F(WholeFileOracle, FilesWrittenByHcopyDecodeToWhatHfsutilsReads) {
  SKIP_WITHOUT_TOOL("hcopy");
  const std::optional<std::vector<HlsEntry>> listing = Image().List("");
  ASSERT_TRUE(listing);
  for (const MacBinaryFile& file : Files()) {
    SCOPED_TRACE(file.name);
    // One output path is reused and overwritten for every file.
    const std::string bin = dir_->File("out.bin");
    ASSERT_TRUE(Image().CopyOut(file.name, bin, "-m"));
    const DecodedFile decoded = DecodeMacBinaryBytes(ReadFileBytes(bin));
    ASSERT_EQ(decoded.status, TransferStatus::kOk);
    const auto entry = std::find_if(listing->begin(), listing->end(),
                                    [&](const HlsEntry& e) { return e.name == file.name; });
    ASSERT_NE(entry, listing->end());
    EXPECT_EQ(decoded.header.MacName(), entry->name);
    EXPECT_EQ(Text(decoded.header.Type()), entry->type);
    EXPECT_EQ(Text(decoded.header.Creator()), entry->creator);
    EXPECT_EQ(decoded.data, Image().ReadData(file.name));
    // The image is mounted after CopyOut and dropped at the end of each pass, so each read sees
    // the volume as hfsutils left it.
    MountedImage mounted(ImagePath());
    EXPECT_EQ(decoded.resource, ReadWholeFork(mounted.Volume(), file.name, true));
    EXPECT_EQ(decoded.data, file.data);
    EXPECT_EQ(decoded.resource, file.resource);
  }
}

// The catalog facts of a file as the engine reads them.
MacFileFacts FactsOf(MountedVolume& volume, const std::string& path) {
  MacFile file;
  EXPECT_EQ(volume.OpenMacFile(path, kOpenRead, file), FileResult::kOk);
  const auto field = [&file](size_t offset) { return file.record.data() + offset - kRecordImageOffset; };
  MacFileFacts facts;
  facts.name = file.name;
  std::copy_n(field(catalog::kFileType), 4, facts.type.begin());
  std::copy_n(field(catalog::kFileCreator), 4, facts.creator.begin());
  facts.finderFlags = GetU16(field(catalog::kFileFinderFlags));
  facts.dataLength = GetU32(field(catalog::kDataLogicalLength));
  facts.resourceLength = GetU32(field(catalog::kRsrcLogicalLength));
  facts.created = GetU32(field(catalog::kFileCrDate));
  facts.modified = GetU32(field(catalog::kFileMdDate));
  (void)volume.CloseMacFile(file);
  return facts;
}

// Our MacBinary and hcopy's are built from the same catalog facts and forks, then compared byte
// for byte; positions that differ are gathered across all files.
TEST_F(WholeFileOracle, OurEncodingEqualsHcopysButForTheFieldsWeFillDifferently) {
  SKIP_WITHOUT_TOOL("hcopy");
  std::set<size_t> differing;
  for (const MacBinaryFile& file : Files()) {
    SCOPED_TRACE(file.name);
    const std::string bin = dir_->File("out.bin");
    ASSERT_TRUE(Image().CopyOut(file.name, bin, "-m"));
    const std::vector<uint8_t> theirs = ReadFileBytes(bin);
    MountedImage mounted(ImagePath());
    const MacFileFacts facts = FactsOf(mounted.Volume(), file.name);
    // The forks are dereferenced without a check; a failed read ends the test here.
    const std::vector<uint8_t> data = *ReadWholeFork(mounted.Volume(), file.name, false);
    const std::vector<uint8_t> resource = *ReadWholeFork(mounted.Volume(), file.name, true);
    MemorySource dataSource(data);
    MemorySource resourceSource(resource);
    std::vector<uint8_t> ours;
    MemorySink sink(ours);
    ASSERT_EQ(EncodeMacBinary(FillTransferHeader(facts), dataSource, resourceSource, sink),
              TransferStatus::kOk);
    // The sizes must match first, otherwise the byte loop would compare misaligned content or read
    // past the end of theirs.
    ASSERT_EQ(ours.size(), theirs.size());
    for (size_t i = 0; i < ours.size(); ++i) {
      if (ours[i] != theirs[i]) differing.insert(i);
    }
  }
  // hcopy writes the Finder flags' low byte (101) and 129 as the version needed to read
  // (123); we write 0 in both; the CRC (124, 125) differs with them.
  EXPECT_EQ(differing, (std::set<size_t>{101, 123, 124, 125}));
}

// The MacBinary made here goes through macunpack, which must recover type, creator and both forks
// unchanged.
TEST_F(WholeFileOracle, MacunpackReadsOurFiles) {
  SKIP_WITHOUT_TOOL("macunpack");
  for (const MacBinaryFile& file : Files()) {
    SCOPED_TRACE(file.name);
    const std::optional<UnpackedFile> unpacked =
        UnpackWithMacutils("macunpack", EncodeWith(tessaport::EncodeMacBinary, file));
    ASSERT_TRUE(unpacked);
    EXPECT_EQ(unpacked->type, file.type);
    EXPECT_EQ(unpacked->creator, file.creator);
    EXPECT_EQ(unpacked->data, file.data);
    EXPECT_EQ(unpacked->resource, file.resource);
  }
}

// Corpus MacBinary files, checked both against pinned resource lengths and against what macunpack
// decodes from the same bytes.
TEST(MacBinaryCorpus, MacBinaryIIIAndIIIFilesDecode) {
  SKIP_WITHOUT_CORPUS();
  SKIP_WITHOUT_TOOL("macunpack");
  struct Case {
    const char* file;
    uint32_t resourceLength;
  };
  // Three files carry a 1454-byte resource fork and one has none, so the empty-fork case is
  // decoded too.
  for (const Case& c : {Case{"macbinary/wezm-Text File I.Bin", 1454},
                        Case{"macbinary/wezm-Text File II.bin", 1454},
                        Case{"macbinary/wezm-Text File.bin", 1454},
                        Case{"macbinary/wezm-No resource fork.txt.bin", 0}}) {
    SCOPED_TRACE(c.file);
    const std::vector<uint8_t> bytes = ReadFileBytes(CorpusFile(c.file));
    const DecodedFile decoded = DecodeMacBinaryBytes(bytes);
    ASSERT_EQ(decoded.status, TransferStatus::kOk);
    EXPECT_EQ(decoded.resource.size(), c.resourceLength);
    const std::optional<UnpackedFile> unpacked = UnpackWithMacutils("macunpack", bytes);
    ASSERT_TRUE(unpacked);
    EXPECT_EQ(Text(decoded.header.Type()), unpacked->type);
    EXPECT_EQ(Text(decoded.header.Creator()), unpacked->creator);
    EXPECT_EQ(decoded.data, unpacked->data);
    EXPECT_EQ(decoded.resource, unpacked->resource);
  }
}

// The BinHex text made here is read by two tools: hexbin unpacks it, and hcopy -b copies it into
// the folder In, where hfsutils reads the data and this engine reads the resource and catalog
// facts.
TEST_F(WholeFileOracle, HexbinAndHcopyReadOurBinHex) {
  SKIP_WITHOUT_TOOL("hcopy");
  SKIP_WITHOUT_TOOL("hexbin");
  // The folder is made once before the loop; each file then lands at "In:" plus its name, using
  // the colon path separator.
  ASSERT_TRUE(Image().MakeFolder("In"));
  for (const MacBinaryFile& file : Files()) {
    SCOPED_TRACE(file.name);
    const std::vector<uint8_t> text = EncodeWith(tessaport::EncodeBinHex, file);
    const std::optional<UnpackedFile> unpacked = UnpackWithMacutils("hexbin", text);
    ASSERT_TRUE(unpacked);
    EXPECT_EQ(unpacked->type, file.type);
    EXPECT_EQ(unpacked->creator, file.creator);
    EXPECT_EQ(unpacked->data, file.data);
    EXPECT_EQ(unpacked->resource, file.resource);

    // One input path is overwritten for each file before hcopy copies it in.
    const std::string hqx = dir_->File("in.hqx");
    WriteFileBytes(hqx, text);
    ASSERT_TRUE(Image().CopyIn(hqx, "In", "-b"));
    const std::string path = "In:" + file.name;
    EXPECT_EQ(Image().ReadData(path), file.data);
    MountedImage mounted(ImagePath());
    EXPECT_EQ(ReadWholeFork(mounted.Volume(), path, true), file.resource);
    const MacFileFacts facts = FactsOf(mounted.Volume(), path);
    EXPECT_EQ(Text(facts.type), file.type);
    EXPECT_EQ(Text(facts.creator), file.creator);
  }
}

// hcopy -b writes BinHex for each file on the image; the decoder must recover the name, codes and
// both forks.
TEST_F(WholeFileOracle, BinHexWrittenByHcopyDecodesToTheForks) {
  SKIP_WITHOUT_TOOL("hcopy");
  for (const MacBinaryFile& file : Files()) {
    SCOPED_TRACE(file.name);
    const std::string hqx = dir_->File("out.hqx");
    ASSERT_TRUE(Image().CopyOut(file.name, hqx, "-b"));
    const DecodedFile decoded = DecodeBinHexBytes(ReadFileBytes(hqx));
    ASSERT_EQ(decoded.status, TransferStatus::kOk);
    EXPECT_EQ(decoded.header.MacName(), file.name);
    EXPECT_EQ(Text(decoded.header.Type()), file.type);
    EXPECT_EQ(Text(decoded.header.Creator()), file.creator);
    EXPECT_EQ(decoded.data, file.data);
    EXPECT_EQ(decoded.resource, file.resource);
  }
}

// Corpus BinHex files must decode here exactly as hexbin decodes them.
TEST(BinHexCorpus, FilesDecodeToWhatHexbinDecodes) {
  SKIP_WITHOUT_CORPUS();
  SKIP_WITHOUT_TOOL("hexbin");
  for (const char* file : {"binhex/binhex4rs-INSIDE_S.HQX", "binhex/binhex4rs-b.hqx",
                           "binhex/binhex4rs-cybergif.hqx"}) {
    SCOPED_TRACE(file);
    const std::vector<uint8_t> text = ReadFileBytes(CorpusFile(file));
    const DecodedFile decoded = DecodeBinHexBytes(text);
    ASSERT_EQ(decoded.status, TransferStatus::kOk);
    const std::optional<UnpackedFile> unpacked = UnpackWithMacutils("hexbin", text);
    ASSERT_TRUE(unpacked);
    EXPECT_EQ(Text(decoded.header.Type()), unpacked->type);
    EXPECT_EQ(Text(decoded.header.Creator()), unpacked->creator);
    EXPECT_EQ(decoded.data, unpacked->data);
    EXPECT_EQ(decoded.resource, unpacked->resource);
    // Two empty decodes would match each other, so at least one fork must hold bytes.
    EXPECT_GT(decoded.data.size() + decoded.resource.size(), 0u);
  }
}

}  // namespace
}  // namespace tessaport::testing
