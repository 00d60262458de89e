// The images behind the Volume list: an image without an HFS volume is refused and not
// remembered, the images are handed over to be remembered each time they change, Detach
// Disk Image, each volume row names its image, and a volume that cannot be written offers
// no writing command.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fixtures/pc_tree.h"
#include "fixtures/sample_volumes.h"
#include "ui/main_commands.h"
#include "ui/size_text.h"
#include "ui/ui_fixtures.h"

namespace tessaport::testing {
namespace {

using Texts = std::vector<std::string>;
namespace fs = std::filesystem;

// A copy of the UI volume with its software lock set: it opens read-only.
std::string LockedCopy(const TempDir& dir) {
  const std::string path = CopyOfVolume(dir, UiVolumePath());
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(1024 + 10);
  file.put(static_cast<char>(0x80));
  return path;
}

struct ImagesFixture : ClientFixture {
  ImagesFixture() {
    client.SetImagesChanged([this](const std::vector<std::string>& paths) { stored.push_back(paths); });
  }
  std::vector<std::vector<std::string>> stored;  // each list handed over, in order
};

// Noise is refused and not remembered; a blank disk (zeros) is attached, so that Format
// can offer it, but lists no volume.
TEST(AttachImagesTest, AnImageWithoutAnHfsVolumeIsRefusedAndNotRemembered) {
  ImagesFixture f;
  const std::string noise = f.dir.File("noise.img");
  std::vector<uint8_t> bytes(800 * 1024);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7919 >> 3);
  WriteFileBytes(noise, bytes);
  const std::string blankFloppy = f.dir.File("blank.img");
  WriteFileBytes(blankFloppy, std::vector<uint8_t>(1474560));

  ASSERT_TRUE(f.Start({noise, UiVolumePath()}));
  EXPECT_EQ(f.shell.Messages(),
            (Texts{"message Status/exclamation/ok: Cannot attach the disk image: '" + noise +
                   "' holds no Macintosh HFS volume"}));
  EXPECT_EQ(f.session.ImagePaths(), Texts{UiVolumePath()});
  EXPECT_EQ(f.stored, std::vector<Texts>{Texts{UiVolumePath()}});
  EXPECT_EQ(f.Texts(ListSide::kMac), Texts{"UI Test <VOLUME>"});

  f.client.AttachImages({blankFloppy});
  EXPECT_EQ(f.shell.Messages().size(), 1u);
  EXPECT_EQ(f.session.ImagePaths(), (Texts{UiVolumePath(), blankFloppy}));
  EXPECT_EQ(f.Texts(ListSide::kMac), Texts{"UI Test <VOLUME>"});
}

TEST(DetachImageTest, TheSelectedVolumesImageOrTheOpenOne) {
  ImagesFixture f;
  const std::string second = CopyOfVolume(f.dir, UiVolumePath());
  ASSERT_TRUE(f.Start({UiVolumePath(), second}));
  EXPECT_FALSE(f.client.DetachImage());  // nothing selected

  f.client.SetSelection(ListSide::kMac, {0});
  EXPECT_TRUE(f.client.DetachImage());
  EXPECT_EQ(f.session.ImagePaths(), Texts{second});
  EXPECT_EQ(f.Texts(ListSide::kMac), Texts{"UI Test <VOLUME>"});

  // The open volume is closed first; the list goes back to the (now empty) Volume list.
  f.client.DoubleClickMac(0);
  f.client.DoubleClickMac(f.RowOf(ListSide::kMac, "Alpha"));
  EXPECT_TRUE(f.client.DetachImage());
  EXPECT_EQ(f.client.MacDepth(), 0u);
  EXPECT_FALSE(f.session.IsOpen());
  EXPECT_TRUE(f.Texts(ListSide::kMac).empty());
  EXPECT_EQ(f.client.State().Bits(), 176u);

  EXPECT_EQ(f.stored, (std::vector<Texts>{{UiVolumePath(), second}, {second}, {}}));
  EXPECT_EQ(f.shell.Messages(),
            Texts{"message Tessaport/stop/ok: Before you can detach a disk image you must first "
                  "select one of its volumes in the Macintosh files window."});
  // Detached, the image can be attached again.
  f.client.AttachImages({second});
  EXPECT_EQ(f.Texts(ListSide::kMac), Texts{"UI Test <VOLUME>"});
}

// Two volumes of one name are told apart by their images; a CD image is read-only.
TEST(VolumeSourcesTest, EachVolumeRowNamesItsImage) {
  ClientFixture f;
  const std::string cd = f.dir.File("System.iso");
  fs::copy_file(UiVolumePath(), cd);
  ASSERT_TRUE(f.Start({UiVolumePath(), cd}));
  EXPECT_EQ(f.Texts(ListSide::kMac), (Texts{"UI Test <VOLUME>", "UI Test <VOLUME>"}));
  EXPECT_EQ(f.client.VolumeNote(0), "ui.img");
  EXPECT_EQ(f.client.VolumeNote(1), "System.iso, read-only");
  EXPECT_EQ(f.client.VolumeDescription(0), UiVolumePath() + "\nThe whole disk, " + SizeText(1474560));
  EXPECT_EQ(f.client.VolumeDescription(1),
            cd + "\nThe whole disk, " + SizeText(1474560) + "\nRead-only: the image or drive cannot be written");
  f.client.DoubleClickMac(0);
  EXPECT_EQ(f.client.VolumeNote(0), "");  // rows of a folder have none
}

TEST(ReadOnlyVolumeTest, WritingCommandsAreOffAndSayWhy) {
  ClientFixture f;
  MakePcTree(f.pcRoot, {"file.txt"});
  RecordingWriter writer;
  RecordingCopyEngine engine;
  f.session.SetWriter(&writer);
  f.client.SetCopyEngine(&engine);
  ASSERT_TRUE(f.Start({LockedCopy(f.dir)}));
  f.client.DoubleClickMac(0);
  ASSERT_TRUE(f.session.ReadOnly());

  // Nothing selected: no New Folder (it would go to the volume).
  EXPECT_FALSE(f.client.State().Has(CommandFlag::kNewFolder));
  EXPECT_FALSE(f.client.NewFolder(f.dialogs));
  // A Macintosh file: copy to the PC and properties, but no Delete and no New Folder.
  f.client.SetSelection(ListSide::kMac, {f.RowOf(ListSide::kMac, "Apple")});
  EXPECT_EQ(f.client.State().Bits(), 2u | 8u | 64u);
  EXPECT_FALSE(f.client.Delete());
  EXPECT_TRUE(f.client.CopyToPc());
  // A PC file: no copy to the volume; New Folder makes a PC folder.
  f.client.SetSelection(ListSide::kPc, {f.RowOf(ListSide::kPc, "file.txt")});
  EXPECT_FALSE(f.client.State().Has(CommandFlag::kCopyToMac));
  EXPECT_TRUE(f.client.State().Has(CommandFlag::kNewFolder));
  EXPECT_FALSE(f.client.CopyToMacintosh());

  const std::string readOnly = "message Tessaport/stop/ok: The volume is locked or cannot be written.";
  EXPECT_EQ(f.shell.Messages(), Texts(3, readOnly));
  EXPECT_TRUE(writer.calls.empty());
  EXPECT_TRUE(f.dialogs.folderRequests.empty());
  EXPECT_EQ(engine.copies.size(), 1u);
}

}  // namespace
}  // namespace tessaport::testing
