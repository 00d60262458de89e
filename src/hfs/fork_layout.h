// Where each fork's fields lie: the data and resource variants of the fork operations are
// one implementation applied to one of these two descriptors.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hfs/catalog_layout.h"
#include "hfs/mac_file.h"

namespace tessaport {

struct ForkLayout {
  // Offsets in the catalog file record (subtract kRecordImageOffset for the MacFile image).
  size_t logicalLength;
  size_t physicalLength;
  size_t startBlock;
  size_t extentRecord;
  uint8_t forkType;            // key of its Extents overflow records
  ForkState MacFile::*state;   // its buffer, position and map

  ForkState& State(MacFile& file) const { return file.*state; }
  uint8_t* ImageField(MacFile& file, size_t recordOffset) const {
    return file.record.data() + recordOffset - kRecordImageOffset;
  }
  const uint8_t* ImageField(const MacFile& file, size_t recordOffset) const {
    return file.record.data() + recordOffset - kRecordImageOffset;
  }
};

inline constexpr ForkLayout kDataForkLayout = {
    catalog::kDataLogicalLength, catalog::kDataPhysicalLength, catalog::kDataStartBlock,
    catalog::kDataExtents,       extents::kDataFork,           &MacFile::data};

inline constexpr ForkLayout kResourceForkLayout = {
    catalog::kRsrcLogicalLength, catalog::kRsrcPhysicalLength, catalog::kRsrcStartBlock,
    catalog::kRsrcExtents,       extents::kResourceFork,       &MacFile::resource};

}  // namespace tessaport
