/*
 * Implements HFS+ name handling: a case-folding comparison that follows the catalog's key order,
 * and a converter between the decomposed UTF-16 names on disk and UTF-8 or Mac Roman. The
 * converter's constructor builds a table from each Mac Roman byte to its code unit and a sorted
 * reverse list, which MacRomanCharacter searches. ToUtf8 first rejoins letter-and-mark pairs found
 * in the decomposition table, then writes each character through Mac Roman, a surrogate pair,
 * kSubstitute or as it is. FromUtf8 runs the other way and decomposes; ToMacRoman goes through
 * ToUtf8 and then maps each character to a byte.
 */
#include "hfsplus/unicode_names.h"

#include <algorithm>

#include "hfs/mac_roman.h"
#include "hfs/utf8_text.h"

namespace tessaport::hfsplus {

namespace {

// Precomposed letters and the letter and combining mark HFS+ stores in their place: the
// accented letters of Mac Roman (the only ones a Mac Roman name can hold).
struct Decomposition {
  char16_t composed;
  char16_t letter;
  char16_t mark;
};

constexpr char16_t kGrave = 0x0300, kAcute = 0x0301, kCircumflex = 0x0302, kTilde = 0x0303,
                   kDiaeresis = 0x0308, kRing = 0x030A, kCedilla = 0x0327;

// Both lookups below scan this table linearly; each composed character and each letter-and-mark
// pair appears once, so the first match is the only one.
constexpr Decomposition kDecompositions[] = {
    {0x00C0, 'A', kGrave},  {0x00C1, 'A', kAcute},      {0x00C2, 'A', kCircumflex},
    {0x00C3, 'A', kTilde},  {0x00C4, 'A', kDiaeresis},  {0x00C5, 'A', kRing},
    {0x00C7, 'C', kCedilla}, {0x00C8, 'E', kGrave},     {0x00C9, 'E', kAcute},
    {0x00CA, 'E', kCircumflex}, {0x00CB, 'E', kDiaeresis}, {0x00CC, 'I', kGrave},
    {0x00CD, 'I', kAcute},  {0x00CE, 'I', kCircumflex}, {0x00CF, 'I', kDiaeresis},
    {0x00D1, 'N', kTilde},  {0x00D2, 'O', kGrave},      {0x00D3, 'O', kAcute},
    {0x00D4, 'O', kCircumflex}, {0x00D5, 'O', kTilde},  {0x00D6, 'O', kDiaeresis},
    {0x00D9, 'U', kGrave},  {0x00DA, 'U', kAcute},      {0x00DB, 'U', kCircumflex},
    {0x00DC, 'U', kDiaeresis}, {0x00E0, 'a', kGrave},   {0x00E1, 'a', kAcute},
    {0x00E2, 'a', kCircumflex}, {0x00E3, 'a', kTilde},  {0x00E4, 'a', kDiaeresis},
    {0x00E5, 'a', kRing},   {0x00E7, 'c', kCedilla},    {0x00E8, 'e', kGrave},
    {0x00E9, 'e', kAcute},  {0x00EA, 'e', kCircumflex}, {0x00EB, 'e', kDiaeresis},
    {0x00EC, 'i', kGrave},  {0x00ED, 'i', kAcute},      {0x00EE, 'i', kCircumflex},
    {0x00EF, 'i', kDiaeresis}, {0x00F1, 'n', kTilde},   {0x00F2, 'o', kGrave},
    {0x00F3, 'o', kAcute},  {0x00F4, 'o', kCircumflex}, {0x00F5, 'o', kTilde},
    {0x00F6, 'o', kDiaeresis}, {0x00F9, 'u', kGrave},   {0x00FA, 'u', kAcute},
    {0x00FB, 'u', kCircumflex}, {0x00FC, 'u', kDiaeresis}, {0x00FF, 'y', kDiaeresis},
    {0x0178, 'Y', kDiaeresis},
};

// Null for characters with no entry, such as unaccented letters or accented letters outside Mac
// Roman.
const Decomposition* DecompositionOf(char16_t c) {
  for (const Decomposition& d : kDecompositions) {
    if (d.composed == c) return &d;
  }
  return nullptr;
}

// 0 when the pair is not in the table, which callers test for; for example ('e', kAcute) gives
// 0x00E9.
char16_t Composed(char16_t letter, char16_t mark) {
  for (const Decomposition& d : kDecompositions) {
    if (d.letter == letter && d.mark == mark) return d.composed;
  }
  return 0;
}

// Decodes one UTF-8 character (the output of MacRomanToUtf8: at most three bytes).
char16_t FirstCharacter(std::string_view utf8) {
  // The cast to unsigned keeps the comparisons with 0x80 and the masks right where char is signed.
  const auto b = [&](size_t i) { return static_cast<uint8_t>(utf8[i]); };
  if (utf8.empty()) return 0;
  if (b(0) < 0x80) return b(0);
  // A two-byte sequence: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
  if (utf8.size() >= 2 && (b(0) & 0xE0) == 0xC0) {
    return static_cast<char16_t>(((b(0) & 0x1F) << 6) | (b(1) & 0x3F));
  }
  // Any other lead byte is decoded as a three-byte sequence, keeping its low four bits.
  if (utf8.size() >= 3) {
    return static_cast<char16_t>(((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F));
  }
  // 0 for empty or truncated input.
  return 0;
}

}  // namespace

uint16_t FoldedCharacter(uint16_t c) {
  // NUL cannot fold to 0, which CompareNames treats as ignorable; 0xFFFF makes it sort after every
  // other character.
  if (c == 0) return 0xFFFF;
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? static_cast<uint16_t>(c + 0x20) : c;
  const auto in = [c](uint16_t first, uint16_t last) { return c >= first && c <= last; };
  const auto plus = [c](int delta) { return static_cast<uint16_t>(c + delta); };
  // The Latin-1 capitals except the multiplication sign: U+00C9 folds to U+00E9.
  if (in(0x00C0, 0x00DE) && c != 0x00D7) return plus(0x20);
  switch (c) {  // Latin Extended-A letters that do not decompose
    case 0x0110: case 0x0126: case 0x0132: case 0x013F: case 0x0141: case 0x014A:
    case 0x0152: case 0x0166:
      return plus(1);
    default:
      break;
  }
  if (in(0x0391, 0x03A9) && c != 0x03A2) return plus(0x20);  // Greek
  if (in(0x0410, 0x042F)) return plus(0x20);                 // Cyrillic
  // These capitals lie apart from their lower case: U+0401 folds to U+0451.
  if (in(0x0400, 0x040F)) return plus(0x50);
  if (in(0x0531, 0x0556)) return plus(0x30);  // Armenian
  if (in(0x10A0, 0x10C5)) return plus(0x30);  // Georgian
  // 0 makes CompareNames skip these characters, so "a" and "a" followed by U+200C compare equal.
  if (in(0x200C, 0x200F) || in(0x202A, 0x202E) || in(0x206A, 0x206F) || c == 0xFEFF) return 0;
  if (in(0x2160, 0x216F)) return plus(0x10);  // Roman numerals
  if (in(0xFF21, 0xFF3A)) return plus(0x20);  // full-width Latin
  return c;
}

int CompareNames(std::u16string_view a, std::u16string_view b, bool binary) {
  if (binary) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
      if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    // When one name is a prefix of the other, the shorter sorts first.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
  }
  size_t i = 0, j = 0;
  // Each pass skips characters that fold to 0 on both sides. A name that runs out leaves its
  // character at 0, below every folded character, so the shorter name sorts first.
  for (;;) {
    uint16_t c1 = 0, c2 = 0;
    while (c1 == 0 && i < a.size()) c1 = FoldedCharacter(a[i++]);
    while (c2 == 0 && j < b.size()) c2 = FoldedCharacter(b[j++]);
    if (c1 != c2) return c1 < c2 ? -1 : 1;
    // Equal and 0 means both names are exhausted.
    if (c1 == 0) return 0;
  }
}

NameConverter::NameConverter() {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    // Each byte is converted alone, and the code unit of its UTF-8 form is stored both ways.
    unicode_[byte] = FirstCharacter(MacRomanToUtf8(std::string_view(&c, 1)));
    macRoman_.emplace_back(unicode_[byte], static_cast<uint8_t>(byte));
  }
  // Characters that other Macintosh conversions gave some Mac Roman bytes.
  macRoman_.emplace_back(u'\u2126', static_cast<uint8_t>(0xBD));  // OHM SIGN for Omega
  macRoman_.emplace_back(u'\u00A4', static_cast<uint8_t>(0xDB));  // currency sign (before the euro)
  // Sorting enables lower_bound. Pairs order by code unit and then byte, so when two bytes share a
  // code unit the lower byte is found.
  std::sort(macRoman_.begin(), macRoman_.end());
}

