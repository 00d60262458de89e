// Volumes on the machine's own drives: listed with the images, opened read-only unless the
// user allows writing when the volume is opened.
#include <gtest/gtest.h>

#include "disk/linux/machine_drives.h"
#include "fixtures/fake_machine.h"
#include "fixtures/temp_dir.h"
#include "ui/ui_fixtures.h"

namespace tessaport::testing {
namespace {

struct DriveFixture {
  DriveFixture() {
    machine.AddDisk("sdb", ReadFileBytes(UiVolumePath()),
                    {.number = "8:16", .vendor = "SanDisk ", .model = "SDDR            ",
                     .removable = true});
    f.session.SetMachineDrives(&drives);
  }
  FakeMachine machine;  // outlives the session, whose drives call it
  MachineDrives drives{machine, machine.Paths()};
  ClientFixture f;
};

TEST(DriveConsentTest, AVolumeOnADriveOpensForWritingOnlyWhenTheUserAllowsIt) {
  const struct {
    MessageAnswer answer;
    bool writable;
  } cases[] = {{MessageAnswer::kNo, false}, {MessageAnswer::kYes, true}};
  for (const auto& c : cases) {
    DriveFixture d;
    ASSERT_TRUE(d.f.Start({}));
    ASSERT_EQ(d.f.Texts(ListSide::kMac), std::vector<std::string>{"UI Test <VOLUME>"});
    d.f.shell.AnswerNextQuestion(c.answer);
    d.f.client.DoubleClickMac(0);
    ASSERT_EQ(d.f.client.MacDepth(), 1u) << "the volume opens either way";
    const std::vector<std::string> messages = d.f.shell.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("message Confirmation/question/yes-no: Allow changes to ", 0), 0u)
        << messages[0];
    EXPECT_NE(messages[0].find("SanDisk SDDR (sdb), 1.5 MB?"), std::string::npos) << messages[0];
    EXPECT_EQ(d.f.session.Volume().ReadOnly(), !c.writable);

    // Leaving and opening again does not ask again.
    if (!c.writable) d.f.shell.AnswerNextQuestion(MessageAnswer::kNo);
    d.f.client.DoubleClickMac(0);
    d.f.client.DoubleClickMac(0);
    EXPECT_EQ(d.f.client.MacDepth(), 1u);
    EXPECT_EQ(d.f.shell.Messages().size(), c.writable ? 1u : 2u)
        << "a refusal is asked again at the next opening";
  }
}

TEST(DriveConsentTest, ADriveTheSystemUsesIsNeverOfferedForWriting) {
  DriveFixture d;
  d.machine.Mount("8:16", "/dev/sdb", "/media/card");
  ASSERT_TRUE(d.f.Start({}));
  d.f.client.DoubleClickMac(0);
  EXPECT_EQ(d.f.client.MacDepth(), 1u);
  EXPECT_TRUE(d.f.shell.Messages().empty());
  EXPECT_TRUE(d.f.session.Volume().ReadOnly());
}

}  // namespace
}  // namespace tessaport::testing
