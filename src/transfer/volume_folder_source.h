// The children of a folder of a mounted volume, as the Macintosh selection walk reads them.
#pragma once

#include "fs/mac_volume.h"
#include "transfer/mac_folder_source.h"

namespace tessaport {

// The folder's folders and files in catalog order: kOk, kDamaged (with what was read before
// the damage) or kNotFound.
FileResult ListMacFolder(MacVolume& volume, uint32_t folderId,
                         std::vector<MacFolderEntry>& entries);

class VolumeFolderSource : public MacFolderSource {
 public:
  explicit VolumeFolderSource(MacVolume& volume) : volume_(volume) {}
  FileResult ListFolder(uint32_t folderId, std::vector<MacFolderEntry>& entries) override {
    return ListMacFolder(volume_, folderId, entries);
  }

 private:
  MacVolume& volume_;
};

}  // namespace tessaport
