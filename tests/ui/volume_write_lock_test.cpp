// The desktop program's hold on an image: a volume opened for writing locks its image
// against other programs until it is closed, and opens read-only, saying why, when another
// program holds the image or the volume is damaged.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "disk/big_endian.h"
#include "fixtures/hfs_image_editor.h"
#include "fixtures/temp_dir.h"
#include "hfs/mdb_layout.h"
#include "hfs/volume_refusals.h"
#include "ui/mac_volume_session.h"
#include "ui/new_disk_image.h"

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
    ASSERT_EQ(session_.ScanVolumes(), ScanResult::kDone);
  }

  TempDir dir_;
  std::string image_;
  MacVolumeSession session_;
};

TEST_F(VolumeWriteLock, AnOpenVolumeHoldsItsImageUntilItIsClosed) {
  EXPECT_TRUE(OtherProgramGets(image_, LOCK_SH)) << "attaching alone locks nothing";
  ASSERT_EQ(session_.OpenVolume(0), OpenVolumeResult::kOk);
  EXPECT_EQ(session_.OpenNote(), "");
  EXPECT_FALSE(session_.Volume().ReadOnly());
  EXPECT_FALSE(OtherProgramGets(image_, LOCK_SH));
  session_.CloseVolume();
  EXPECT_TRUE(OtherProgramGets(image_, LOCK_EX));
}

TEST_F(VolumeWriteLock, AnImageHeldElsewhereOpensReadOnlyAndSaysSo) {
  const int other = ::open(image_.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(other, LOCK_SH | LOCK_NB), 0);
  ASSERT_EQ(session_.OpenVolume(0), OpenVolumeResult::kOk);
  EXPECT_NE(session_.OpenNote().find("the image is in use by another program"), std::string::npos)
      << session_.OpenNote();
  EXPECT_TRUE(session_.Volume().ReadOnly());
  ::close(other);
  // Opened again once the other program let go: writable.
  ASSERT_EQ(session_.OpenVolume(0), OpenVolumeResult::kOk);
  EXPECT_FALSE(session_.Volume().ReadOnly());
}

TEST_F(VolumeWriteLock, ADamagedVolumeOpensReadOnlyAndSaysSo) {
  {
    HfsImageEditor editor(image_);
    uint8_t* bitmap = editor.Block(GetU16(editor.Mdb() + mdb::kVBMSt));
    std::fill(bitmap, bitmap + 16, 0);
    editor.Save();
  }
  ASSERT_EQ(session_.OpenVolume(0), OpenVolumeResult::kOk);
  EXPECT_EQ(session_.OpenNote(), kDamagedVolumeText);
  EXPECT_TRUE(session_.Volume().ReadOnly());
  EXPECT_EQ(session_.Volume().CreateFolder(kRootFolderId, "New").Failure(), FileResult::kDamaged);
}

}  // namespace
}  // namespace tessaport::testing
