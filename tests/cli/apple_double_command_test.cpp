// tessaport-cli put and get with AppleSingle and AppleDouble: a file with both forks, type,
// creator, Finder flags and dates goes round through both formats, AppleDouble in either
// layout; Auto-Detect recognises both on the way in; and the header files read back in The
// Unarchiver's lsar, a second implementation of the format, where it is installed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "fixtures/cli_runner.h"
#include "fixtures/installed_tools.h"
#include "fixtures/subprocess.h"
#include "fixtures/temp_dir.h"
#include "hfs/mac_date.h"
#include "transfer/apple_single.h"
#include "transfer/transfer_test_support.h"

namespace tessaport::testing {
namespace {

using ::testing::HasSubstr;

constexpr char kMacName[] = "Brief \x8E";   // Mac Roman
constexpr char kPcName[] = "Brief \xC3\xA9";  // its PC name, UTF-8

struct MacFile {
  MacFileFacts facts;
  std::vector<uint8_t> data;
  std::vector<uint8_t> resource;
};

MacFile Original() {
  MacFile file;
  file.facts.name = kMacName;
  file.facts.type = Code("APPL");
  file.facts.creator = Code("WORK");
  file.facts.finderFlags = 0x6443;  // bundle, a colour label, invisible...; on desk set too
  file.data = MixedBytes(70000, 1);
  file.resource = MixedBytes(5000, 2);
  file.facts.dataLength = static_cast<uint32_t>(file.data.size());
  file.facts.resourceLength = static_cast<uint32_t>(file.resource.size());
  file.facts.created = MacDateFromUnix(1000000000);
  file.facts.modified = MacDateFromUnix(1300000000);
  return file;
}

std::vector<uint8_t> Encode(AppleSingleKind kind, const MacFile& file) {
  MemorySource data(file.data);
  MemorySource resource(file.resource);
  std::vector<uint8_t> out;
  MemorySink sink(out);
  EXPECT_EQ(EncodeAppleSingle(kind, file.facts, data, resource, sink), TransferStatus::kOk);
  return out;
}

// An AppleSingle file, or an AppleDouble header with its data file, read back.
MacFile Decode(const std::string& path, const std::string& dataPath = {}) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  MemorySource source(bytes);
  AppleSingleFile parsed;
  EXPECT_EQ(ParseAppleSingle(source, parsed), TransferStatus::kOk) << path;
  MacFile file;
  file.facts = parsed.facts;
  MemorySink data(file.data);
  MemorySink resource(file.resource);
  EXPECT_EQ(CopyAppleSingleSpan(source, parsed.data, data), TransferStatus::kOk);
  EXPECT_EQ(CopyAppleSingleSpan(source, parsed.resource, resource), TransferStatus::kOk);
  if (!dataPath.empty()) file.data = ReadFileBytes(dataPath);
  return file;
}

// What a file keeps on its way through a volume: everything, but the two Finder flags that
// place an icon on another Macintosh's desktop.
void ExpectSameFile(const MacFile& got, const MacFile& want) {
  EXPECT_EQ(got.facts.name, want.facts.name);
  EXPECT_EQ(got.facts.type, want.facts.type);
  EXPECT_EQ(got.facts.creator, want.facts.creator);
  EXPECT_EQ(got.facts.finderFlags, want.facts.finderFlags & ~0x0101);
  EXPECT_EQ(got.facts.created, want.facts.created);
  EXPECT_EQ(got.facts.modified, want.facts.modified);
  EXPECT_EQ(got.data, want.data);
  EXPECT_EQ(got.resource, want.resource);
}

class AppleDoubleCommands : public ::testing::Test {
 protected:
  // A new formatted image.
  std::string Image(const std::string& name) {
    const std::string image = dir_.File(name);
    EXPECT_EQ(RunCliWith({"newimage", image, "1440K"}).exitCode, 0);
    EXPECT_EQ(RunCliWith({"format", image, "Doubles"}).exitCode, 0);
    return image;
  }
  std::string Folder(const std::string& name) {
    const std::string folder = dir_.File(name);
    std::filesystem::create_directories(folder);
    return folder;
  }
  // The file put from `pcPath` into a new image, as AppleSingle gets it out again.
  MacFile PutAndGetBack(const std::string& pcPath, const std::string& name) {
    const std::string image = Image(name + ".img");
    const CliRun put = RunCliWith({"put", image, pcPath});
    EXPECT_EQ(put.exitCode, 0) << put.err;
    const std::string out = Folder(name);
    const CliRun get = RunCliWith({"get", "-t", "applesingle", image, kPcName, out});
    EXPECT_EQ(get.exitCode, 0) << get.err;
    return Decode(out + "/" + kPcName + ".as");
  }

