// The desktop program's hold on an image: a volume opened for writing locks its image
// against other programs until it is closed, and opens read-only, saying why, when another
// program holds the image or the volume is damaged.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include "disk/big_endian.h"
#include "disk/block_journal.h"
#include "disk/journal_file.h"
#include "disk/journal_replay.h"
#include "fixtures/hfs_image_editor.h"
#include "fixtures/temp_dir.h"
#include "hfs/mdb_layout.h"
#include "ui/mac_volume_session.h"
#include "ui/new_disk_image.h"
#include "ui/volume_refusals.h"

namespace tessaport::testing {
namespace {

// Whether another open of the file gets the lock asked for at once.
bool OtherProgramGets(const std::string& path, int operation) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  const bool got = ::flock(fd, operation | LOCK_NB) == 0;
  ::close(fd);
  return got;
}

class VolumeWriteLock : public ::testing::Test {
 protected:
  void SetUp() override {
    image_ = dir_.File("disk.img");
    std::string error;
    ASSERT_EQ(CreateDiskImage(image_, kDiskImageSizes[2], "Locked", {}, error), kFormatOk) << error;
    ASSERT_TRUE(session_.AttachImage(image_).unit);
    ASSERT_TRUE(session_.ScanVolumes().Ok());
  }

  TempDir dir_;
  std::string image_;
  MacVolumeSession session_;
};

TEST_F(VolumeWriteLock, AnOpenVolumeHoldsItsImageUntilItIsClosed) {
  EXPECT_TRUE(OtherProgramGets(image_, LOCK_SH)) << "attaching alone locks nothing";
  ASSERT_EQ(session_.OpenVolume(0), MountResult::kOk);
  EXPECT_EQ(session_.OpenNote(), "");
  EXPECT_FALSE(session_.Volume().ReadOnly());
  EXPECT_FALSE(OtherProgramGets(image_, LOCK_SH));
  session_.CloseVolume();
  EXPECT_TRUE(OtherProgramGets(image_, LOCK_EX));
}

TEST_F(VolumeWriteLock, AnImageHeldElsewhereOpensReadOnlyAndSaysSo) {
  const int other = ::open(image_.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(other, LOCK_SH | LOCK_NB), 0);
  ASSERT_EQ(session_.OpenVolume(0), MountResult::kOk);
  EXPECT_NE(session_.OpenNote().find("the image is in use by another program"), std::string::npos)
      << session_.OpenNote();
  EXPECT_TRUE(session_.Volume().ReadOnly());
  ::close(other);
  // Opened again once the other program let go: writable.
  ASSERT_EQ(session_.OpenVolume(0), MountResult::kOk);
  EXPECT_FALSE(session_.Volume().ReadOnly());
}

TEST_F(VolumeWriteLock, ADamagedVolumeOpensReadOnlyAndSaysSo) {
  {
    HfsImageEditor editor(image_);
    uint8_t* bitmap = editor.Block(GetU16(editor.Mdb() + mdb::kVBMSt));
    std::fill(bitmap, bitmap + 16, 0);
    editor.Save();
  }
  ASSERT_EQ(session_.OpenVolume(0), MountResult::kOk);
  EXPECT_EQ(session_.OpenNote(), kDamagedVolumeText);
  EXPECT_TRUE(session_.Volume().ReadOnly());
  EXPECT_EQ(session_.Volume().CreateFolder(kRootFolderId, "New").Failure(), FileResult::kDamaged);
}

TEST_F(VolumeWriteLock, TheJournalOfAnImageHeldElsewhereIsOnlyRead) {
  // A commit of the other program, half written in place: its journal is whole.
  const std::vector<uint8_t> before = ReadFileBytes(image_);
  JournalBlock mdb{.address = 2};
  std::copy_n(before.begin() + 2 * 512, 512, mdb.bytes.begin());
  mdb.bytes[mdb::kVN] = 5;
  std::copy_n("Other", 5, mdb.bytes.begin() + mdb::kVN + 1);
  const std::unique_ptr<JournalFile> journal = JournalFile::ForImage(image_, dir_.File("state"));
  ASSERT_EQ(journal->Store(EncodeJournal(before.size() / 512, std::span(&mdb, 1))), kStatusOk);
  const int other = ::open(image_.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

  ASSERT_EQ(session_.OpenVolume(0), MountResult::kOk);
  EXPECT_TRUE(session_.Volume().ReadOnly());
  EXPECT_EQ(session_.Volume().JournalReplay(), ReplayOutcome::kReplayedInMemory);
  EXPECT_EQ(session_.VolumeName(), "Other");
  EXPECT_EQ(ReadFileBytes(image_), before) << "the other program's commit is its own to write";
  EXPECT_TRUE(std::filesystem::exists(journal->Path()));
  session_.CloseVolume();
  ::close(other);

  // Once the image is free, opening it settles the journal in place.
  ASSERT_EQ(session_.OpenVolume(0), MountResult::kOk);
  EXPECT_EQ(session_.OpenNote(), "finished a change to '" + image_ + "' that was cut short");
  EXPECT_FALSE(session_.Volume().ReadOnly());
  EXPECT_FALSE(std::filesystem::exists(journal->Path()));
}

}  // namespace
}  // namespace tessaport::testing
