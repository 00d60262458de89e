#include "transfer/copy_to_pc.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "hfs/mac_name_text.h"
#include "pcfs/pc_file_system.h"
#include "pcfs/pc_name.h"
#include "pcfs/pc_target_folder.h"
#include "transfer/copy_log.h"
#include "transfer/copy_progress.h"
#include "transfer/file_type_tables.h"
#include "transfer/mac_fork_source.h"
#include "transfer/mac_selection_walk.h"
#include "transfer/pc_file_naming.h"
#include "transfer/translator_registry.h"

namespace tessaport {

namespace {

// The hidden name a file is written under before it takes its own.
std::string TemporaryPathFor(const std::string& target) {
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string path = JoinPcPath(folder, "." + name + ".tessaport-part");
  for (uint32_t n = 0; PcPathTaken(path); ++n) {
    path = JoinPcPath(folder, "." + name + ".tessaport-part" + std::to_string(n));
  }
  return path;
}

// The most PC files one Macintosh file becomes.
constexpr size_t kMaxPcFiles = 2;

class ToPcRun {
 public:
  ToPcRun(const CopyToPcRequest& request, MacVolume& volume, MacFolderSource& folders,
          CopyReport& report, PcCopyMemory& memory)
      : request_(request),
        volume_(volume),
        macFolders_(folders),
        report_(report),
        progress_(report),
        log_(report),
        memory_(memory) {}

  CopyOutcome Run() {
    report_.Started(CopyDirection::kToPc);
    MacSelectionWalk walk(macFolders_, request_.sources, request_.sourceFolder, WalkOrder::kCopy);
    folders_.push_back({PcTargetFolder::OpenChosen(request_.destinationFolder), false});
    while (!progress_.Cancelled()) {
      const std::optional<WalkItem> item = walk.Next();
      if (!item) break;
      log_.SetItem(MacItemPath(walk, *item));
      Handle(*item, walk.CurrentFolderId());
    }
    CopyOutcome outcome = log_.Finish(progress_.Cancelled());
    report_.Finished();
    return outcome;
  }

 private:
  // A PC folder of the walk; `skipped` when a link had its name: its items are not copied
  // (the folder's failure was reported).
  struct PcFolder {
    PcTargetFolder folder;
    bool skipped;
  };

  // The item's Macintosh path in colon syntax, as outcomes name it.
  std::string MacItemPath(const MacSelectionWalk& walk, const WalkItem& item) const {
    std::string path = request_.sourceFolderPath;
    for (const WalkItem& folder : walk.Path()) path += (path.empty() ? "" : ":") + folder.name;
    path += (path.empty() ? "" : ":") + item.name;
    return Shown(path);
  }

  void Handle(const WalkItem& item, uint32_t folderId) {
    switch (item.kind) {
      case WalkItemKind::kFolder: {
        report_.FolderStarted(CopyDirection::kToPc, Shown(item.name));
        PcFolder child{{}, folders_.back().skipped};
        // A folder that cannot be made is not reported here: each file meant for it fails
        // to be created and says so. A link in its place is never followed.
        if (!child.skipped &&
            folders_.back().folder.Enter(PcNameFromMacName(item.name, Encoding()), child.folder) ==
                PcStatus::kLink) {
          log_.Failed(CopyError::kPcFolderIsLink);
          child.skipped = true;
        }
        folders_.push_back(std::move(child));
        break;
      }
      case WalkItemKind::kEndOfFolder:
        if (folders_.size() > 1) folders_.pop_back();
        break;
      case WalkItemKind::kFile:
        if (!folders_.back().skipped) CopyFile(item.name, folderId);
        break;
      case WalkItemKind::kUnreadableFolder:
        log_.Failed(CopyError::kMacFolderUnreadable, Shown(item.name), item.error);
        break;
      case WalkItemKind::kFolderLink:
        break;  // the Macintosh side has none
    }
  }

