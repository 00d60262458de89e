// The order of catalog names: Macintosh systems compare names case-insensitively and
// diacritic-sensitively, rank by rank, and every volume they (or other HFS tools) wrote
// keeps its catalog keys in that order.
#pragma once

#include <cstdint>
#include <string_view>

namespace tessaport {

// The rank of a Mac Roman byte in the catalog name order; a small letter and its capital
// share one rank, an accented letter ranks apart from its plain form.
uint8_t MacNameRank(uint8_t byte);

// Compares two catalog names (Mac Roman bytes, no terminator): -1, 0 or +1. At the first
// position whose ranks differ the lower rank sorts first; a name that ends first sorts
// first; equal ranks throughout make the names equal ("Read Me" equals "read me").
int32_t CompareMacNames(std::string_view a, std::string_view b);

// Plain byte order with the same shape (partition types and other exact names).
int32_t CompareNames(std::string_view a, std::string_view b);

}  // namespace tessaport
