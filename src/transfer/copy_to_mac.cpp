#include "transfer/copy_to_mac.h"

#include <optional>
#include <string>
#include <vector>

#include "hfs/mac_roman.h"
#include "pcfs/pc_name.h"
#include "pcfs/pc_walk.h"
#include "transfer/copy_log.h"
#include "transfer/copy_progress.h"
#include "transfer/file_type_tables.h"
#include "transfer/settle_schedule.h"
#include "transfer/translator_registry.h"

namespace tessaport {

namespace {

// The Macintosh name of a PC name: its Mac Roman form cut to 31 characters; nothing when
// it has no Mac Roman form.
std::optional<std::string> MacNameOf(std::string_view pcName) {
  std::optional<std::string> name = MacNameFromPcName(pcName);
  if (!name || name->empty()) return std::nullopt;
  if (name->size() > kMaxMacNameLength) name->resize(kMaxMacNameLength);
  return name;
}

// What was read of a PC file before anything is written.
struct PreparedFile {
  std::string macName;
  ToMacPlan plan;
};

class ToMacRun {
 public:
  ToMacRun(const CopyToMacRequest& request, MacCopyTarget& target, CopyReport& report,
           MacTargetsWritten* written)
      : request_(request),
        target_(target),
        report_(report),
        progress_(report),
        log_(report),
        written_(written ? *written : ownWritten_) {}

  CopyOutcome Run() {
    report_.Started(CopyDirection::kToMac);
    PcWalk walk(request_.sources, WalkOrder::kCopy);
    folders_.push_back({request_.destinationFolder, false});
    while (!progress_.Cancelled()) {
      const std::optional<WalkItem> item = walk.Next();
      if (!item) break;
      Handle(*item, walk);
      if (SettleDue(pendingItems_, pendingBytes_)) Settle();
    }
    Settle();
    CopyOutcome outcome = log_.Finish(progress_.Cancelled());
    report_.Finished();
    return outcome;
  }

 private:
  // A Macintosh folder of the walk: its ID (0 when it could not be made), and whether it
  // was made since the last Settle.
  struct MacFolder {
    uint32_t id;
    bool unsettled;
  };

  void Handle(const WalkItem& item, const PcWalk& walk) {
    log_.SetItem(walk.ItemPath(item));
    switch (item.kind) {
      case WalkItemKind::kFolder:
        folders_.push_back(folders_.back().id == 0 ? MacFolder{0, false} : MakeFolder(item.name));
        break;
      case WalkItemKind::kEndOfFolder:
        if (folders_.size() > 1) folders_.pop_back();
        break;
      case WalkItemKind::kFile:
        // The files of a folder that could not be made have nowhere to go; the folder's
        // failure was shown.
        if (folders_.back().id != 0) CopyFile(log_.Item(), item.name, folders_.back().id);
        break;
      case WalkItemKind::kUnreadableFolder:
        log_.FolderUnreadable(CopyError::kPcFolderUnreadable, item.name, item.failure);
        break;
      case WalkItemKind::kFolderLink:
        log_.Failed(CopyError::kFolderLink, item.name);
        break;
    }
  }

  // True (after a failure reported) when an earlier item of this copy was written to
  // `name` in the folder: this item would replace it.
  bool WrittenByThisCopy(uint32_t folderId, const std::string& name) {
    const WrittenTarget* earlier = written_.Find(folderId, name);
    if (earlier == nullptr) return false;
    log_.Failed(CopyError::kSameTarget, earlier->name, earlier->source);
    return true;
  }

