// What the formatting tests share: a clean unit table around each test, reading blocks back
// from image files, and an in-memory disk whose writes can be made to fail.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "disk/drive.h"
#include "disk/image/image_attach.h"
#include "disk/unit_table.h"
#include "fixtures/temp_dir.h"

namespace tessaport::testing {

class FormatTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    DetachAllImages();
    UnitTable::Instance().Clear();
  }

  // Attaches an image file and answers its unit.
  static uint16_t Attach(const std::string& path) {
    const AttachResult result = AttachImage(path);
    EXPECT_TRUE(result.unit) << result.error;
    return result.unit.value_or(0);
  }

  TempDir dir;
};

// `count` 512-byte blocks of a file from block `first`.
inline std::vector<uint8_t> ReadImageBlocks(const std::string& path, uint64_t first,
                                            size_t count = 1) {
  std::vector<uint8_t> bytes(count * 512);
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(first * 512));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  EXPECT_TRUE(in) << "cannot read block " << first << " of " << path;
  return bytes;
}

inline bool AllZero(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (data[i] != 0) return false;
  }
  return true;
}

// A disk of 512-byte logical blocks in memory (kind 253) that fails every write after the
// first `writesAllowed`.
class MemoryDiskDrive : public Drive {
 public:
  MemoryDiskDrive(uint32_t blocks, uint8_t fill) : bytes(size_t{blocks} * 512, fill) {}

  DriveInfo Probe() const override {
    DriveInfo info;
    info.kind = 253;
    info.name = "memory disk";
    info.cylinders = 1;
    info.heads = 1;
    info.sectorsPerTrack = 65535;
    info.totalSectors = static_cast<uint32_t>(bytes.size() / 512);
    info.bytesPerSector = 512;
    info.fixedMedium = true;
    return info;
  }
  Status ReadSectors(uint32_t sector, uint32_t count, uint8_t* buffer) override {
    if ((uint64_t{sector} + count) * 512 > bytes.size()) return 0x04;
    std::memcpy(buffer, bytes.data() + size_t{sector} * 512, size_t{count} * 512);
    return 0;
  }
  Status WriteSectors(uint32_t sector, uint32_t count, const uint8_t* buffer) override {
    if ((uint64_t{sector} + count) * 512 > bytes.size()) return 0x04;
    if (writes++ >= writesAllowed) return 0x03;
    std::memcpy(bytes.data() + size_t{sector} * 512, buffer, size_t{count} * 512);
    return 0;
  }
  const uint8_t* Block(uint32_t n) const { return bytes.data() + size_t{n} * 512; }

  std::vector<uint8_t> bytes;
  int writes = 0;
  int writesAllowed = 1 << 30;
};

}  // namespace tessaport::testing
