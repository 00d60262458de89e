// In-memory drives for the disk-layer tests: they record every call the device layer makes.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "disk/drive.h"
#include "disk/unit_table.h"
#include "fixtures/memory_drive.h"
#include "fixtures/unit_table_test.h"

namespace tessaport::testing {

struct BiosCall {
  int function;
  uint16_t head, cylinder, sector, count;
  bool operator==(const BiosCall&) const = default;
};

// A BIOS-style drive that accepts every call (or fails the first `failures` ones).
class FakeBiosDrive : public Drive {
 public:
  explicit FakeBiosDrive(uint16_t kind, uint16_t sectorsPerTrack = 18) : kind_(kind), spt_(sectorsPerTrack) {}

  DriveInfo Probe() const override {
    return {kind_, "fake", 80, 2, spt_, 80u * 2 * spt_, 512, false};
  }
  Status BiosDiskCall(int function, uint16_t head, uint16_t cylinder, uint16_t sector,
                      uint16_t count, uint8_t*) override {
    calls.push_back({function, head, cylinder, sector, count});
    return failures-- > 0 ? Status{0x80} : kStatusOk;
  }

  std::vector<BiosCall> calls;
  int failures = 0;

 private:
  uint16_t kind_, spt_;
};

}  // namespace tessaport::testing
