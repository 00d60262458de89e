// A volume of a file system this program only reads (MFS, HFS+): what every change
// answers, in one place. The file system gives the reading half of MacVolume.
#pragma once

#include <memory>
#include <string_view>

#include "fs/mac_volume.h"

namespace tessaport {

class ReadOnlyMacVolume : public MacVolume {
 public:
  bool ReadOnly() const override { return true; }
  ReplayOutcome JournalReplay() const override { return ReplayOutcome::kNothing; }
  WriteReadiness PrepareForChanges() override { return WriteReadiness::kReadOnlyFileSystem; }
  FileResult Flush() override { return FileResult::kOk; }

  std::unique_ptr<ChangeGroup> BeginChanges() override { return std::make_unique<NoChanges>(); }
  Result<std::unique_ptr<MacFileWriter>> CreateFile(uint32_t, std::string_view,
                                                    const FileFacts&) override {
    return FileResult::kReadOnly;
  }
  Result<uint32_t> CreateFolder(uint32_t, std::string_view) override { return FileResult::kReadOnly; }
  FileResult DeleteFile(uint32_t, std::string_view, FileLocks) override { return FileResult::kReadOnly; }
  FileResult DeleteFolder(uint32_t, std::string_view) override { return FileResult::kReadOnly; }
  FileResult MoveItem(uint32_t, std::string_view, uint32_t, std::string_view, FileLocks) override {
    return FileResult::kReadOnly;
  }
  FileResult SetFileFacts(uint32_t, std::string_view, const FileFacts&, FileLocks) override {
    return FileResult::kReadOnly;
  }
  FileResult RenameVolume(std::string_view) override { return FileResult::kReadOnly; }

 private:
  // A group with nothing to commit.
  class NoChanges : public ChangeGroup {
   public:
    FileResult Commit() override { return FileResult::kOk; }
  };
};

}  // namespace tessaport
