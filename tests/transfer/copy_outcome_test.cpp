// The copy engine's outcomes are typed and carry no text: each item with what happened and
// why, each item not copied handed to the report once as it happens, files lost by a
// failed commit turned to failed, and the file in transit at a cancel marked as such.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "fixtures/macbinary_file.h"
#include "fixtures/memory_mac_target.h"
#include "fixtures/pc_tree.h"
#include "fixtures/temp_dir.h"
#include "transfer/copy_to_mac.h"
#include "transfer/transfer_test_support.h"

namespace tessaport::testing {
namespace {

// Records what the engine reports; presses Cancel at a progress position when asked.
class RecordingReport : public CopyReport {
 public:
  void Started(CopyDirection) override { ++started; }
  void Finished() override { ++finished; }
  void FolderStarted(CopyDirection, std::string_view name) override { steps.emplace_back(name); }
  void FileStarted(const CopyFileStart& file) override { steps.emplace_back(file.name); }
  void SetRange(uint64_t) override {}
  void SetPosition(uint64_t position) override { cancelled = cancelled || position >= cancelAt; }
  bool CancelRequested() override { return cancelled; }
  void NotCopied(const CopyItemOutcome& outcome) override { notCopied.push_back(outcome); }
  std::optional<std::string> ChoosePcPath(std::string_view, std::string_view) override {
    ADD_FAILURE() << "a copy to the Macintosh names no PC file";
    return std::nullopt;
  }

  int started = 0;
  int finished = 0;
  std::vector<std::string> steps;
  std::vector<CopyItemOutcome> notCopied;
  uint64_t cancelAt = UINT64_MAX;
  bool cancelled = false;
};

struct Expected {
  std::string item;  // relative to the PC folder
  CopyItemResult result;
  CopyError error;
};

class CopyOutcomes : public ::testing::Test {
 protected:
  CopyOutcome Copy(const std::vector<std::string>& names, Translation setting) {
    CopyToMacRequest request;
    request.sources.base = dir_.Path().string();
    for (const std::string& name : names) {
      const bool folder = name.ends_with('/');
      request.sources.AddNamed(folder ? name.substr(0, name.size() - 1) : name, folder);
    }
    request.destinationFolder = MemoryMacTarget::kRootId;
    request.translation = {setting, TranslationType::kDataFork};
    return CopyPcItemsToMac(request, mac_, report_);
  }
  void ExpectItems(const CopyOutcome& outcome, const std::vector<Expected>& expected) {
    ASSERT_EQ(outcome.items.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(expected[i].item);
      EXPECT_EQ(outcome.items[i].item, dir_.File(expected[i].item));
      EXPECT_EQ(outcome.items[i].result, expected[i].result);
      EXPECT_EQ(outcome.items[i].error, expected[i].error);
    }
  }

  TempDir dir_;
  MemoryMacTarget mac_;
  RecordingReport report_;
};

TEST_F(CopyOutcomes, EachItemSaysWhatHappenedAndWhy) {
  MakePcTree(dir_.Path().string(), {"F/\xE6\x97\xA5", "F/good.bin", "F/plain.bin"});
  WriteFileBytes(dir_.File("F/good.bin"), EncodeMacBinary({"Good", "TEXT", "ttxt", 0, Bytes("d"), {}}));
  WriteFileBytes(dir_.File("F/plain.bin"), Bytes("not a MacBinary file"));
  ASSERT_EQ(mkfifo(dir_.File("F/pipe").c_str(), 0600), 0);
  const CopyOutcome outcome = Copy({"F/"}, Translation::kMacBinary);

  EXPECT_EQ(outcome.filesCopied, 1u);
  EXPECT_EQ(outcome.failures, 2u);
  EXPECT_EQ(outcome.skipped, 1u);
  EXPECT_FALSE(outcome.cancelled);
  // The folder itself is made, not copied: it has no outcome of its own.
  ExpectItems(outcome, {{"F/good.bin", CopyItemResult::kCopied, CopyError::kNone},
                        {"F/pipe", CopyItemResult::kSkipped, CopyError::kNotFileOrFolder},
                        {"F/plain.bin", CopyItemResult::kFailed, CopyError::kNotInFormat},
                        {"F/\xE6\x97\xA5", CopyItemResult::kFailed, CopyError::kNoMacName}});
  EXPECT_EQ(outcome.items[2].translator, TranslatorId::kMacBinary);
  EXPECT_EQ(outcome.items[3].name, "\xE6\x97\xA5");
  // The report heard of each item not copied once, in order, as it happened.
  ASSERT_EQ(report_.notCopied.size(), 3u);
  EXPECT_EQ(report_.notCopied[0].error, CopyError::kNotFileOrFolder);
  EXPECT_EQ(report_.notCopied[1].item, dir_.File("F/plain.bin"));
  EXPECT_EQ(report_.notCopied[2].error, CopyError::kNoMacName);
  EXPECT_EQ(report_.started, 1);
  EXPECT_EQ(report_.finished, 1);
  EXPECT_THAT(mac_.Items(), ::testing::ElementsAre("F:", "F:Good"));
}

// A commit that fails loses the files written since the last one: their outcomes turn to
// failed, and the report hears of it once, with the number of files lost.
TEST_F(CopyOutcomes, FilesLostByAFailedCommitTurnToFailed) {
  MakePcTree(dir_.Path().string(), {"a", "b", "c"});
  mac_.FailNextSettle();
  const CopyOutcome outcome = Copy({"a", "b", "c"}, Translation::kManual);
  EXPECT_EQ(outcome.filesCopied, 0u);
  EXPECT_EQ(outcome.failures, 3u);
  ExpectItems(outcome, {{"a", CopyItemResult::kFailed, CopyError::kMacWriteError},
                        {"b", CopyItemResult::kFailed, CopyError::kMacWriteError},
                        {"c", CopyItemResult::kFailed, CopyError::kMacWriteError}});
  ASSERT_EQ(report_.notCopied.size(), 1u);
  EXPECT_EQ(report_.notCopied[0].error, CopyError::kMacWriteError);
  EXPECT_EQ(report_.notCopied[0].files, 3u);
  EXPECT_THAT(mac_.Items(), ::testing::IsEmpty());
}

TEST_F(CopyOutcomes, TheFileInTransitAtACancelIsMarkedAndNotReported) {
  WriteFileBytes(dir_.File("a"), MixedBytes(40000, 1));  // 3 pieces
  WriteFileBytes(dir_.File("b"), MixedBytes(100000, 2));
  WriteFileBytes(dir_.File("c"), Bytes("never"));
  report_.cancelAt = 5;
  const CopyOutcome outcome = Copy({"a", "b", "c"}, Translation::kManual);
  EXPECT_TRUE(outcome.cancelled);
  ExpectItems(outcome, {{"a", CopyItemResult::kCopied, CopyError::kNone},
                        {"b", CopyItemResult::kCancelled, CopyError::kNone}});
  EXPECT_THAT(report_.notCopied, ::testing::IsEmpty());
  EXPECT_THAT(report_.steps, ::testing::ElementsAre("a", "b"));
  EXPECT_THAT(mac_.Items(), ::testing::ElementsAre("a"));
}

}  // namespace
}  // namespace tessaport::testing