  TempDir dir_;
  MacFile original_ = Original();
};

TEST_F(AppleDoubleCommands, FilesGoRoundThroughBothFormatsAndBothLayouts) {
  const std::string in = Folder("in");
  WriteFileBytes(in + "/sent.as", Encode(AppleSingleKind::kAppleSingle, original_));
  const std::string image = Image("first.img");
  const CliRun put = RunCliWith({"put", image, in + "/sent.as"});
  ASSERT_EQ(put.exitCode, 0) << put.err;

  const std::string single = Folder("single");
  ASSERT_EQ(RunCliWith({"get", "-t", "applesingle", image, kPcName, single}).exitCode, 0);
  ExpectSameFile(Decode(single + "/" + kPcName + ".as"), original_);

  const std::string beside = Folder("beside");
  ASSERT_EQ(RunCliWith({"get", "-t", "appledouble", image, kPcName, beside}).exitCode, 0);
  const std::string header = beside + "/._" + kPcName;
  ExpectSameFile(Decode(header, beside + "/" + kPcName), original_);
  EXPECT_EQ(ReadFileBytes(beside + "/" + kPcName), original_.data);

  const std::string server = Folder("server");
  ASSERT_EQ(RunCliWith({"get", "-t", "appledouble", "--appledouble-dir", image, kPcName, server})
                .exitCode,
            0);
  ExpectSameFile(Decode(server + "/.AppleDouble/" + kPcName, server + "/" + kPcName), original_);
  EXPECT_FALSE(std::filesystem::exists(server + "/._" + kPcName));

  // Back in under Auto-Detect: the data file finds its header in either layout, and a
  // header named alone finds its data file.
  ExpectSameFile(PutAndGetBack(beside + "/" + kPcName, "pair"), original_);
  ExpectSameFile(PutAndGetBack(server + "/" + kPcName, "folder"), original_);
  ExpectSameFile(PutAndGetBack(header, "header"), original_);
}

TEST_F(AppleDoubleCommands, NamedFormatsRefuseOtherFilesAndNameThem) {
  const std::string in = Folder("in");
  WriteFileBytes(in + "/plain.txt", Bytes("just text\n"));
  const std::string image = Image("refuse.img");
  const CliRun single = RunCliWith({"put", "-t", "applesingle", image, in + "/plain.txt"});
  EXPECT_EQ(single.exitCode, 1);
  EXPECT_THAT(single.err, HasSubstr("tessaport-cli: '" + in +
                                    "/plain.txt': The selected file is not in AppleSingle format!"));
  const CliRun pair = RunCliWith({"put", "-t", "appledouble", image, in + "/plain.txt"});
  EXPECT_EQ(pair.exitCode, 1);
  EXPECT_THAT(pair.err, HasSubstr("The selected file is not in AppleDouble format!"));
  // Under Auto-Detect a text file is still text.
  EXPECT_EQ(RunCliWith({"put", image, in + "/plain.txt"}).exitCode, 0);
  const CliRun listed = RunCliWith({"ls", "-l", image});
  EXPECT_THAT(listed.out, HasSubstr("TEXT\tMACA"));
}

// The value of `key` in lsar's JSON listing, as its text.
std::string JsonValue(const std::string& json, const std::string& key) {
  std::smatch match;
  const std::regex pattern("\"" + key + "\": (\"[^\"]*\"|[0-9-]+)");
  return std::regex_search(json, match, pattern) ? match[1].str() : std::string();
}

std::string DateText(uint32_t macDate) {
  const time_t unix = static_cast<time_t>(UnixFromMacDate(macDate));
  struct tm utc {};
  gmtime_r(&unix, &utc);
  char text[40];
  strftime(text, sizeof text, "\"%Y-%m-%d %H:%M:%S +0000\"", &utc);
  return text;
}

TEST_F(AppleDoubleCommands, HeaderFilesReadBackInLsar) {
  SKIP_WITHOUT_TOOL("lsar");
  const std::string in = Folder("in");
  WriteFileBytes(in + "/sent.as", Encode(AppleSingleKind::kAppleSingle, original_));
  const std::string image = Image("oracle.img");
  ASSERT_EQ(RunCliWith({"put", image, in + "/sent.as"}).exitCode, 0);
  const std::string out = Folder("out");
  ASSERT_EQ(RunCliWith({"get", "-t", "appledouble", image, kPcName, out}).exitCode, 0);
  ASSERT_EQ(RunCliWith({"get", "-t", "applesingle", image, kPcName, out}).exitCode, 0);

  // The header file: one entry, the resource fork, with the file's facts.
  const ProcessResult header = RunProcess({"lsar", "-j", out + "/._" + kPcName});
  ASSERT_EQ(header.exitCode, 0) << header.err;
  EXPECT_EQ(JsonValue(header.out, "XADIsResourceFork"), "1");
  EXPECT_EQ(JsonValue(header.out, "XADFileSize"), "5000");
  EXPECT_EQ(JsonValue(header.out, "XADFileType"), std::to_string(0x4150504C));     // APPL
  EXPECT_EQ(JsonValue(header.out, "XADFileCreator"), std::to_string(0x574F524B));  // WORK
  EXPECT_EQ(JsonValue(header.out, "XADFinderFlags"), std::to_string(0x6442));
  EXPECT_EQ(JsonValue(header.out, "XADCreationDate"), DateText(original_.facts.created));
  EXPECT_EQ(JsonValue(header.out, "XADLastModificationDate"), DateText(original_.facts.modified));

  // The AppleSingle file: both forks, the data fork first in lsar's listing.
  const ProcessResult single = RunProcess({"lsar", "-j", out + "/" + kPcName + ".as"});
  ASSERT_EQ(single.exitCode, 0) << single.err;
  // (lsar prints the name's Mac Roman letters beyond ASCII wrongly; the rest must match.)
  EXPECT_THAT(JsonValue(single.out, "XADFileName"), ::testing::StartsWith("\"Brief "));
  EXPECT_EQ(JsonValue(single.out, "XADFileSize"), "70000");
  EXPECT_THAT(single.out, HasSubstr("\"XADFileSize\": 5000"));
  EXPECT_EQ(JsonValue(single.out, "XADFinderFlags"), std::to_string(0x6442));
}

}  // namespace
}  // namespace tessaport::testing
