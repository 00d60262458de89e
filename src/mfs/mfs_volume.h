// A mounted MFS volume, read-only: its Master Directory Block, allocation block map and
// flat file directory are read once at the mount and checked; every file lies in the root
// folder. Each fork is a chain of allocation blocks through the map. Every change answers
// kReadOnly: this program only reads MFS.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "disk/volume_device.h"
#include "fs/read_only_volume.h"

namespace tessaport {

class MfsVolume : public ReadOnlyMacVolume {
 public:
  // A file of the directory: its entry and where each fork's chain starts.
  struct File {
    CatalogEntry entry;
    uint16_t dataStart = 0;
    uint16_t resourceStart = 0;
  };

  explicit MfsVolume(VolumeDevice& device) : device_(device) {}

  // kOk, kReadFailed, kNotHfs (no MFS MDB), kDamaged (an MDB, map or directory that no
  // volume can have).
  MountResult Mount();

  VolumeInfo Info() const override;
  std::string VolumeName() const override { return name_; }
  uint64_t FreeBytes() const override { return uint64_t{freeBlocks_} * allocBlockSize_; }
  uint64_t MissingBytes() const override { return missingBytes_; }
  void Unmount() override { files_.clear(); }
  void ReleaseWithoutFlush() override { files_.clear(); }

  FileResult ReadFolder(uint32_t folderId, std::vector<CatalogEntry>& entries) override;
  FileResult GetCatalogEntry(uint32_t parentId, std::string_view name,
                             CatalogEntry& entry) override;
  Result<std::unique_ptr<MacFileReader>> OpenFile(uint32_t parentId,
                                                  std::string_view name) override;


  // The allocation blocks of the fork that starts at `first`, `length` bytes long, in
  // order; nothing when the map does not hold them (a loop, a free or out-of-range block,
  // a chain shorter than the length).
  std::optional<std::vector<uint16_t>> Chain(uint16_t first, uint32_t length) const;
  // Reads allocation block `block` (2 and up) whole into `buffer`.
  bool ReadAllocBlock(uint16_t block, uint8_t* buffer);
  uint32_t AllocBlockSize() const { return allocBlockSize_; }

 private:
  const File* Find(uint32_t parentId, std::string_view name) const;
  bool ReadDirectory(uint16_t first, uint16_t blocks);

  VolumeDevice& device_;
  std::string name_;
  uint32_t created_ = 0;
  uint32_t modified_ = 0;
  uint32_t allocBlockSize_ = 0;
  uint16_t allocBlocks_ = 0;
  uint16_t firstBlock_ = 0;  // the 512-byte block where allocation block 2 starts
  uint16_t freeBlocks_ = 0;
  uint64_t missingBytes_ = 0;
  std::vector<uint16_t> map_;  // the map's entry of allocation block n at n - 2
  std::vector<File> files_;    // in name order
};

}  // namespace tessaport
