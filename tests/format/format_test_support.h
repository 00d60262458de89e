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
#include "fixtures/memory_drive.h"
#include "fixtures/temp_dir.h"
#include "fixtures/unit_table_test.h"
#include "ui/image_error_text.h"

namespace tessaport::testing {

class FormatTest : public UnitTableTest {
 protected:
  // Attaches an image file and answers its unit.
  uint16_t Attach(const std::string& path) {
    const ImageAttachResult result = AttachImage(disks, path);
    EXPECT_TRUE(result.unit) << ImageErrorText(result.error);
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

}  // namespace tessaport::testing
