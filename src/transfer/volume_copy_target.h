// Copy to Macintosh's way to a mounted volume: the engine's file and folder operations,
// items named by their folder's ID and their name. The changes between two Settle calls
// are one transaction: the catalog and the bitmap reach the disk once for all of them.
#pragma once

#include <memory>

#include "fs/mac_volume.h"
#include "transfer/mac_copy_target.h"

namespace tessaport {

class VolumeCopyTarget : public MacCopyTarget {
 public:
  explicit VolumeCopyTarget(MacVolume& volume) : volume_(volume) {}
  ~VolumeCopyTarget() override;
  VolumeCopyTarget(const VolumeCopyTarget&) = delete;
  VolumeCopyTarget& operator=(const VolumeCopyTarget&) = delete;

  // Locked files are not replaced unless told (kIgnore: the command line's --force).
  void SetFileLocks(FileLocks locks) { locks_ = locks; }

  MacItemLookup Lookup(uint32_t parentId, std::string_view name) override;
  FileResult CreateFolder(uint32_t parentId, std::string_view name, uint32_t& folderId) override;
  FileResult CreateFile(uint32_t parentId, std::string_view name, const MacFileFacts& facts) override;
  ByteSink& DataFork() override { return data_; }
  ByteSink& ResourceFork() override { return resource_; }
  FileResult CloseFile() override;
  FileResult DeleteFile(uint32_t parentId, std::string_view name) override;
  FileResult RenameItem(uint32_t parentId, std::string_view from, std::string_view to) override;
  FileResult Settle() override;

 private:
  class ForkSink : public ByteSink {
   public:
    ForkSink(VolumeCopyTarget& target, bool resource) : target_(target), resource_(resource) {}
    [[nodiscard]] bool Write(const uint8_t* data, size_t count) override;

   private:
    VolumeCopyTarget& target_;
    bool resource_;
  };

  // Opens the transaction that holds the changes until the next Settle.
  void BeginChange();

  MacVolume& volume_;
  std::unique_ptr<ChangeGroup> pending_;
  std::unique_ptr<MacFileWriter> file_;
  FileLocks locks_ = FileLocks::kHonour;
  ForkSink data_{*this, false};
  ForkSink resource_{*this, true};
};

}  // namespace tessaport
