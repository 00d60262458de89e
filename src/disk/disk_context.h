// Everything the disk layer keeps from one operation to the next, owned in one place: the
// unit table, the image files attached to its units, and the Volume list of the last scan.
// Each user of the disk layer (the command line, the GUI, a test, a worker thread) makes
// its own and hands it to its devices by reference; nothing is shared behind its back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/image/image_attach.h"
#include "disk/volume_probe.h"
#include "disk/unit_table.h"

namespace tessaport {

// One volume found by the scan.
struct VolumeEntry {
  uint16_t unit = 0;
  uint32_t partitionStart = 0;   // 512-byte blocks from the start of the device
  uint32_t partitionBlocks = 0;  // its size in 512-byte blocks
  std::string name;             // Macintosh characters, ending in " <VOLUME>"
  FileSystemKind fileSystem = FileSystemKind::kUnknown;
};

struct DiskContext {
  DiskContext() = default;
  ~DiskContext() = default;
  DiskContext(const DiskContext&) = delete;
  DiskContext& operator=(const DiskContext&) = delete;

  UnitTable units;
  std::vector<AttachedImage> attachedImages;
  std::vector<VolumeEntry> volumes;
};

}  // namespace tessaport
