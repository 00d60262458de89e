/*
 * Carries the copy engine's target operations onto a mounted Macintosh volume, with each item
 * named by its parent folder ID and its name. Every call that changes the volume first goes
 * through BeginChange, which opens a change group only if none is open. Settle commits that group
 * and drops it, so all changes between two Settle calls are committed together. CreateFile keeps
 * the one writable file in file_, and the two ForkSink members write into whichever file is held
 * there, one for the data fork and one for the resource fork, until CloseFile closes it.
 */
#include "transfer/volume_copy_target.h"

#include <algorithm>

namespace tessaport {

// Releases any writer that CloseFile never closed, without calling its Close, and then commits the
// pending group. The results of Settle and Flush are discarded because a destructor cannot return
// them.
VolumeCopyTarget::~VolumeCopyTarget() {
  file_.reset();
  static_cast<void>(Settle());
  // The volume is marked cleanly unmounted once, when the copy is over: each settled group
  // is whole in the journal already, and a mark after every group cost a commit each.
  static_cast<void>(volume_.Flush());
}

void VolumeCopyTarget::BeginChange() {
  // An open group is reused, so many changes share one group. A new group opens only after Settle
  // has reset pending_.
  if (!pending_) pending_ = volume_.BeginChanges();
}

FileResult VolumeCopyTarget::Settle() {
  if (!pending_) return FileResult::kOk;
  // The group is released whether or not the commit succeeded. A failed Settle therefore never
  // commits the same group twice, and the next change opens a fresh one.
  const FileResult committed = pending_->Commit();
  pending_.reset();
  if (committed != FileResult::kOk) return committed;
  return FileResult::kOk;
}

MacItemLookup VolumeCopyTarget::Lookup(uint32_t parentId, std::string_view name) {
  CatalogEntry entry;
  // A found entry becomes its kind, ID, name and locked flag. Not found gives a
  // default-constructed lookup. Any other result, such as a read error, is reported as kDamaged
  // rather than passed on.
  switch (volume_.GetCatalogEntry(parentId, name, entry)) {
    case FileResult::kOk:
      // Only files are reported as locked, and only while locks are honoured. With kIgnore, a
      // locked file is reported as unlocked.
      return {FileResult::kOk, entry.IsFolder() ? MacItemKind::kFolder : MacItemKind::kFile,
              entry.id, entry.name,
              entry.IsFile() && locks_ == FileLocks::kHonour &&
                  (entry.fileFlags & kLockedFileFlag) != 0};
    case FileResult::kNotFound:
      return {};
    default:
      return {FileResult::kDamaged, MacItemKind::kNone, 0, {}};
  }
}

FileResult VolumeCopyTarget::CreateFolder(uint32_t parentId, std::string_view name,
                                          uint32_t& folderId) {
  // Opening or joining the group before the change puts the new folder into the next Settle's
  // commit.
  BeginChange();
  const Result<uint32_t> created = volume_.CreateFolder(parentId, name);
  if (!created.Ok()) return created.Failure();
  // folderId is written only on success; after a failure the caller's variable keeps its old
  // value.
  folderId = created.Value();
  return FileResult::kOk;
}

FileResult VolumeCopyTarget::CreateFile(uint32_t parentId, std::string_view name,
                                        const MacFileFacts& facts) {
  BeginChange();
  // Any earlier writer is dropped without Close before the new file is made, so at most one file
  // is open at a time.
  file_.reset();
  FileFacts given;
  // Type and creator are always set. emplace creates both arrays, and the facts' bytes are copied
  // into them.
  given.type.emplace();
  given.creator.emplace();
  std::copy(facts.type.begin(), facts.type.end(), given.type->begin());
  std::copy(facts.creator.begin(), facts.creator.end(), given.creator->begin());
  given.finderFlags = facts.finderFlags;
  // Dates a translation carried; a new file otherwise has the dates of its creation.
  if (facts.created != 0) given.created = facts.created;
  if (facts.modified != 0) given.modified = facts.modified;
  Result<std::unique_ptr<MacFileWriter>> created = volume_.CreateFile(parentId, name, given);
  if (!created.Ok()) return created.Failure();
  // The writer is kept only when creation succeeded. Otherwise file_ stays empty, and fork writes
  // return false.
  file_ = std::move(created.Value());
  return FileResult::kOk;
}

// The sink looks up the target's current writer on each call, so a sink fetched once keeps
// following each newly created file. With no file open, the write fails at once.
bool VolumeCopyTarget::ForkSink::Write(const uint8_t* data, size_t count) {
  MacFileWriter* file = target_.file_.get();
  if (file == nullptr) return false;
  const MacFork fork = resource_ ? MacFork::kResource : MacFork::kData;
  while (count > 0) {
    // Each Write call gets at most kPieceSize bytes, so a size_t count always narrows safely to
    // uint32_t. A count of 2.5 pieces goes out as two full pieces and then half of one.
    const auto piece = static_cast<uint32_t>(std::min<size_t>(count, kPieceSize));
    // A failed piece stops the loop. Pieces written before it stay written.
    if (file->Write(fork, data, piece) != FileResult::kOk) return false;
    data += piece;
    count -= piece;
  }
  return true;
}

FileResult VolumeCopyTarget::CloseFile() {
  // Calling CloseFile with no open file is an error, not a no-op.
  if (!file_) return FileResult::kFailed;
  const FileResult closed = file_->Close();
  // The writer is dropped even when Close fails, so later fork writes cannot reach a file whose
  // close failed.
  file_.reset();
  return closed;
}

FileResult VolumeCopyTarget::DeleteFile(uint32_t parentId, std::string_view name) {
  BeginChange();
  return volume_.DeleteFile(parentId, name, locks_);
}

FileResult VolumeCopyTarget::RenameItem(uint32_t parentId, std::string_view from,
                                        std::string_view to) {
  BeginChange();
  // A rename is a move within one folder: parentId is both the source and the destination.
  return volume_.MoveItem(parentId, from, parentId, to, locks_);
}

}  // namespace tessaport