char16_t NameConverter::MacRomanCharacter(char16_t c, uint8_t* byte) const {
  const auto found =
      std::lower_bound(macRoman_.begin(), macRoman_.end(), std::pair<char16_t, uint8_t>(c, 0));
  // ':' never maps, so it goes on to the substitute branch in ToUtf8.
  if (c == u':' || found == macRoman_.end() || found->first != c) return 0;
  if (byte != nullptr) *byte = found->second;
  return unicode_[found->second];
}

std::string NameConverter::ToUtf8(std::u16string_view name, bool* exact) const {
  std::string out;
  out.reserve(name.size());
  bool all = true;
  for (size_t i = 0; i < name.size(); ++i) {
    char16_t c = name[i];
    // 'e' followed by U+0301 becomes U+00E9, and the mark is skipped.
    if (i + 1 < name.size()) {
      const char16_t joined = Composed(c, name[i + 1]);
      if (joined != 0) {
        c = joined;
        ++i;
      }
    }
    if (const char16_t mac = MacRomanCharacter(c, nullptr); mac != 0) {
      AppendUtf8(out, mac);
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 &&
               name[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      AppendUtf8(out, 0x10000 + ((char32_t{c} - 0xD800) << 10) + (name[i + 1] - 0xDC00));
      ++i;
    } else if (c == u':' || (c >= 0xD800 && c <= 0xDFFF)) {
      out += kSubstitute;
      all = false;
    } else {
      // Other BMP characters, including combining marks that did not join, are written unchanged.
      AppendUtf8(out, c);
    }
  }
  if (exact != nullptr) *exact = all;
  return out;
}

std::optional<std::u16string> NameConverter::FromUtf8(std::string_view name) const {
  std::u16string out;
  out.reserve(name.size() + 4);
  for (size_t at = 0; at < name.size();) {
    const std::optional<char32_t> c = DecodeUtf8(name, at);
    // Invalid UTF-8 fails the whole name; DecodeUtf8 advances `at`.
    if (!c) return std::nullopt;
    // U+1F600 becomes D83D DE00.
    if (*c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((*c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((*c - 0x10000) & 0x3FF));
    } else if (const Decomposition* d = DecompositionOf(static_cast<char16_t>(*c))) {
      out += d->letter;
      out += d->mark;
    } else {
      out += static_cast<char16_t>(*c);
    }
  }
  return out;
}

std::string NameConverter::ToMacRoman(std::u16string_view name, bool* exact) const {
  bool all = true;
  // Starting from ToUtf8 joins letter-and-mark pairs first, and `all` already reflects its
  // substitutions.
  const std::string utf8 = ToUtf8(name, &all);
  std::string out;
  out.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    const std::optional<char32_t> c = DecodeUtf8(utf8, at);
    uint8_t byte = 0;
    if (!c) break;  // ToUtf8 writes only valid UTF-8
    // Characters past U+FFFF, and those with no Mac Roman byte, become kSubstitute.
    if (*c < 0x10000 && MacRomanCharacter(static_cast<char16_t>(*c), &byte) != 0) {
      out += static_cast<char>(byte);
    } else {
      out += kSubstitute;
      all = false;
    }
  }
  if (exact != nullptr) *exact = all;
  return out;
}

}  // namespace tessaport::hfsplus
