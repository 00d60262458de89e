// The type and extension tables and their lookups.
#include <gtest/gtest.h>

#include "transfer/file_type_tables.h"
#include "transfer_test_support.h"

namespace tessaport::testing {
namespace {

TEST(FileTypeTables, FindMacType) {
  struct Case {
    std::string type;
    size_t row;
  };
  for (const Case& c : {Case{"TEXT", 0}, Case{"text", 30}, Case{"PNTG", 1}, Case{"XLS ", 7},
                        Case{"APPL", 17}, Case{"ttxt", 18}, Case{"ZIP ", 24}, Case{".WP5", 28},
                        Case{"TPIC", 29}, Case{"DATA", 30}, Case{"????", 30},
                        Case{std::string("XLS\0", 4), 30}}) {
    EXPECT_EQ(FindMacType(Code(c.type)), c.row) << c.type;
  }
  // These checks cover row contents. APPL pairs "DAT" with the resource fork translation, WDBN has
  // an empty extension, and PNTG pairs PCX with the MacPaint/PCX translation.
  const MacTypeRow& appl = kMacTypeTable[FindMacType(Code("APPL"))];
  EXPECT_EQ(appl.extension, "DAT");
  EXPECT_EQ(appl.translation, TranslationType::kResourceFork);
  EXPECT_EQ(kMacTypeTable[FindMacType(Code("WDBN"))].extension, "");
  EXPECT_EQ(kMacTypeTable[FindMacType(Code("PNTG"))].extension, "PCX");
  EXPECT_EQ(kMacTypeTable[FindMacType(Code("PNTG"))].translation, TranslationType::kMacPaintPcx);
}

// Only the last path component's extension counts. A dot in a folder name gives row 28, the
// no-match row, whether the separator is '/' or '\\'. So does a bare trailing dot. A whole name of
// ".txt" and extensions in any letter case still match.
TEST(FileTypeTables, FindPcExtensionLooksAtTheFileNameOnly) {
  struct Case {
    std::string path;
    size_t row;
  };
  for (const Case& c : {Case{"readme.txt", 0}, Case{"README.TXT", 0}, Case{"PICTURE.Pcx", 1},
                        Case{"noext", 28}, Case{"archive.tar", 28}, Case{"main.c", 12},
                        Case{"x.H", 15}, Case{"song.mid", 24}, Case{"doc.wpd", 26},
                        Case{"trailing.", 28}, Case{".txt", 0},
                        Case{"/home/me/v1.2/file", 28}, Case{"C:\\v1.txt\\file", 28},
                        Case{"/home/me/v1.2/notes.TXT", 0}}) {
    EXPECT_EQ(FindPcExtension(c.path), c.row) << c.path;
  }
  // The lookup also runs the other way: row 1 maps a PC extension back to MacPaint's creator and
  // type codes. The last row holds QURR with DATA.
  const PcExtensionRow& pcx = kPcExtensionTable[1];
  EXPECT_EQ(pcx.creator, "MPNT");
  EXPECT_EQ(pcx.type, "PNTG");
  EXPECT_EQ(kPcExtensionTable.back().creator, "QURR");
  EXPECT_EQ(kPcExtensionTable.back().type, "DATA");
}

// Every code in both tables must be exactly four bytes, and every extension at most three.
// TranslationName gives each named translation its label and an empty string for a value cast from
// the integer 5.
TEST(FileTypeTables, EveryCodeHasFourCharactersAndTranslationsHaveNames) {
  for (const MacTypeRow& row : kMacTypeTable) {
    EXPECT_EQ(row.type.size(), 4u) << row.description;
    EXPECT_LE(row.extension.size(), 3u) << row.description;
  }
  for (const PcExtensionRow& row : kPcExtensionTable) {
    EXPECT_EQ(row.type.size(), 4u) << row.description;
    EXPECT_EQ(row.creator.size(), 4u) << row.description;
  }
  EXPECT_EQ(TranslationName(TranslationType::kDataFork), "Data Fork");
  EXPECT_EQ(TranslationName(TranslationType::kResourceFork), "Resource Fork");
  EXPECT_EQ(TranslationName(TranslationType::kAsciiText), "ASCII Text");
  EXPECT_EQ(TranslationName(TranslationType::kMacPaintPcx), "MacPaint/PCX");
  EXPECT_EQ(TranslationName(TranslationType::kDataAndResourceForks), "Data and Resource Forks");
  EXPECT_EQ(TranslationName(static_cast<TranslationType>(5)), "");
}

}  // namespace
}  // namespace tessaport::testing
