#include "transfer/volume_copy_target.h"

#include <algorithm>

namespace tessaport {

VolumeCopyTarget::~VolumeCopyTarget() {
  if (IsOpenMacFile(file_)) static_cast<void>(volume_.CloseMacFile(file_));
  static_cast<void>(Settle());
  // The volume is marked cleanly unmounted once, when the copy is over: each settled group
  // is whole in the journal already, and a mark after every group cost a commit each.
  static_cast<void>(volume_.FlushVolume());
}

void VolumeCopyTarget::BeginChange() {
  if (!pending_) pending_.emplace(volume_);
}

FileResult VolumeCopyTarget::Settle() {
  if (!pending_) return FileResult::kOk;
  const TreeResult committed = pending_->Commit();
  pending_.reset();
  if (committed != TreeResult::kDone) return FileResultOf(committed);
  return FileResult::kOk;
}

std::string VolumeCopyTarget::InFolder(uint32_t parentId, std::string_view name) {
  volume_.SetCurrentFolderId(parentId);
  return ":" + std::string(name);
}

MacItemLookup VolumeCopyTarget::Lookup(uint32_t parentId, std::string_view name) {
  CatalogEntry entry;
  switch (volume_.GetCatalogEntry(parentId, name, entry)) {
    case FileResult::kOk:
      return {FileResult::kOk, entry.IsFolder() ? MacItemKind::kFolder : MacItemKind::kFile,
              entry.id, entry.name,
              entry.IsFile() && locks_ == FileLocks::kHonour &&
                  (entry.fileFlags & catalog::kFileLockedFlag) != 0};
    case FileResult::kNotFound:
      return {};
    default:
      return {FileResult::kDamaged, MacItemKind::kNone, 0, {}};
  }
}

FileResult VolumeCopyTarget::CreateFolder(uint32_t parentId, std::string_view name,
                                          uint32_t& folderId) {
  BeginChange();
  const FileResult created = volume_.CreateMacFolder(InFolder(parentId, name));
  if (created != FileResult::kOk) return created;
  const MacItemLookup found = Lookup(parentId, name);
  if (found.kind != MacItemKind::kFolder) return FileResult::kFailed;
  folderId = found.id;
  return FileResult::kOk;
}

FileResult VolumeCopyTarget::CreateFile(uint32_t parentId, std::string_view name,
                                        const MacFileFacts& facts) {
  BeginChange();
  const FileResult opened =
      volume_.OpenMacFile(InFolder(parentId, name), kOpenCreate | kOpenWrite, file_);
  if (opened != FileResult::kOk) return opened;
  std::array<char, 4> type{};
  std::array<char, 4> creator{};
  std::copy(facts.type.begin(), facts.type.end(), type.begin());
  std::copy(facts.creator.begin(), facts.creator.end(), creator.begin());
  SetFileTypeCreator(file_, type, creator);
  SetFinderFlags(file_, facts.finderFlags);
  return FileResult::kOk;
}

bool VolumeCopyTarget::ForkSink::Write(const uint8_t* data, size_t count) {
  MountedVolume& volume = target_.volume_;
  while (count > 0) {
    const auto piece = static_cast<uint32_t>(std::min<size_t>(count, kPieceSize));
    const int64_t written = resource_ ? volume.WriteResourceFork(target_.file_, data, piece)
                                      : volume.WriteDataFork(target_.file_, data, piece);
    if (written != piece) return false;
    data += piece;
    count -= piece;
  }
  return true;
}

FileResult VolumeCopyTarget::CloseFile() { return volume_.CloseMacFile(file_); }

FileResult VolumeCopyTarget::DeleteFile(uint32_t parentId, std::string_view name) {
  BeginChange();
  return volume_.DeleteMacFile(InFolder(parentId, name), locks_);
}

FileResult VolumeCopyTarget::RenameItem(uint32_t parentId, std::string_view from,
                                        std::string_view to) {
  BeginChange();
  const std::string oldPath = InFolder(parentId, from);
  return volume_.RenameMacItem(oldPath, ":" + std::string(to), locks_);
}

}  // namespace tessaport
