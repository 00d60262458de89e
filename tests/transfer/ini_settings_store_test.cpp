// Settings in the INI file shared with the GUI: where it lives, how values are read, and
// that writing keeps everything else in the file and never leaves it half written.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fixtures/pc_tree.h"
#include "fixtures/temp_dir.h"
#include "transfer/ini_settings_store.h"
#include "transfer/preferences.h"

namespace tessaport::testing {
namespace {

// Reads the whole file into one string, so tests can compare the exact bytes written, including
// blank lines and comments.
std::string ReadText(const std::string& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Replaces the file's contents with text. The folder must already exist, because ofstream creates
// no folders.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream file(path);
  file << text;
}

// Sets (or, with nullptr, removes) an environment variable for one scope.
class ScopedEnvironment {
 public:
  // The current value is saved before it is changed, so the destructor can restore it exactly. A
  // variable that was absent at the start is unset again.
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  // name_ keeps the caller's pointer, not a copy, so the name must outlive the object. Every use
  // in this file passes a string literal.
  ~ScopedEnvironment() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// XDG_CONFIG_HOME is used only when it is set to an absolute path. When it is unset or relative,
// the path falls back to HOME/.config. Either way, Ovelmarch/Tessaport.conf is appended.
TEST(IniSettingsStore, TheFileLivesInTheXdgConfigurationFolder) {
  const struct {
    const char* configHome;
    const char* home;
    const char* expected;
  } cases[] = {
      {"/x/config", "/home/ann", "/x/config/Ovelmarch/Tessaport.conf"},
      {nullptr, "/home/ann", "/home/ann/.config/Ovelmarch/Tessaport.conf"},
      {"relative", "/home/ann", "/home/ann/.config/Ovelmarch/Tessaport.conf"},
  };
  for (const auto& c : cases) {
    // Both variables are set for each case and restored at the end of each iteration, so no case
    // sees the previous case's values.
    ScopedEnvironment configHome("XDG_CONFIG_HOME", c.configHome);
    ScopedEnvironment home("HOME", c.home);
    EXPECT_EQ(IniSettingsStore::DefaultPath(), c.expected);
  }
}

// The test never creates config/Ovelmarch, so saving must create the missing folders. Loading
// before any file exists must give the default Preferences.
TEST(IniSettingsStore, ANewFileHoldsTheGroupAndItsValues) {
  TempDir dir;
  const std::string path = dir.File("config/Ovelmarch/Tessaport.conf");
  IniSettingsStore store(path);
  EXPECT_EQ(LoadPreferences(store), Preferences{});  // no file: the defaults
  const Preferences changed{true, false, true, false, Translation::kManual, 3};
  ASSERT_EQ(SavePreferences(changed, store), TransferStatus::kOk);
  // Booleans are written as 1 or 0, and each of the seven keys gets its own key=value line under
  // [2.0], in the order shown.
  EXPECT_EQ(ReadText(path),
            "[2.0]\nConfirmFormats=1\nConfirmDeletes=0\nAutoFileNaming=1\n"
            "OverwriteDupFiles=0\nTranslation=3\nTranslationType=3\nPcTextLineEnds=0\n");
  // A fresh store reads the same file, so the round trip depends only on the file's contents.
  EXPECT_EQ(LoadPreferences(IniSettingsStore(path)), changed);
}

TEST(IniSettingsStore, ReadsValuesAsTheGuiWritesThemAndKeepsTheRestOnWriting) {
  TempDir dir;
  const std::string path = dir.File("Tessaport.conf");
  // The file is written in the GUI's style: spaces around '=', "true", and a quoted number. Other
  // groups, comments and unknown keys must all survive a write unchanged.
  WriteText(path,
            "[General]\n"
            "AttachedImages=/img/a.dsk, /img/b.hda\n"
            "\n"
            "[2.0]\n"
            "ConfirmDeletes = 0\n"
            "AutoFileNaming=true\n"
            "; kept as it is\n"
            "Translation=\"3\"\n"
            "Other=keep\n"
            "Negative=-1\n"
            "Huge=4294967296\n"
            "Empty=\n"
            "\n"
            "[3.0]\n"
            "ConfirmFormats=0\n");
  IniSettingsStore store(path);
  EXPECT_EQ(store.ReadValue("ConfirmDeletes"), 0u);
  EXPECT_EQ(store.ReadValue("AutoFileNaming"), 1u);
  EXPECT_EQ(store.ReadValue("Translation"), 3u);
  // None of these reads as a number. ConfirmFormats exists only in [3.0], Other is text, -1 is
  // negative, 4294967296 needs more than 32 bits, Empty has no value, and AttachedImages belongs
  // to [General]. Each gives nullopt, never a default.
  for (const char* unreadable : {"ConfirmFormats", "Other", "Negative", "Huge", "Empty",
                                 "AttachedImages"}) {
    EXPECT_EQ(store.ReadValue(unreadable), std::nullopt) << unreadable;
  }

  const SettingsValue values[] = {{"ConfirmFormats", 1}, {"ConfirmDeletes", 1}};
  ASSERT_EQ(store.WriteValues(values), TransferStatus::kOk);
  // The existing ConfirmDeletes line is rewritten in place and its spacing normalized. The missing
  // ConfirmFormats key is appended at the end of the [2.0] group, before the blank line that ends
  // it. Every other line stays byte for byte, including the [3.0] key of the same name.
  EXPECT_EQ(ReadText(path),
            "[General]\n"
            "AttachedImages=/img/a.dsk, /img/b.hda\n"
            "\n"
            "[2.0]\n"
            "ConfirmDeletes=1\n"
            "AutoFileNaming=true\n"
            "; kept as it is\n"
            "Translation=\"3\"\n"
            "Other=keep\n"
            "Negative=-1\n"
            "Huge=4294967296\n"
            "Empty=\n"
            "ConfirmFormats=1\n"
            "\n"
            "[3.0]\n"
            "ConfirmFormats=0\n");
}

// The write goes through the symbolic link to its target, and the link stays a link; it is not
// replaced by a plain file.
TEST(IniSettingsStore, ALinkedFileIsWrittenWhereTheLinkPoints) {
  TempDir dir;
  const std::string target = dir.File("dotfiles/Tessaport.conf");
  std::filesystem::create_directory(dir.File("dotfiles"));
  WriteText(target, "[2.0]\nConfirmFormats=1\n");
  std::filesystem::create_symlink(target, dir.File("Tessaport.conf"));
  const SettingsValue values[] = {{"ConfirmFormats", 0}};
  ASSERT_EQ(IniSettingsStore(dir.File("Tessaport.conf")).WriteValues(values),
            TransferStatus::kOk);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("Tessaport.conf")));
  EXPECT_EQ(ReadText(target), "[2.0]\nConfirmFormats=0\n");
}

// The first failure case is a parent "folder" that is really a regular file, which makes the write
// report kTargetWriteError.
TEST(IniSettingsStore, AFailedWriteLeavesTheOldFileWhole) {
  TempDir dir;
  const std::string blocked = dir.File("not-a-folder");
  WriteText(blocked, "a file where the folder should be");
  const SettingsValue values[] = {{"ConfirmFormats", 0}};
  EXPECT_EQ(IniSettingsStore(blocked + "/Tessaport.conf").WriteValues(values),
            TransferStatus::kTargetWriteError);

  const std::string folder = dir.File("readonly");
  std::filesystem::create_directory(folder);
  const std::string path = folder + "/Tessaport.conf";
  WriteText(path, "[2.0]\nConfirmFormats=1\n");
  // Mode 0555 takes write permission away from the folder, so no new entry can be created in it,
  // while the file itself keeps its own permissions.
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  RunWithFilePermissions(dir.Path(), [&] {
    IniSettingsStore store(path);
    EXPECT_EQ(store.WriteValues(values), TransferStatus::kTargetWriteError);
    // After the failed write, the same store still reads the old value.
    EXPECT_EQ(store.ReadValue("ConfirmFormats"), 1u);
  });
  EXPECT_EQ(ReadText(path), "[2.0]\nConfirmFormats=1\n");
  // The old file's bytes are unchanged, and the folder's only entry is that file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()),
            1);  // no temporary file left behind
}

}  // namespace
}  // namespace tessaport::testing
