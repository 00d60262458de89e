// The volume's own state under writes: the "cleanly unmounted" attribute cleared on the disk
// before anything else changes and set again by the flush, the modification date and write
// count of each commit, the alternate MDB following the tree files, and locked volumes
// mounting read-only.
#include <gtest/gtest.h>

#include <algorithm>

#include "disk/big_endian.h"
#include "disk/disk_context.h"
#include "disk/image/image_attach.h"
#include "fixtures/catalog_builder.h"
#include "fixtures/hfs_image_editor.h"
#include "fixtures/memory_drive.h"
#include "fixtures/mounted_image.h"
#include "fixtures/temp_dir.h"
#include "fixtures/volume_findings.h"
#include "hfs/mdb.h"

namespace tessaport::testing {
namespace {

constexpr uint32_t kBlocks = 4096;

MdbView MdbOf(const std::vector<uint8_t>& image, uint32_t block = mdb::kBlock) {
  return MdbView(image.data() + size_t{block} * 512);
}

TEST(VolumeState, ChangesMarkTheVolumeInUseUntilTheFlush) {
  TempDir dir;
  const std::vector<uint8_t> image =
      ReadFileBytes(FormattedImage(dir.File("v.img"), kBlocks, "State"));
  ASSERT_TRUE(MdbOf(image).CleanlyUnmounted());
  DiskContext disks;
  auto drive = std::make_shared<MemoryDrive>(512, kBlocks);
  drive->data = image;
  disks.units.Attach(512, 512, drive);
  VolumeDevice device(disks);
  ASSERT_EQ(device.SelectDevice(512), kKindAspiDisk);
  MountedVolume volume(device);
  ASSERT_EQ(volume.MountVolume(), MountResult::kOk);
  drive->calls.clear();

  ASSERT_NE(AddFile(volume, kRootFolderId, "a"), 0u);
  // The MDB, saying the volume is in use, reaches the disk first.
  const auto firstWrite = std::find_if(drive->calls.begin(), drive->calls.end(),
                                       [](const SectorCall& call) { return call.write; });
  ASSERT_NE(firstWrite, drive->calls.end());
  EXPECT_EQ(*firstWrite, (SectorCall{true, mdb::kBlock, 1}));
  const MdbView inUse = MdbOf(drive->data);
  EXPECT_FALSE(inUse.CleanlyUnmounted());
  EXPECT_EQ(inUse.WriteCount(), MdbOf(image).WriteCount() + 1);
  EXPECT_GE(inUse.ModifyDate(), MdbOf(image).ModifyDate());
  EXPECT_EQ(inUse.FileCount(), 1u);
  // The checker sees a consistent volume that says it is in use.
  VerifyResult checked = VerifyVolume(device);
  EXPECT_TRUE(checked.Has(VerifyProblem::kNotCleanlyUnmounted));
  EXPECT_TRUE(checked.CleanButMild()) << Describe(checked);

  ASSERT_NE(AddFile(volume, kRootFolderId, "b"), 0u);
  EXPECT_EQ(MdbOf(drive->data).WriteCount(), MdbOf(image).WriteCount() + 2);
  EXPECT_EQ(volume.FlushVolume(), Flag::kTrue);
  EXPECT_TRUE(MdbOf(drive->data).CleanlyUnmounted());
  EXPECT_EQ(MdbOf(drive->data).WriteCount(), MdbOf(image).WriteCount() + 2);
  checked = VerifyVolume(device);
  EXPECT_TRUE(checked.Clean()) << Describe(checked);
}

// As Macintosh systems do, the alternate MDB is rewritten when the tree files' extents or
// sizes change, and only then.
TEST(VolumeState, TheAlternateMdbFollowsTheTreeFiles) {
  TempDir dir;
  const std::string path = FormattedImage(dir.File("v.img"), kBlocks, "State");
  const uint32_t alternate = kBlocks - 2;
  const std::vector<uint8_t> before = ReadFileBytes(path);
  MountedImage mounted(path);
  MountedVolume& volume = mounted.Volume();
  ASSERT_NE(AddFile(volume, kRootFolderId, "a"), 0u);
  EXPECT_TRUE(std::equal(before.begin() + alternate * 512, before.begin() + (alternate + 1) * 512,
                         ReadFileBytes(path).begin() + alternate * 512));
  const uint32_t nodes = volume.Tree(btree::kCatalogTree)->TotalNodes();
  for (int i = 0; volume.Tree(btree::kCatalogTree)->TotalNodes() == nodes; ++i) {
    ASSERT_NE(AddFile(volume, kRootFolderId, "file " + std::to_string(i)), 0u);
  }
  const std::vector<uint8_t> after = ReadFileBytes(path);
  const MdbView mdb = MdbOf(after);
  const MdbView copy = MdbOf(after, alternate);
  EXPECT_GT(mdb.CatalogFileSize(), MdbOf(before).CatalogFileSize());
  EXPECT_EQ(copy.CatalogFileSize(), mdb.CatalogFileSize());
  EXPECT_TRUE(std::equal(copy.CatalogFileExtents(), copy.CatalogFileExtents() + kExtentRecordSize,
                         mdb.CatalogFileExtents()));
  EXPECT_TRUE(copy.CleanlyUnmounted());
  EXPECT_EQ(volume.FlushVolume(), Flag::kTrue);
  const VerifyResult checked = VerifyVolume(mounted.Device());
  EXPECT_TRUE(checked.Clean()) << Describe(checked);
}

// A locked volume, or one on an image that cannot be written, mounts read-only: every write
// is refused and the image stays as it was.
TEST(VolumeState, LockedVolumesMountReadOnly) {
  TempDir dir;
  const std::string original = FormattedImage(dir.File("v.img"), kBlocks, "State");
  const struct {
    const char* what;
    uint16_t attributes;
    bool readOnlyImage;
  } cases[] = {
      {"hardware lock", mdb::kAttrHardwareLock, false},
      {"software lock", mdb::kAttrSoftwareLock, false},
      {"read-only image", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File("locked.img");
    WriteFileBytes(path, ReadFileBytes(original));
    if (c.attributes != 0) {
      HfsImageEditor editor(path);
      MdbEditor(editor.Mdb()).SetAttributes(mdb::kAttrUnmounted | c.attributes);
      editor.Save();
    }
    const std::vector<uint8_t> before = ReadFileBytes(path);
    {
      DiskContext disks;
      const ImageAttachResult attached = AttachImage(disks, path, c.readOnlyImage);
      ASSERT_TRUE(attached.unit);
      VolumeDevice device(disks);
      ASSERT_TRUE(device.SelectDevice(*attached.unit).Ok());
      MountedVolume volume(device);
      ASSERT_EQ(volume.MountVolume(), MountResult::kOk);
      EXPECT_TRUE(volume.ReadOnly());
      EXPECT_TRUE(volume.Info().readOnly);
      EXPECT_EQ(volume.InsertRecord(btree::kCatalogTree, CatalogLeafKey(kRootFolderId, "a"),
                                    FileRecord(20, 0)),
                TreeResult::kReadOnly);
      EXPECT_EQ(volume.DeleteRecord(btree::kCatalogTree, SearchKey::Catalog(kRootFolderId, {})),
                TreeResult::kReadOnly);
      EXPECT_EQ(volume.MarkBlocksUsed(100, 1), Flag::kFalse);
      EXPECT_EQ(volume.AllocTreeNode(btree::kCatalogTree), kNoBlock);
      EXPECT_EQ(volume.NewCatalogId(), 0u);
      std::vector<uint8_t> block(512);
      EXPECT_NE(volume.WriteAllocBlocks(100, 1, block.data()), kStatusOk);
      EXPECT_EQ(volume.AdjustValence(kRootFolderId, 1), Flag::kFalse);
      EXPECT_EQ(ListFolder(volume, "").size(), 0u);  // still readable: an empty root
      EXPECT_EQ(volume.FlushVolume(), Flag::kTrue);  // nothing to write
    }
    EXPECT_EQ(ReadFileBytes(path), before);
  }
}

}  // namespace
}  // namespace tessaport::testing
