// HFS+ names: UTF-16 code units on the disk, decomposed (an accented letter is stored as
// its letter and a combining mark). This file orders them as the catalog does and turns
// them into the Macintosh names (Mac Roman) that the volume interface carries, and back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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

// Converts between HFS+ names and Mac Roman names.
class MacRomanNames {
 public:
  // The character that stands for one that Mac Roman lacks.
  static constexpr char kSubstitute = '?';

  MacRomanNames();

  // The Mac Roman form of an on-disk name: combining marks joined to their letters where
  // Mac Roman has the joined letter; a character with no Mac Roman form, and ':' (which
  // separates Macintosh path components), become kSubstitute. `exact` tells whether
  // nothing was substituted.
  std::string ToMacRoman(std::u16string_view name, bool* exact = nullptr) const;
  // The on-disk form of a Mac Roman name: accented letters decomposed as HFS+ stores them.
  std::u16string FromMacRoman(std::string_view name) const;

 private:
  std::array<char16_t, 256> unicode_{};  // Mac Roman byte -> code unit
  std::vector<std::pair<char16_t, uint8_t>> macRoman_;  // code unit -> byte, sorted
};

}  // namespace tessaport::hfsplus
