// The windows on an HFS+ volume: the Volume list names its kind, the volume opens
// read-only and saying why, and its folders list with their names in UTF-8.
#include <gtest/gtest.h>

#include "fixtures/hfsplus_image_builder.h"
#include "ui/ui_fixtures.h"

namespace tessaport::testing {
namespace {

TEST(HfsPlusWindowTest, TheVolumeListNamesTheKindAndTheVolumeOpensReadOnly) {
  ClientFixture f;
  const std::string image = f.dir.File("plus.img");
  HfsPlusImageBuilder volume(u"Mac HD");
  const uint32_t docs = volume.AddFolder(HfsPlusImageBuilder::kRootId, u"Docs");
  volume.AddFile(docs, u"Cafe\u0301", {.data = std::vector<uint8_t>(10, 1)});
  volume.AddFile(docs, u"\u65E5\u672C \U0001F600", {.data = std::vector<uint8_t>(10, 2)});
  volume.Save(image);
  ASSERT_TRUE(f.Start({image}));
  EXPECT_EQ(f.Texts(ListSide::kMac), std::vector<std::string>{"Mac HD <VOLUME>"});
  EXPECT_EQ(f.client.VolumeNote(0), "plus.img, HFS+");

  f.client.DoubleClickMac(0);
  ASSERT_TRUE(f.session.IsOpen());
  EXPECT_EQ(f.session.OpenNote(),
            "an HFS+ volume, which can only be read: the volume is opened read-only");
  f.client.DoubleClickMac(f.RowOf(ListSide::kMac, "Docs"));
  f.RowOf(ListSide::kMac, "Caf\xC3\xA9");
  f.RowOf(ListSide::kMac, "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace tessaport::testing