  // The folder made (or found: copying into a folder that exists adds to it); ID 0 after a
  // failure reported.
  MacFolder MakeFolder(const std::string& pcName) {
    const std::optional<std::string> name = MacNameOf(pcName);
    if (!name) {
      log_.Failed(CopyError::kNoMacName, pcName);
      return {0, false};
    }
    report_.FolderStarted(CopyDirection::kToMac, pcName);
    MacCopyTarget& target = target_;
    const uint32_t parentId = folders_.back().id;
    if (WrittenByThisCopy(parentId, *name)) return {0, false};
    const MacItemLookup found = target.Lookup(parentId, *name);
    if (found.result == FileResult::kOk && found.kind == MacItemKind::kFolder) {
      return {found.id, false};
    }
    uint32_t folderId = 0;
    if (found.result != FileResult::kOk || found.kind != MacItemKind::kNone ||
        target.CreateFolder(parentId, *name, folderId) != FileResult::kOk) {
      log_.Failed(CopyError::kMacFolderNotCreated);
      return {0, false};
    }
    written_.Add(parentId, *name, {log_.Item(), MacRomanToUtf8(*name)});
    ++pendingItems_;
    return {folderId, true};
  }

  // Has the target write what it holds. When that fails, the files copied since the last
  // Settle are gone again: they count as failed, reported once, and the files still to come
  // for the folders that went with them are skipped.
  void Settle() {
    const bool failed = target_.Settle() != FileResult::kOk;
    if (failed) log_.LostSince(unsettledFiles_);
    for (MacFolder& folder : folders_) {
      if (failed && folder.unsettled) folder.id = 0;
      folder.unsettled = false;
    }
    pendingItems_ = 0;
    pendingBytes_ = 0;
    unsettledFiles_ = 0;
  }

  // Reads and checks what precedes the forks; false after a failure reported. The
  // Macintosh name is the PC name's unless the translation gives one.
  bool Prepare(PcFileIn& in, const Translator& translator, std::string& macName, ToMacPlan& plan) {
    const std::optional<std::string> name = MacNameOf(in.name);
    if (!name) {
      log_.Failed(CopyError::kNoMacName, in.name);
      return false;
    }
    const TransferStatus status = translator.Prepare(in, plan);
    if (status != TransferStatus::kOk) {
      log_.Refused(status, translator.Id());
      return false;
    }
    macName = plan.facts.name.empty() ? *name : plan.facts.name;
    return true;
  }

  // A name free in the folder for a file in transit; empty when the folder cannot be read.
  std::string FreeTemporaryName(uint32_t folderId) {
    for (uint32_t n = 1; n < 100000; ++n) {
      std::string name = "Tessaport part " + std::to_string(n);
      const MacItemLookup found = target_.Lookup(folderId, name);
      if (found.result != FileResult::kOk) return {};
      if (found.kind == MacItemKind::kNone) return name;
    }
    return {};
  }