  // The PC path to write, or nothing when the user declined to name it; empty when the
  // folder to write into could not be made.
  std::optional<std::string> TargetPath(const std::string& name) {
    const PcFileNaming naming = request_.options.pcNaming;
    const PcTargetFolder& folder = folders_.back().folder;
    if (naming == PcFileNaming::kAsk) return report_.ChoosePcPath(folder.ShownPath(), name);
    if (!folder.IsOpen()) return std::string();
    const std::string path = JoinPcPath(folder.Path(), name);
    return naming == PcFileNaming::kReplace ? path : FreePcPath(path, memory_.duplicateCounter);
  }

  void CopyFile(const std::string& macName, uint32_t folderId) {
    const CopyTranslation& translation = request_.translation;
    Result<std::unique_ptr<MacFileReader>> opened = volume_.OpenFile(folderId, macName);
    if (!opened.Ok()) {
      log_.Failed(CopyError::kMacFileNotOpened);
      return;
    }
    MacFileReader& file = **opened;
    MacFileFacts facts = FactsOfEntry(file.Entry());
    const MacTypeRow& row = kMacTypeTable[FindMacType(facts.type)];
    const bool autoDetect = translation.setting == Translation::kAutoDetect;
    if (autoDetect) log_.Detected(row.translation);
    const Translator& translator = ChooseToPc(translation.setting, translation.manualType, row);
    const std::string shownName = Shown(macName);
    // The translations that carry the whole file carry its name in Mac Roman; the others
    // only name the PC file, in UTF-8.
    std::optional<std::string> macRomanName = NameAsMacRoman(Encoding(), facts.name);
    if (!macRomanName && translator.IsContainer()) {
      log_.Failed(CopyError::kNoMacRomanName, shownName);
      return;
    }
    facts.name = std::move(macRomanName).value_or(std::string());
    const std::optional<std::string> target = TargetPath(
        PcNameOfMacFile(macName, translator.PcExtension(row, autoDetect), Encoding()));
    if (!target || target->empty()) {
      if (target) log_.Failed(CopyError::kPcFileNotOpened);
      return;
    }
    // The PC files: the target, then what the translation writes beside it.
    const TranslateOptions options{request_.options.pcLineEnds, request_.options.appleDouble};
    std::array<std::string, kMaxPcFiles> targets{*target};
    size_t count = 1;
    for (std::string& companion : translator.CompanionPaths(*target, options)) {
      if (count < kMaxPcFiles) targets[count++] = std::move(companion);
    }
    // Each file is written under a temporary name beside its own and takes its name only
    // when whole, replacing a file there in the same step: a cancel, a failure or a kill
    // never leaves part of a file under the name. A file that is there already is replaced
    // only when this copy did not write it and it can be written.
    std::array<std::string, kMaxPcFiles> written;
    std::array<std::optional<PcFileSink>, kMaxPcFiles> pcFiles;
    std::array<std::optional<ProgressSink>, kMaxPcFiles> sinks;
    std::array<ByteSink*, kMaxPcFiles> sinkList{};
    for (size_t i = 0; i < count; ++i) {
      bool ours = false;
      bool usable = i == 0 || CompanionFolderReady(targets[0], targets[i]);
      if (usable) {
        const PcStatus there = CheckPcFileReplaceable(targets[i]);
        ours = there != PcStatus::kNotFound && WrittenByThisCopy(targets[i]);
        usable = !ours && (there == PcStatus::kNotFound || there == PcStatus::kOk);
      }
      if (usable) {
        written[i] = TemporaryPathFor(targets[i]);
        usable = pcFiles[i].emplace(written[i]).IsOpen();
      }
      if (!usable) {
        for (size_t j = 0; j <= i; ++j) {
          if (pcFiles[j] && pcFiles[j]->IsOpen()) {
            static_cast<void>(pcFiles[j]->Close());
            static_cast<void>(DeletePcFile(written[j]));
          }
        }
        if (!ours) log_.Failed(CopyError::kPcFileNotOpened);
        return;
      }
      sinkList[i] = &sinks[i].emplace(*pcFiles[i], progress_);
    }
    report_.FileStarted(
        {CopyDirection::kToPc, translator, translation.setting, row.description, shownName});
    progress_.Start(PieceCount(uint64_t{facts.dataLength} + facts.resourceLength));
    MacForkSource data(file.Fork(MacFork::kData));
    MacForkSource resource(file.Fork(MacFork::kResource));
    TransferStatus status =
        translator.ToPc(facts, data, resource, std::span<ByteSink* const>(sinkList.data(), count),
                        options);
    for (size_t i = 0; i < count; ++i) {
      if (!pcFiles[i]->Close() && status == TransferStatus::kOk) {
        status = TransferStatus::kTargetWriteError;
      }
    }
    opened.Value().reset();  // closes the Macintosh file
    // The main file takes its name last: once it is there, so is the whole set.
    bool moved = status == TransferStatus::kOk;
    for (size_t i = count; moved && i-- > 0;) {
      moved = MovePcFile(written[i], targets[i], PcReplace::kYes) == PcStatus::kOk;
      if (moved) written[i].clear();
    }
    if (moved) {
      log_.Copied();
      for (size_t i = 0; i < count; ++i) Remember(targets[i]);
      return;
    }
    for (size_t i = 0; i < count; ++i) {
      if (!written[i].empty()) static_cast<void>(DeletePcFile(written[i]));
    }
    if (progress_.Cancelled()) {
      log_.Cancelled();
      return;
    }
    if (status == TransferStatus::kOk) {
      log_.Failed(CopyError::kPcFileNotOpened);  // the target could not take its name
    } else {
      log_.Failed(status == TransferStatus::kTargetWriteError ? CopyError::kPcWriteError
                                                              : CopyError::kMacReadError);
    }
  }

