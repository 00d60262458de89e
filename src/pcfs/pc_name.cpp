/*
 * Converts names between PC form (UTF-8) and Mac form, and orders PC names. ComparePcNames walks
 * both names one UTF-8 character at a time. A character Mac Roman can hold compares by its
 * MacNameRank; every other character comes after those and compares by its bytes. Names that tie
 * in this order are ordered by CompareNames over the whole name.
 */
#include "pcfs/pc_name.h"

#include <algorithm>

#include "hfs/mac_name_order.h"
#include "hfs/mac_name_text.h"
#include "hfs/mac_roman.h"

namespace tessaport {

namespace {

// The length of the UTF-8 character at `at`: 1 for ASCII and for a byte that does not
// start a complete sequence.
size_t CharLength(std::string_view text, size_t at) {
  const auto lead = static_cast<uint8_t>(text[at]);
  // The lead byte gives the length: 110xxxxx gives 2, 1110xxxx gives 3, 11110xxx gives 4. Example:
  // 0xC3 followed by 0xA9 has length 2; 0xC3 followed by 'A' falls back to 1.
  const size_t length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                        : (lead & 0xF8) == 0xF0 ? 4 : 1;
  if (at + length > text.size()) return 1;
  for (size_t i = 1; i < length; ++i) {
    if ((static_cast<uint8_t>(text[at + i]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

// One character's place in the order: its catalog rank when Mac Roman holds it, else after
// every rank, ordered by its bytes (UTF-8 bytes sort as code points do).
struct CharKey {
  int32_t rank;  // -1: no Mac Roman form
  std::string_view bytes;
};

CharKey KeyOf(std::string_view character) {
  if (character.size() == 1 && static_cast<uint8_t>(character[0]) < 0x80) {
    return {MacNameRank(static_cast<uint8_t>(character[0])), character};
  }
  const std::optional<std::string> mac = Utf8ToMacRoman(character);
  // A multi-byte character that becomes a single Mac Roman byte, such as é, is ranked like that
  // byte.
  if (mac && mac->size() == 1) return {MacNameRank(static_cast<uint8_t>((*mac)[0])), character};
  return {-1, character};
}

int32_t CompareKeys(const CharKey& a, const CharKey& b) {
  if (a.rank >= 0 && b.rank >= 0) return a.rank < b.rank ? -1 : a.rank > b.rank ? 1 : 0;
  if (a.rank >= 0) return -1;
  if (b.rank >= 0) return 1;
  return CompareNames(a.bytes, b.bytes);
}

}  // namespace

bool IsHiddenPcName(std::string_view name) { return !name.empty() && name[0] == '.'; }

int32_t ComparePcNames(std::string_view a, std::string_view b) {
  size_t atA = 0;
  size_t atB = 0;
  while (atA < a.size() && atB < b.size()) {
    const size_t lengthA = CharLength(a, atA);
    const size_t lengthB = CharLength(b, atB);
    const int32_t order =
        CompareKeys(KeyOf(a.substr(atA, lengthA)), KeyOf(b.substr(atB, lengthB)));
    if (order != 0) return order;
    atA += lengthA;
    atB += lengthB;
  }
  // When one name runs out first and all characters so far tie, the shorter name sorts first.
  if (atA < a.size()) return 1;
  if (atB < b.size()) return -1;
  // Names that tie character by character still get a fixed order from their whole bytes.
  return CompareNames(a, b);
}

std::string PcNameFromMacName(std::string_view macName, MacNameEncoding encoding) {
  std::string name = NameAsUtf8(encoding, macName);
  for (char& c : name) {
    // '/' cannot appear in a POSIX name, so it becomes ':', which MacNameFromPcName turns back. A
    // NUL byte would end the name in system calls, so it becomes '_'.
    if (c == '/') c = ':';
    if (c == '\0') c = '_';
  }
  // Names the system reserves are replaced by underscores of the same length: "" becomes "_", "."
  // becomes "_" and ".." becomes "__".
  if (name.empty() || name == "." || name == "..") name.assign(std::max<size_t>(name.size(), 1), '_');
  return name;
}

std::optional<std::string> MacNameFromPcName(std::string_view pcName) {
  std::optional<std::string> name = Utf8ToMacRoman(pcName);
  if (name) std::replace(name->begin(), name->end(), ':', '/');
  return name;
}

std::string NumberedPcPath(std::string_view path, uint32_t counter) {
  const size_t slash = path.rfind('/');
  const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  const size_t dot = path.rfind('.');
  const std::string number = " (" + std::to_string(counter) + ")";
  // A dot at the start of the name, or only in a folder part, marks no extension, so the number is
  // appended. Example: "a/.profile" gives "a/.profile (2)", while "a/b.txt" gives "a/b (2).txt".
  if (dot == std::string_view::npos || dot <= nameStart) return std::string(path) + number;
  return std::string(path.substr(0, dot)) + number + std::string(path.substr(dot));
}

std::string JoinPcPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  // When either part is empty the two are joined without a slash.
  if (name.empty() || path.empty()) return path + std::string(name);
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

}  // namespace tessaport
