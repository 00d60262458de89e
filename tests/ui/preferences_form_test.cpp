/*
 * Checks two parts of the preferences dialog's logic: FreeSpaceText, which is expected to group
 * the digits of a byte count by a separator and a group size, and PreferencesForm, whose fields
 * mirror the dialog's controls. Each form test builds a form from a Preferences value (loaded from
 * an empty store, set by hand, or default-constructed). It then changes the form through its
 * setters or plain fields and compares the enabled flags or what Accept returns. In the overwrite
 * test the order of calls matters, because the form is expected to remember the stored overwrite
 * value while auto naming is switched off and on.
 */
#include <gtest/gtest.h>

#include "transfer/memory_settings_store.h"
#include "ui/free_space_text.h"
#include "ui/preferences_form.h"

namespace tessaport {
namespace {

// Each case pairs a byte count and a grouping (separator, digits per group) with the whole
// expected text. An empty separator and a group size of 0 are both expected to leave the digits
// ungrouped: 1234567 with {",", 0} stays "1234567".
TEST(FreeSpaceTextTest, GroupsDigitsAsTheLocaleSays) {
  struct Case {
    uint64_t bytes;
    NumberGrouping grouping;
    const char* text;
  };
  const Case cases[] = {
      {1234567, {",", 3}, "1,234,567 bytes free"},
      {0, {",", 3}, "0 bytes free"},
      {999, {",", 3}, "999 bytes free"},
      {1000, {",", 3}, "1,000 bytes free"},
      {123456, {",", 3}, "123,456 bytes free"},
      {1234567, {".", 3}, "1.234.567 bytes free"},
      {1234567, {"\u202f", 3}, "1\u202f234\u202f567 bytes free"},
      {1234567, {"", 3}, "1234567 bytes free"},
      {1234567, {",", 0}, "1234567 bytes free"},
      // Beyond 32 bits: large volumes and PC disks are counted in full.
      {5000000000ull, {",", 3}, "5,000,000,000 bytes free"},
  };
  for (const Case& c : cases) EXPECT_EQ(FreeSpaceText(c.bytes, c.grouping), c.text);
}

// An empty store holds no keys, so every field here is expected to come from the defaults.
TEST(PreferencesFormTest, WithoutStoredSettingsTheDefaultsShowAndOkStoresOverwriteOff) {
  const MemorySettingsStore empty;
  const PreferencesForm form(LoadPreferences(empty));
  EXPECT_TRUE(form.confirmDeletes);
  EXPECT_TRUE(form.confirmFormats);
  EXPECT_FALSE(form.autoFileNaming);
  // Overwrite is on in the defaults but shown unchecked and disabled without auto naming.
  EXPECT_FALSE(form.overwriteDuplicates);
  EXPECT_FALSE(form.overwriteEnabled);
  EXPECT_EQ(form.translation, Translation::kAutoDetect);
  EXPECT_FALSE(form.fileTypesEnabled);
  EXPECT_EQ(form.fileType, 0);

  // Accept is expected to store the overwrite box as shown (off), not the default's on.
  const Preferences accepted = form.Accept();
  EXPECT_FALSE(accepted.overwriteDupFiles);
  EXPECT_TRUE(accepted.confirmDeletes);
  EXPECT_EQ(accepted.translation, Translation::kAutoDetect);
}

TEST(PreferencesFormTest, AutomaticNamingGovernsOverwrite) {
  Preferences stored;
  stored.autoFileNaming = true;
  stored.overwriteDupFiles = true;
  PreferencesForm form(stored);
  EXPECT_TRUE(form.overwriteEnabled);
  EXPECT_TRUE(form.overwriteDuplicates);

  // Unchecking auto naming is expected to clear the overwrite box and disable it.
  form.SetAutoFileNaming(false);
  EXPECT_FALSE(form.overwriteEnabled);
  EXPECT_FALSE(form.overwriteDuplicates);
  // Checked again: overwrite comes back at the stored value, not the one shown.
  form.SetAutoFileNaming(true);
  EXPECT_TRUE(form.overwriteEnabled);
  EXPECT_TRUE(form.overwriteDuplicates);

  // A second form whose stored value is false: toggling auto naming off and on must leave
  // overwrite off. This shows the restored value comes from the stored Preferences and is not a
  // fixed true.
  stored.overwriteDupFiles = false;
  PreferencesForm off(stored);
  off.SetAutoFileNaming(false);
  off.SetAutoFileNaming(true);
  EXPECT_FALSE(off.overwriteDuplicates);
}

// All cases run on one form, so each one also checks the move away from the previous translation,
// such as leaving Manual for MacBinary.
TEST(PreferencesFormTest, OnlyManualEnablesTheFileTypes) {
  PreferencesForm form{Preferences{}};
  const struct {
    Translation translation;
    bool enabled;
  } cases[] = {{Translation::kManual, true},
               {Translation::kMacBinary, false},
               {Translation::kManual, true},
               {Translation::kBinHex, false},
               {Translation::kAutoDetect, false}};
  for (const auto& c : cases) {
    form.ChooseTranslation(c.translation);
    // The enum is streamed as an int so that a failing case names its translation.
    EXPECT_EQ(form.fileTypesEnabled, c.enabled) << static_cast<int>(c.translation);
  }
}

TEST(PreferencesFormTest, OkStoresEveryControl) {
  PreferencesForm form{Preferences{}};
  form.confirmDeletes = false;
  form.confirmFormats = false;
  form.SetAutoFileNaming(true);
  // This is set after SetAutoFileNaming(true), which would otherwise restore the stored value over
  // it.
  form.overwriteDuplicates = false;
  form.ChooseTranslation(Translation::kManual);
  form.fileType = 3;
  Preferences expected;
  expected.confirmDeletes = false;
  expected.confirmFormats = false;
  expected.autoFileNaming = true;
  expected.overwriteDupFiles = false;
  expected.translation = Translation::kManual;
  expected.translationType = 3;
  EXPECT_EQ(form.Accept(), expected);

  // A fileType of -1 is expected to become translationType 0.
  form.fileType = -1;  // nothing chosen in the list
  EXPECT_EQ(form.Accept().translationType, 0u);
}

}  // namespace
}  // namespace tessaport
