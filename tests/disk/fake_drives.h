// In-memory drives for the disk-layer tests: they record every call the device layer makes.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "disk/drive.h"
#include "disk/image/image_attach.h"
#include "disk/unit_table.h"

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

struct SectorCall {
  bool write;
  uint32_t sector, count;
  bool operator==(const SectorCall&) const = default;
};

// A logical-sector drive over memory, with sectors of any size.
class FakeSectorDrive : public Drive {
 public:
  FakeSectorDrive(uint16_t sectorSize, uint32_t sectors)
      : sectorSize_(sectorSize), data(size_t{sectorSize} * sectors) {
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i / 512 * 7 + i);
  }

  DriveInfo Probe() const override {
    return {kKindAspiDisk, "fake", 1, 1, 65535,
            static_cast<uint32_t>(data.size() / sectorSize_), sectorSize_, true};
  }
  Status ReadSectors(uint32_t sector, uint32_t count, uint8_t* buffer) override {
    calls.push_back({false, sector, count});
    if ((uint64_t{sector} + count) * sectorSize_ > data.size()) return kBiosSectorNotFound;
    std::memcpy(buffer, data.data() + size_t{sector} * sectorSize_, size_t{count} * sectorSize_);
    return kStatusOk;
  }
  Status WriteSectors(uint32_t sector, uint32_t count, const uint8_t* buffer) override {
    calls.push_back({true, sector, count});
    if ((uint64_t{sector} + count) * sectorSize_ > data.size()) return kBiosSectorNotFound;
    std::memcpy(data.data() + size_t{sector} * sectorSize_, buffer, size_t{count} * sectorSize_);
    return kStatusOk;
  }

  std::vector<SectorCall> calls;

 private:
  uint16_t sectorSize_;

 public:
  std::vector<uint8_t> data;
};

// Leaves the unit table empty before and after each test.
class UnitTableTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    DetachAllImages();
    UnitTable::Instance().Clear();
  }
};

}  // namespace tessaport::testing
