// PC names: their order, their mapping to and from Macintosh names, numbered names.
#include <gtest/gtest.h>

#include <string>

#include "pcfs/pc_name.h"

namespace tessaport::testing {
namespace {

TEST(PcName, OrderIgnoresCaseAndPlacesAccentsBesideTheirLetter) {
  const struct {
    const char* before;
    const char* after;
  } cases[] = {
      {"apple", "Banana"},
      {"a", "B"},
      {"B", "c"},
      {"Doc", "Doc1"},
      {"E-cT", "euB"},
      {"Read Me", "read me"},             // equal but for case: ordered by their bytes
      {"resume", "r\u00e9sum\u00e9"},     // é ranks apart from e ...
      {"r\u00e9sum\u00e9", "rf"},         // ... right after it
      {"ezra", "\u00e9t\u00e9"},          // ... as its own letter, not as a second thought
      {"zebra", "\u65e5\u672c"},          // characters Mac Roman lacks sort last
      {"\u65e5", "\u672c"},               // among them by code point
      {"a\u65e5", "a\xff"},               // a byte that is no UTF-8 sorts by its value
  };
  for (const auto& c : cases) {
    EXPECT_LT(ComparePcNames(c.before, c.after), 0) << c.before << " < " << c.after;
    EXPECT_GT(ComparePcNames(c.after, c.before), 0) << c.after << " > " << c.before;
  }
  EXPECT_EQ(ComparePcNames("same", "same"), 0);
  EXPECT_EQ(ComparePcNames("", ""), 0);
}

TEST(PcName, MacintoshNamesMapToPcNamesThatStayInTheirFolder) {
  const struct {
    const char* mac;  // Mac Roman
    const char* pc;
  } cases[] = {
      {"Letter", "Letter"},
      {"1/2 Done", "1:2 Done"},
      {"r\x8Esum\x8E", "r\u00e9sum\u00e9"},
      {"../../etc", "..:..:etc"},
      {"..", "__"},
      {".", "_"},
      {"", "_"},
      {"...", "..."},
  };
  for (const auto& c : cases) EXPECT_EQ(PcNameFromMacName(c.mac), c.pc) << c.mac;
  EXPECT_EQ(PcNameFromMacName(std::string("a\0b", 3)), "a_b");
}

TEST(PcName, PcNamesMapToMacintoshNamesWhereMacRomanHoldsThem) {
  EXPECT_EQ(MacNameFromPcName("1:2 Done"), "1/2 Done");
  EXPECT_EQ(MacNameFromPcName("r\u00e9sum\u00e9"), "r\x8Esum\x8E");
  EXPECT_EQ(MacNameFromPcName("\u65e5\u672c"), std::nullopt);
  EXPECT_EQ(MacNameFromPcName("bad\xC3"), std::nullopt);
  // The two mappings undo each other.
  for (const char* pc : {"a:b", "x:y:z", "caf\u00e9 \u20ac"}) {
    EXPECT_EQ(PcNameFromMacName(MacNameFromPcName(pc).value_or("")), pc);
  }
}

TEST(PcName, NumberedPathsKeepTheExtension) {
  const struct {
    const char* path;
    uint32_t counter;
    const char* numbered;
  } cases[] = {
      {"/mac/REPORT.BIN", 0, "/mac/REPORT (0).BIN"},
      {"/mac/A.BIN", 1, "/mac/A (1).BIN"},
      {"/mac/A", 7, "/mac/A (7)"},
      {"A.BIN", 0, "A (0).BIN"},
      {"/pc/archive.tar.gz", 2, "/pc/archive.tar (2).gz"},
      {"/v1.2/file", 0, "/v1.2/file (0)"},   // a dot in a folder's name is no extension
      {"/pc/.profile", 3, "/pc/.profile (3)"},  // nor is the dot of a hidden name
      {"/pc/name.", 0, "/pc/name (0)."},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberedPcPath(c.path, c.counter), c.numbered) << c.path;
}

}  // namespace
}  // namespace tessaport::testing
