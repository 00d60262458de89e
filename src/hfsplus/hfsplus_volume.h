// A mounted HFS+ volume, read-only: the volume header, the extents overflow and catalog
// B-trees, and files read through their extents. Names are given in UTF-8 (see
// unicode_names.h); hard links are shown as the files they link to. Every change answers
// kReadOnly: this program only reads HFS+.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "disk/block_device.h"
#include "fs/read_only_volume.h"
#include "hfsplus/hfsplus_btree.h"
#include "hfsplus/hfsplus_fork.h"
#include "hfsplus/unicode_names.h"

namespace tessaport {

class HfsPlusVolume : public ReadOnlyMacVolume {
 public:
  // An item found in the catalog, with where its forks lie (a hard link's: those of the
  // file it links to).
  struct Item {
    CatalogEntry entry;
    uint32_t forkFileId = 0;  // the file whose extents overflow records hold the forks
    hfsplus::ForkPlace data;
    hfsplus::ForkPlace resource;
  };

  // `partitionBlocks`: the 512-byte blocks the partition holds (0: not known).
  HfsPlusVolume(BlockDevice& device, uint64_t partitionBlocks)
      : device_(device), partitionBlocks_(partitionBlocks) {}

  // kOk, kReadFailed, kNotHfs (neither an HFS+ volume header nor an HFS wrapper around
  // one), kDamaged (a header or B-tree that no volume can have, no root folder).
  MountResult Mount();
  // Whether the volume lies inside an HFS wrapper.
  bool Wrapped() const { return wrapped_; }
  bool Journaled() const { return journaled_; }

  VolumeInfo Info() const override;
  std::string VolumeName() const override { return name_; }
  MacNameEncoding NameEncoding() const override { return MacNameEncoding::kUtf8; }
  // The volume's name in Mac Roman, with '?' for what Mac Roman lacks.
  const std::string& MacRomanVolumeName() const { return macRomanName_; }
  uint64_t FreeBytes() const override { return uint64_t{freeBlocks_} * blockSize_; }
  uint64_t MissingBytes() const override { return missingBytes_; }
  void Unmount() override {}
  void ReleaseWithoutFlush() override {}

  FileResult ReadFolder(uint32_t folderId, std::vector<CatalogEntry>& entries) override;
  FileResult GetCatalogEntry(uint32_t parentId, std::string_view name,
                             CatalogEntry& entry) override;
  Result<std::unique_ptr<MacFileReader>> OpenFile(uint32_t parentId,
                                                  std::string_view name) override;


  // The fork's extents completed from the extents overflow file: nullopt when the records
  // are missing, loop, or place blocks outside the volume.
  std::optional<hfsplus::ForkPlace> CompleteFork(const hfsplus::ForkPlace& fork, uint32_t fileId,
                                                 uint8_t forkType);
  hfsplus::VolumeReader& Reader() { return *reader_; }

 private:
  // A catalog record found by its key, or why not.
  // `diskName`, when given, takes the name as the key spells it.
  FileResult FindRecord(uint32_t parentId, std::u16string_view name, std::vector<uint8_t>& record,
                        std::u16string* diskName = nullptr);
  // The items of a folder, in the catalog's order; with `found`, stops at the first item
  // whose shown name is `wanted` (in on-disk form).
  FileResult WalkFolder(uint32_t folderId, std::vector<Item>* items, std::u16string_view wanted,
                        Item* found);
  // The item a folder or file record describes (hard links followed).
  bool ItemOf(uint32_t parentId, std::u16string_view name, std::span<const uint8_t> record,
              Item& item);
  FileResult FindItem(uint32_t parentId, std::string_view name, Item& item);
  uint32_t PrivateFolderId();

  BlockDevice& device_;
  uint64_t partitionBlocks_;
  std::unique_ptr<hfsplus::VolumeReader> reader_;
  std::unique_ptr<hfsplus::BTree> extents_;
  std::unique_ptr<hfsplus::BTree> catalog_;
  hfsplus::NameConverter names_;
  bool binaryNames_ = false;
  bool wrapped_ = false;
  bool journaled_ = false;
  std::string name_;  // UTF-8
  std::string macRomanName_;
  uint32_t blockSize_ = 0;
  uint32_t totalBlocks_ = 0;
  uint32_t freeBlocks_ = 0;
  uint32_t files_ = 0;
  uint32_t folders_ = 0;
  uint32_t created_ = 0;
  uint32_t modified_ = 0;
  uint64_t missingBytes_ = 0;
  std::optional<uint32_t> privateFolder_;  // 0: none; looked up when first needed
};

}  // namespace tessaport