  MacNameEncoding Encoding() const { return volume_.NameEncoding(); }
  std::string Shown(std::string_view name) const { return NameAsUtf8(Encoding(), name); }

  // True when the folder of a file written beside the main one is there (made when it is
  // missing) and is a folder rather than a link.
  static bool CompanionFolderReady(const std::string& main, const std::string& companion) {
    const std::string folder = companion.substr(0, companion.rfind('/'));
    if (folder == main.substr(0, main.rfind('/'))) return true;
    PcItemInfo info;
    const PcStatus status = GetPcItemInfo(folder, info);
    if (status == PcStatus::kNotFound) return CreatePcFolder(folder) == PcStatus::kOk;
    return status == PcStatus::kOk && !info.link && info.kind == PcItemKind::kFolder;
  }

  // True (after a failure reported) when the file at `target` was written by an earlier
  // item of this copy under automatic naming. A name the user chose is the user's.
  bool WrittenByThisCopy(const std::string& target) {
    PcItemInfo info;
    if (request_.options.pcNaming == PcFileNaming::kAsk || GetPcItemInfo(target, info) != PcStatus::kOk ||
        info.link) {
      return false;
    }
    const WrittenTarget* earlier = memory_.written.Find(info.device, info.inode);
    if (earlier == nullptr) return false;
    log_.Failed(CopyError::kSameTarget, earlier->name, earlier->source);
    return true;
  }

  void Remember(const std::string& target) {
    PcItemInfo info;
    if (GetPcItemInfo(target, info) != PcStatus::kOk || info.link) return;
    const size_t slash = target.rfind('/');
    memory_.written.Add(info.device, info.inode,
                        {log_.Item(), slash == std::string::npos ? target : target.substr(slash + 1)});
  }

  const CopyToPcRequest& request_;
  MacVolume& volume_;
  MacFolderSource& macFolders_;
  CopyReport& report_;
  CopyProgress progress_;
  CopyLog log_;  // names the item in hand by its Macintosh path
  PcCopyMemory& memory_;
  std::vector<PcFolder> folders_;  // the PC folder of each level entered, outermost first
};

}  // namespace

CopyOutcome CopyMacItemsToPc(const CopyToPcRequest& request, MacVolume& volume,
                             MacFolderSource& folders, CopyReport& report, PcCopyMemory& memory) {
  return ToPcRun(request, volume, folders, report, memory).Run();
}

}  // namespace tessaport
