// The desktop program's writer: New Folder and the deletes of the Macintosh list on the
// session's mounted volume.
#pragma once

#include "hfs/mounted_volume.h"
#include "ui/mac_writer.h"

namespace tessaport {

class VolumeMacWriter : public MacWriter {
 public:
  explicit VolumeMacWriter(MountedVolume& volume) : volume_(volume) {}
  MacWriteStatus CreateMacFolder(uint32_t parentId, std::string_view name) override;
  MacWriteStatus DeleteMacFile(uint32_t parentId, std::string_view name) override;
  MacWriteStatus DeleteMacFolder(uint32_t parentId, std::string_view name) override;

 private:
  // The partial path of `name` in folder `parentId`, made current.
  std::string InFolder(uint32_t parentId, std::string_view name);

  MountedVolume& volume_;
};

}  // namespace tessaport
