// Volumes on the machine's own drives: listed with the images, opened read-only unless the
// user allows writing when the volume is opened.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "disk/block_journal.h"
#include "disk/journal_file.h"
#include "disk/linux/machine_drives.h"
#include "fixtures/fake_machine.h"
#include "fixtures/temp_dir.h"
#include "ui/ui_fixtures.h"

namespace tessaport::testing {
namespace {

// A fake machine gets one removable drive, sdb, holding the UI test volume's bytes, and the drives
// are handed to the client's session so the drive's volume is listed like an image.
struct DriveFixture {
  DriveFixture() {
    machine.AddDisk("sdb", ReadFileBytes(UiVolumePath()),
                    {.number = "8:16", .vendor = "SanDisk ", .model = "SDDR            ",
                     .removable = true});
    f.session.SetMachineDrives(&drives);
  }
  FakeMachine machine;  // outlives the session, whose drives call it
  // drives is built from machine, so it must be declared after it; members are built in
  // declaration order.
  MachineDrives drives{machine, machine.Paths()};
  ClientFixture f;
};

// Each answer gets a fresh fixture; the volume opens either way, and only the answer to the single
// question decides whether it is writable.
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
    // The question names the drive by vendor and model with their trailing blanks trimmed, then
    // its device name and size.
    EXPECT_NE(messages[0].find("SanDisk SDDR (sdb), 1.5 MB?"), std::string::npos) << messages[0];
    EXPECT_EQ(d.f.session.Volume().ReadOnly(), !c.writable);

    // Leaving and opening again does not ask again.
    if (!c.writable) d.f.shell.AnswerNextQuestion(MessageAnswer::kNo);
    // Row 0 of the open volume is the root's own row, so the first double-click returns to the
    // Volume list and the second opens the volume again.
    d.f.client.DoubleClickMac(0);
    d.f.client.DoubleClickMac(0);
    EXPECT_EQ(d.f.client.MacDepth(), 1u);
    EXPECT_EQ(d.f.shell.Messages().size(), c.writable ? 1u : 2u)
        << "a refusal is asked again at the next opening";
  }
}

// Mounting sdb in the fake machine marks it as used by the system: the volume still opens, but
// read-only and without a question.
TEST(DriveConsentTest, ADriveTheSystemUsesIsNeverOfferedForWriting) {
  DriveFixture d;
  d.machine.Mount("8:16", "/dev/sdb", "/media/card");
  ASSERT_TRUE(d.f.Start({}));
  d.f.client.DoubleClickMac(0);
  EXPECT_EQ(d.f.client.MacDepth(), 1u);
  EXPECT_TRUE(d.f.shell.Messages().empty());
  EXPECT_TRUE(d.f.session.Volume().ReadOnly());
}

// XDG_STATE_HOME pointed at a folder of the test's own while it lives.
class StateFolder {
 public:
  // Any earlier value is kept so that the destructor can put it back, or unset the variable if
  // there was none.
  explicit StateFolder(const std::string& path) {
    if (const char* old = std::getenv("XDG_STATE_HOME")) old_ = old;
    ::setenv("XDG_STATE_HOME", path.c_str(), 1);
  }
  ~StateFolder() {
    if (old_) {
      ::setenv("XDG_STATE_HOME", old_->c_str(), 1);
    } else {
      ::unsetenv("XDG_STATE_HOME");
    }
  }

 private:
  std::optional<std::string> old_;
};

// A journal stored before start-up holds one block, a copy of block 2 with a new name; opened
// read-only, it must be applied in memory only, so the session shows the new name while the
// medium's bytes and the journal file stay as they were.
TEST(DriveConsentTest, AnUnfinishedChangeOnADriveOpenedReadOnlyIsReplayedInMemoryAndSaidSo) {
  DriveFixture d;
  const StateFolder state(d.f.dir.File("state"));
  const std::string device = d.machine.DevicePath("sdb");
  const std::vector<uint8_t> medium = d.machine.Medium("sdb");
  // The unfinished change renames the volume: a new MDB in block 2.
  JournalBlock mdb{.address = 2};
  std::copy_n(medium.begin() + 2 * 512, 512, mdb.bytes.begin());
  const std::string name = "Replayed";
  // In the HFS master directory block, the volume name is a length byte at offset 36 followed by
  // its characters.
  mdb.bytes[36] = static_cast<uint8_t>(name.size());
  std::copy(name.begin(), name.end(), mdb.bytes.begin() + 37);
  // StateFolderFromEnvironment reads XDG_STATE_HOME, so the StateFolder above must already exist
  // for the journal to land in the test's folder.
  const std::unique_ptr<JournalFile> journal =
      JournalFile::ForDevice(device, StateFolderFromEnvironment());
  // EncodeJournal receives the medium's block count, its byte size divided by 512, and the single
  // changed block.
  ASSERT_EQ(journal->Store(EncodeJournal(medium.size() / 512, std::span(&mdb, 1))), kStatusOk);

  ASSERT_TRUE(d.f.Start({}));
  d.f.shell.AnswerNextQuestion(MessageAnswer::kNo);
  d.f.client.DoubleClickMac(0);
  ASSERT_EQ(d.f.client.MacDepth(), 1u);
  const std::vector<std::string> messages = d.f.shell.Messages();
  // The first message is the write question answered No; the second reports the replay.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1], "message Status/exclamation/ok: replayed an unfinished change to '" +
                             device + "' in memory; open the image for writing to settle it");
  EXPECT_EQ(d.f.session.VolumeName(), name);
  EXPECT_EQ(d.machine.Medium("sdb"), medium);
  EXPECT_TRUE(std::filesystem::exists(journal->Path()));
}

}  // namespace
}  // namespace tessaport::testing
