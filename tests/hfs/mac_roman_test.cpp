// Macintosh names in Mac Roman and UTF-8 text: every byte goes both ways, and text that is
// not valid UTF-8 or holds a character Mac Roman lacks has no Macintosh form.
#include <gtest/gtest.h>

#include <string>

#include "hfs/mac_roman.h"

namespace tessaport::testing {
namespace {

TEST(MacRoman, EveryByteGoesToUtf8AndBack) {
  std::string all;
  for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
  EXPECT_EQ(Utf8ToMacRoman(MacRomanToUtf8(all)), all);

  const struct {
    const char* mac;
    const char* utf8;
  } cases[] = {
      {"r\x8Esum\x8E", "r\u00e9sum\u00e9"},
      {"\x80\x8A", "\u00c4\u00e4"},
      {"\xCA", "\u00a0"},      // non-breaking space
      {"\xDB", "\u20ac"},      // euro sign
      {"\xF0", "\uf8ff"},      // Apple logo
      {"\xDE\xDF", "\ufb01\ufb02"},
      {"a/b:c", "a/b:c"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MacRomanToUtf8(c.mac), c.utf8) << c.utf8;
    EXPECT_EQ(Utf8ToMacRoman(c.utf8), c.mac) << c.utf8;
  }
}

TEST(MacRoman, TextWithoutAMacintoshFormIsRefused) {
  const char* const refused[] = {
      "\u65e5\u672c",          // characters Mac Roman lacks
      "\U0001F600",
      "\xC3",                  // a sequence cut short
      "a\x80" "b",             // a continuation byte alone
      "\xFF",
      "\xED\xA0\x80",          // a UTF-16 surrogate
      // Overlong forms: they would smuggle a colon (the path separator), a slash or a NUL
      // into a name.
      "\xC0\xBA", "\xE0\x80\xBA", "\xF0\x80\x80\xBA", "\xC0\xAF", "\xC0\x80", "\xC1\xBF",
      "\xE0\x83\x84",          // U+00C4 (Ä) in three bytes
  };
  for (const char* text : refused) {
    EXPECT_FALSE(Utf8ToMacRoman(text)) << ::testing::PrintToString(std::string(text));
  }
}

}  // namespace
}  // namespace tessaport::testing
