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

// The hidden name a file is written under before it takes its own; a second try adds a
// number.
std::string TemporaryName(const std::string& name, uint32_t attempt) {
  std::string temporary = "." + name + ".tessaport-part";
  if (attempt > 0) temporary += std::to_string(attempt - 1);
  return temporary;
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
        log_.FolderUnreadable(CopyError::kMacFolderUnreadable, Shown(item.name), item.failure);
        break;
      case WalkItemKind::kFolderLink:
        break;  // the Macintosh side has none
    }
  }

  // Where one PC file goes: a name inside an open folder.
  struct PcPlace {
    const PcTargetFolder* folder = nullptr;
    std::string name;
    int Fd() const { return folder->Descriptor(); }
  };

  // Where the file named `name` goes, or nothing when the user declined to name it; a
  // place without an open folder when the folder to write into could not be made or
  // opened. `knownFree` is set when nothing had the name a moment ago. Under kAsk the
  // chosen path's folder is opened into `chosen`.
  std::optional<PcPlace> TargetPlace(const std::string& name, PcTargetFolder& chosen,
                                     bool& knownFree) {
    knownFree = false;
    const PcFileNaming naming = request_.options.pcNaming;
    const PcTargetFolder& folder = folders_.back().folder;
    if (naming == PcFileNaming::kAsk) {
      const std::optional<std::string> path = report_.ChoosePcPath(folder.ShownPath(), name);
      if (!path) return std::nullopt;
      const size_t slash = path->rfind('/');
      chosen = PcTargetFolder::OpenChosen(slash == std::string::npos ? std::string(".")
                                          : slash == 0                ? std::string("/")
                                                                      : path->substr(0, slash));
      return PcPlace{&chosen, slash == std::string::npos ? *path : path->substr(slash + 1)};
    }
    if (!folder.IsOpen() || naming == PcFileNaming::kReplace) return PcPlace{&folder, name};
    knownFree = true;
    return PcPlace{&folder, FreePcName(folder.Descriptor(), name, memory_.duplicateCounter)};
  }

  // Where a file written beside the main one goes: its name may lead into a folder beside
  // the main file, which is made when missing and must be a folder rather than a link; that
  // folder is opened into `own`. A place without an open folder when it cannot be used.
  static PcPlace CompanionPlace(const PcPlace& main, const std::string& relative,
                                PcTargetFolder& own) {
    const size_t slash = relative.rfind('/');
    if (slash == std::string::npos) return {main.folder, relative};
    if (main.folder->Enter(relative.substr(0, slash), own) != PcStatus::kOk) own = {};
    return {&own, relative.substr(slash + 1)};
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
    // The folders opened for this file alone: the one the user chose, and those that
    // files written beside the main one go into.
    std::array<PcTargetFolder, kMaxPcFiles> ownFolders;
    bool mainKnownFree = false;
    const std::optional<PcPlace> target = TargetPlace(
        PcNameOfMacFile(macName, translator.PcExtension(row, autoDetect), Encoding()),
        ownFolders[0], mainKnownFree);
    if (!target || !target->folder->IsOpen()) {
      if (target) log_.Failed(CopyError::kPcFileNotOpened);
      return;
    }
    // The PC files: the target, then what the translation writes beside it.
    const TranslateOptions options{request_.options.pcLineEnds, request_.options.appleDouble};
    std::array<PcPlace, kMaxPcFiles> targets{*target};
    size_t count = 1;
    for (const std::string& companion : translator.CompanionPaths(target->name, options)) {
      if (count < kMaxPcFiles) {
        targets[count] = CompanionPlace(*target, companion, ownFolders[count]);
        ++count;
      }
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
      const PcPlace& place = targets[i];
      bool ours = false;
      bool usable = place.folder->IsOpen();
      if (usable && !(i == 0 && mainKnownFree)) {
        PcItemInfo there;
        const PcStatus looked = GetPcItemInfoAt(place.Fd(), place.name, there);
        ours = looked == PcStatus::kOk && WrittenByThisCopy(there);
        usable = !ours && (looked == PcStatus::kNotFound ||
                           (looked == PcStatus::kOk &&
                            CheckPcFileReplaceableAt(place.Fd(), place.name, there) ==
                                PcStatus::kOk));
      }
      for (uint32_t attempt = 0; usable; ++attempt) {
        written[i] = TemporaryName(place.name, attempt);
        if (pcFiles[i].emplace(place.Fd(), written[i], PcCreate::kNew).IsOpen()) break;
        usable = pcFiles[i]->Existed();
      }
      if (!usable) {
        for (size_t j = 0; j <= i; ++j) {
          if (pcFiles[j] && pcFiles[j]->IsOpen()) {
            static_cast<void>(pcFiles[j]->Close());
            static_cast<void>(DeletePcFileAt(targets[j].Fd(), written[j]));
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
    // What each file's name will lead to, so that a later item of this copy that would
    // land on it is refused.
    std::array<std::pair<uint64_t, uint64_t>, kMaxPcFiles> identities{};
    std::array<bool, kMaxPcFiles> known{};
    for (size_t i = 0; i < count; ++i) {
      known[i] = pcFiles[i]->Identity(identities[i].first, identities[i].second);
      if (!pcFiles[i]->Close() && status == TransferStatus::kOk) {
        status = TransferStatus::kTargetWriteError;
      }
    }
    opened.Value().reset();  // closes the Macintosh file
    // The main file takes its name last: once it is there, so is the whole set.
    bool moved = status == TransferStatus::kOk;
    for (size_t i = count; moved && i-- > 0;) {
      moved = MovePcFileAt(targets[i].Fd(), written[i], targets[i].name, PcReplace::kYes) ==
              PcStatus::kOk;
      if (moved) written[i].clear();
    }
    if (moved) {
      log_.Copied();
      for (size_t i = 0; i < count; ++i) {
        if (known[i]) {
          memory_.written.Add(identities[i].first, identities[i].second,
                              {log_.Item(), targets[i].name});
        }
      }
      return;
    }
    for (size_t i = 0; i < count; ++i) {
      if (!written[i].empty()) static_cast<void>(DeletePcFileAt(targets[i].Fd(), written[i]));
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

  // True (after a failure reported) when the item `there` was written by an earlier item
  // of this copy under automatic naming. A name the user chose is the user's.
  bool WrittenByThisCopy(const PcItemInfo& there) {
    if (request_.options.pcNaming == PcFileNaming::kAsk || there.link) return false;
    const WrittenTarget* earlier = memory_.written.Find(there.device, there.inode);
    if (earlier == nullptr) return false;
    log_.Failed(CopyError::kSameTarget, earlier->name, earlier->source);
    return true;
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
