// The translator registry's choices: a named setting is its translator, Auto-Detect follows
// the type tables row by row, and on the way in AppleSingle and AppleDouble files are
// recognised by their magic numbers before the extension is looked at.
#include <gtest/gtest.h>

#include <set>

#include "fixtures/temp_dir.h"
#include "transfer/apple_double_files.h"
#include "transfer/translator_registry.h"
#include "transfer_test_support.h"

namespace tessaport::testing {
namespace {

// AllTranslators must list translators in Id order from 0 with no gaps, each with a distinct Key,
// and TranslatorFor must return that same object for its Id; only container translators are also
// checked to round-trip through their setting.
TEST(TranslatorRegistry, EveryTranslatorHasItsOwnIdAndKey) {
  // A repeated key makes insert return false in .second, and the key is streamed into the failure
  // message.
  std::set<std::string_view> keys;
  size_t index = 0;
  for (const Translator* translator : AllTranslators()) {
    // The post-increment makes the first translator need Id 0, the second Id 1, and so on.
    EXPECT_EQ(static_cast<size_t>(translator->Id()), index++);
    EXPECT_TRUE(keys.insert(translator->Key()).second) << translator->Key();
    EXPECT_EQ(&TranslatorFor(translator->Id()), translator);
    if (translator->IsContainer()) {
      EXPECT_EQ(TranslatorOfSetting(SettingOfTranslator(*translator)), translator);
    }
  }
  // Every TranslationType from 0 up to kTranslationTypeCount - 1 must have a translator whose Name
  // equals TranslationName for that type.
  for (uint32_t type = 0; type < kTranslationTypeCount; ++type) {
    EXPECT_EQ(TranslatorForType(static_cast<TranslationType>(type)).Name(),
              TranslationName(static_cast<TranslationType>(type)));
  }
}

// Under Auto-Detect the row decides: the kResourceFork type passed in is ignored for every row of
// kMacTypeTable.
TEST(TranslatorRegistry, AutoDetectToThePcFollowsTheMacintoshTypeTable) {
  for (const MacTypeRow& row : kMacTypeTable) {
    const Translator& chosen = ChooseToPc(Translation::kAutoDetect, TranslationType::kResourceFork, row);
    EXPECT_EQ(&chosen, &TranslatorForType(row.translation)) << row.type;
    // The flag decides whether the row's extension is added: with true it is the row's own
    // extension, with false it is empty.
    EXPECT_EQ(chosen.PcExtension(row, true), row.extension) << row.type;
    EXPECT_EQ(chosen.PcExtension(row, false), "") << row.type;  // Manual adds none
  }
  // Row 0 of the table serves as the row for the remaining checks of this test.
  const MacTypeRow& text = kMacTypeTable[0];
  // Manual ignores the row and uses the type passed in, so kMacPaintPcx picks the kMacPaintPcx
  // translator.
  EXPECT_EQ(ChooseToPc(Translation::kManual, TranslationType::kMacPaintPcx, text).Id(),
            TranslatorId::kMacPaintPcx);
  // Each named setting picks its own translator whatever type is passed, and each has a fixed
  // extension even with the flag false; AppleDouble's is empty.
  const struct {
    Translation setting;
    TranslatorId id;
    std::string_view extension;
  } named[] = {{Translation::kMacBinary, TranslatorId::kMacBinary, "BIN"},
               {Translation::kBinHex, TranslatorId::kBinHex, "HQX"},
               {Translation::kAppleSingle, TranslatorId::kAppleSingle, "as"},
               {Translation::kAppleDouble, TranslatorId::kAppleDouble, ""}};
  for (const auto& c : named) {
    const Translator& chosen = ChooseToPc(c.setting, TranslationType::kDataFork, text);
    EXPECT_EQ(chosen.Id(), c.id);
    EXPECT_EQ(chosen.PcExtension(text, false), c.extension);
  }
}

// Files are written to disk because ChooseToMac reads the file itself and looks for a companion
// header next to it, not only at the name.
TEST(TranslatorRegistry, AutoDetectToTheMacintoshLooksAtMagicNumbersThenTheExtension) {
  TempDir dir;
  MacFileFacts facts;
  facts.name = "X";
  // Both forks are empty, so each encoded file holds only its header and entries.
  const std::vector<uint8_t> none;
  // The lambda fails the test if encoding fails, but it still returns whatever bytes were written.
  const auto encoded = [&](AppleSingleKind kind) {
    MemorySource data(none);
    MemorySource resource(none);
    std::vector<uint8_t> out;
    MemorySink sink(out);
    EXPECT_EQ(EncodeAppleSingle(kind, facts, data, resource, sink), TransferStatus::kOk);
    return out;
  };
  // single.txt carries the AppleSingle magic under a .txt name, so its content must win over the
  // extension.
  WriteFileBytes(dir.File("single.txt"), encoded(AppleSingleKind::kAppleSingle));
  WriteFileBytes(dir.File("._pair.txt"), encoded(AppleSingleKind::kAppleDouble));
  // pair.txt holds plain data but has the ._pair.txt header beside it, which makes it an
  // AppleDouble file; alone.txt has no such companion and falls through to its extension row.
  WriteFileBytes(dir.File("pair.txt"), Bytes("data"));
  WriteFileBytes(dir.File("alone.txt"), Bytes("data"));
  const struct {
    std::string name;
    TranslatorId id;
  } cases[] = {{"single.txt", TranslatorId::kAppleSingle},
               {"._pair.txt", TranslatorId::kAppleDouble},
               {"pair.txt", TranslatorId::kAppleDouble},
               {"alone.txt", TranslatorId::kAsciiText}};
  for (const auto& c : cases) {
    const std::string path = dir.File(c.name);
    PcFileSource file(path);
    // The index from FindPcExtension goes straight into kPcExtensionTable, so every name here must
    // have a row.
    const PcExtensionRow& row = kPcExtensionTable[FindPcExtension(c.name)];
    EXPECT_EQ(ChooseToMac(Translation::kAutoDetect, TranslationType::kDataFork, row, file, path).Id(),
              c.id)
        << c.name;
    // Manual takes its type whatever the file holds.
    EXPECT_EQ(ChooseToMac(Translation::kManual, TranslationType::kResourceFork, row, file, path).Id(),
              TranslatorId::kResourceFork);
  }
  // Both header layouts, a "._" prefix and a ".AppleDouble" subfolder, map back to the data file
  // in the same folder; a plain name has no data path.
  EXPECT_EQ(AppleDoubleDataPath(dir.File("._pair.txt")), dir.File("pair.txt"));
  EXPECT_EQ(AppleDoubleDataPath(dir.File(".AppleDouble/pair.txt")), dir.File("pair.txt"));
  EXPECT_EQ(AppleDoubleDataPath(dir.File("pair.txt")), std::nullopt);
  // The folder layout puts the header under the same name inside a ".AppleDouble" subfolder.
  EXPECT_EQ(AppleDoubleHeaderPath(dir.File("pair.txt"), AppleDoubleLayout::kFolder),
            dir.File(".AppleDouble/pair.txt"));
}

}  // namespace
}  // namespace tessaport::testing
