// What the command line and the user interface show of a mounted volume.
#pragma once

#include <cstdint>
#include <string>

#include "disk/volume_probe.h"

namespace tessaport {

struct VolumeInfo {
  std::string name;  // in the volume's name encoding
  uint32_t allocBlockSize = 0;
  uint32_t allocBlocks = 0;
  uint64_t freeBytes = 0;
  uint32_t files = 0;
  uint32_t folders = 0;
  uint32_t created = 0;
  uint32_t modified = 0;
  bool readOnly = false;
  FileSystemKind fileSystem = FileSystemKind::kUnknown;
};

}  // namespace tessaport