  void CopyFile(const std::string& pcPath, const std::string& pcName, uint32_t folderId) {
    const CopyTranslation& translation = request_.translation;
    const PcExtensionRow& row = kPcExtensionTable[FindPcExtension(pcName)];
    const bool autoDetect = translation.setting == Translation::kAutoDetect;
    if (autoDetect) log_.Detected(row.translation);
    PcFileSource source(pcPath);
    if (source.NotAFile()) {
      log_.Skipped(CopyError::kNotFileOrFolder);
      return;
    }
    if (!source.IsOpen()) {
      log_.Failed(CopyError::kPcFileNotOpened);
      return;
    }
    const Translator& translator =
        ChooseToMac(translation.setting, translation.manualType, row, source, pcPath);
    PcFileIn in{source, pcPath, pcName, row, autoDetect};
    PreparedFile file;
    if (!Prepare(in, translator, file.macName, file.plan)) return;
    if (WrittenByThisCopy(folderId, file.macName)) return;
    const uint32_t failuresBefore = log_.Failures();

    // A new name is written in place; a file that has the name is replaced only by a whole
    // new one, written under a temporary name.
    MacCopyTarget& target = target_;
    std::string writtenName = file.macName;
    std::string finalName = file.macName;
    const MacFileFacts& facts = file.plan.facts;
    FileResult created = target.CreateFile(folderId, writtenName, facts);
    const bool replacing = created == FileResult::kExists;
    if (replacing) {
      // What came before is written first, so that the new version can be written alone
      // (see Replace); after a failure there the cause was reported.
      Settle();
      if (log_.Failures() > failuresBefore) return;
      // The file replaced keeps its name as the volume has it (its case may differ).
      const MacItemLookup existing = target.Lookup(folderId, file.macName);
      if (existing.locked) {
        log_.Failed(CopyError::kFileLocked);
        return;
      }
      if (existing.kind == MacItemKind::kFile && !existing.name.empty()) finalName = existing.name;
      writtenName = FreeTemporaryName(folderId);
      created = writtenName.empty() ? FileResult::kFailed
                                    : target.CreateFile(folderId, writtenName, facts);
    }
    if (created != FileResult::kOk) {
      log_.Failed(CopyError::kMacFileNotCreated);
      return;
    }
    report_.FileStarted(
        {CopyDirection::kToMac, translator, translation.setting, row.description, pcName});
    progress_.Start(file.plan.pieces);
    ProgressSink data(target.DataFork(), progress_);
    ProgressSink resource(target.ResourceFork(), progress_);
    const TransferStatus status = translator.ToMac(in, file.plan, data, resource);
    const FileResult closed = target.CloseFile();
    if (status == TransferStatus::kOk && closed == FileResult::kOk &&
        (!replacing || Replace(folderId, writtenName, finalName))) {
      log_.Copied();
      ++unsettledFiles_;
      ++pendingItems_;
      pendingBytes_ += source.Size();
      written_.Add(folderId, finalName, {pcPath, MacRomanToUtf8(finalName)});
      // The replaced file's blocks come free for the next files once this is written.
      if (replacing) Settle();
      return;
    }
    static_cast<void>(target.DeleteFile(folderId, writtenName));
    if (progress_.Cancelled()) {
      log_.Cancelled();
      return;
    }
    log_.Failed(status == TransferStatus::kSourceReadError ? CopyError::kPcReadError
                                                           : CopyError::kMacWriteError);
    // The blocks of the file given up come free for the next files once this is written.
    Settle();
  }

  // Gives the finished file the name of the file it replaces. The new version is first
  // written whole under its temporary name; then the old one is moved aside, the new one
  // takes the name and the old one is deleted, all in the next commit. A crash at any
  // point leaves the old or the new version under the name.
  bool Replace(uint32_t folderId, const std::string& temporary, const std::string& name) {
    MacCopyTarget& target = target_;
    if (target.Settle() != FileResult::kOk) return false;
    const std::string aside = FreeTemporaryName(folderId);
    if (aside.empty() || target.RenameItem(folderId, name, aside) != FileResult::kOk) return false;
    if (target.RenameItem(folderId, temporary, name) != FileResult::kOk) {
      static_cast<void>(target.RenameItem(folderId, aside, name));
      return false;
    }
    static_cast<void>(target.DeleteFile(folderId, aside));
    return true;
  }

  const CopyToMacRequest& request_;
  MacCopyTarget& target_;
  CopyReport& report_;
  CopyProgress progress_;
  CopyLog log_;  // names the item in hand by its PC path
  MacTargetsWritten ownWritten_;
  MacTargetsWritten& written_;
  std::vector<MacFolder> folders_;  // the Macintosh folder of each level entered
  uint32_t pendingItems_ = 0;       // changes since the last Settle
  uint64_t pendingBytes_ = 0;       // PC bytes copied since the last Settle
  uint32_t unsettledFiles_ = 0;     // files copied since the last Settle
};

}  // namespace

CopyOutcome CopyPcItemsToMac(const CopyToMacRequest& request, MacCopyTarget& target,
                             CopyReport& report, MacTargetsWritten* written) {
  return ToMacRun(request, target, report, written).Run();
}

}  // namespace tessaport
