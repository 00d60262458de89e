// New disk images and the images attached at start-up.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/hfsutils_image.h"
#include "fixtures/temp_dir.h"
#include "ui/mac_volume_session.h"
#include "ui/new_disk_image.h"
#include "ui/startup_images.h"

namespace tessaport::testing {
namespace {

namespace fs = std::filesystem;

TEST(NewDiskImageTest, EverySizeMakesAVolumeThatHfsutilsReads) {
  TempDir dir;
  MacVolumeSession session;
  // For each of the first six sizes, the file length must equal the size's byte count, and images
  // of at least 819200 bytes must also list an empty root through hfsutils.
  constexpr size_t kSmallSizes = 6;  // 400K, 800K, the three floppies and a 20 MB disk
  for (size_t i = 0; i < kSmallSizes; ++i) {
    const DiskImageSize& size = kDiskImageSizes[i];
    const std::string path = dir.File("new" + std::to_string(i) + ".img");
    std::string error;
    ASSERT_EQ(CreateDiskImage(path, size, "Fresh", {}, error), kFormatOk) << size.label << error;
    EXPECT_EQ(fs::file_size(path), size.bytes) << size.label;
    if (size.bytes >= 819200) {  // hfsutils reads nothing smaller
      std::optional<HfsutilsImage> oracle = HfsutilsImage::Open(path);
      ASSERT_TRUE(oracle) << size.label;
      const auto root = oracle->List("");
      ASSERT_TRUE(root) << size.label;
      EXPECT_TRUE(root->empty());
    }
    ASSERT_TRUE(session.AttachImage(path).unit);
  }
  ASSERT_TRUE(session.ScanVolumes().Ok());
  ASSERT_EQ(session.Volumes().size(), kSmallSizes);
  for (size_t i = 0; i < kSmallSizes; ++i) {
    EXPECT_EQ(session.Volumes()[i].name, "Fresh <VOLUME>");
    // OpenVolume takes an index into the session's volume list; a volume must mount before its
    // root folder can be listed.
    ASSERT_EQ(session.OpenVolume(i), MountResult::kOk);
    std::vector<MacFolderEntry> root;
    EXPECT_EQ(session.ListFolder(MacVolumeSession::kRootFolderId, root), FileResult::kOk);
    EXPECT_TRUE(root.empty());
  }
}

// The fourth argument of CreateDiskImage lists the images already attached; naming the target
// there makes the call return kImageExists, and the unchanged size and write time show the file
// was left alone.
TEST(NewDiskImageTest, RefusalsLeaveNothingBehind) {
  TempDir dir;
  const std::string attached = dir.File("attached.img");
  std::string error;
  ASSERT_EQ(CreateDiskImage(attached, kDiskImageSizes[0], "One", {}, error), kFormatOk);
  // The write time is taken before the refused call because a rewrite at the same size would only
  // show up as a newer time.
  const auto before = fs::last_write_time(attached);

  // An attached image is never replaced under its volume.
  EXPECT_EQ(CreateDiskImage(attached, kDiskImageSizes[2], "Two", {attached}, error), kImageExists);
  EXPECT_EQ(fs::file_size(attached), kDiskImageSizes[0].bytes);
  EXPECT_EQ(fs::last_write_time(attached), before);

  // A name the volume cannot take: no file, not even the half-made one.
  const struct {
    const char* name;
  } badNames[] = {{"a:b"}, {""}, {"\u4e2d"}, {"Two Words"}, {"AnameFarLongerThanTwentySix"}};
  // Every bad name must fail, and the directory count below proves that no "bad.img" survives from
  // any attempt.
  for (const auto& bad : badNames) {
    EXPECT_NE(CreateDiskImage(dir.File("bad.img"), kDiskImageSizes[2], bad.name, {}, error), kFormatOk)
        << bad.name;
  }
  // Exactly one entry, the attached image, may remain in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

// VolumeNameProblem returns nullopt for an acceptable name and the same sentence for every refused
// one; "Café" shows that an accented letter passes, while the 27-letter name is one over the
// limit.
TEST(NewDiskImageTest, TheVolumeNameIsCheckedFirst) {
  EXPECT_EQ(VolumeNameProblem("Work"), std::nullopt);
  EXPECT_EQ(VolumeNameProblem("Caf\u00e9"), std::nullopt);
  for (const char* bad : {"", "a:b", "Two Words", "AnameFarLongerThanTwentySix", "\u4e2d"}) {
    EXPECT_EQ(VolumeNameProblem(bad),
              "Cannot make the disk image: a volume name must have 1 to 26 characters, no blanks "
              "and no colon.")
        << bad;
  }
}

// Remembered paths that exist come first, so "gone" is dropped; arguments follow unless already
// listed, so "./a.img" (the same file as a) is dropped while the missing "typo.img" is kept.
TEST(StartupImagesTest, RememberedImagesThatExistThenArgumentsEachOnce) {
  TempDir dir;
  const std::string a = dir.File("a.img");
  const std::string b = dir.File("b.img");
  WriteFileBytes(a, {0});
  WriteFileBytes(b, {0});
  const std::string gone = dir.File("gone.img");
  const std::string missingArgument = dir.File("typo.img");
  EXPECT_EQ(StartupImages({a, gone, b}, {dir.File("./a.img"), missingArgument}),
            (std::vector<std::string>{a, b, missingArgument}));
}

}  // namespace
}  // namespace tessaport::testing
