// HFS+ names: UTF-16 code units on the disk, decomposed (an accented letter is stored as
// its letter and a combining mark). This file orders them as the catalog does and turns
// them into the UTF-8 names that the volume interface carries, and back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaport::hfsplus {

// The character a name's character is compared as in the case-insensitive catalog order:
// letters of the cased scripts (Latin, Greek, Cyrillic, Armenian, Georgian, Roman numerals,
// full-width Latin) as their lower case; 0 for the characters that the order ignores
// (joiners, direction marks, the byte-order mark); NUL after every other character.
uint16_t FoldedCharacter(uint16_t c);

// The catalog order of two names: < 0, 0, > 0. `binary` compares code units (HX volumes
// that say so); otherwise case-insensitively, ignoring the ignorable characters.
int CompareNames(std::u16string_view a, std::u16string_view b, bool binary);

// Converts HFS+ names into the names the volume interface carries (UTF-8), and Mac Roman
// where a Macintosh name is needed, and back.
class NameConverter {
 public:
  // The character that stands for one that a name cannot show.
  static constexpr char kSubstitute = '?';

  NameConverter();

  // The UTF-8 form of an on-disk name: a letter and combining mark that Mac Roman has as
  // one letter are shown as that letter (so a name that Mac Roman can spell reads as it
  // always has), every other character as it is stored. ':' (which separates Macintosh
  // path components) and a lone half of a surrogate pair become kSubstitute. `exact` tells
  // whether nothing was substituted.
  std::string ToUtf8(std::u16string_view name, bool* exact = nullptr) const;
  // The on-disk form of a UTF-8 name: the accented letters of Mac Roman decomposed as HFS+
  // stores them, characters past U+FFFF as surrogate pairs. Empty for text that is not
  // valid UTF-8.
  std::optional<std::u16string> FromUtf8(std::string_view name) const;
  // The Mac Roman form of an on-disk name, with kSubstitute for what Mac Roman lacks.
  std::string ToMacRoman(std::u16string_view name, bool* exact = nullptr) const;

 private:
  // The character Mac Roman spells `c` with, or 0 when it has none.
  char16_t MacRomanCharacter(char16_t c, uint8_t* byte) const;

  std::array<char16_t, 256> unicode_{};  // Mac Roman byte -> code unit
  std::vector<std::pair<char16_t, uint8_t>> macRoman_;  // code unit -> byte, sorted
};

}  // namespace tessaport::hfsplus
