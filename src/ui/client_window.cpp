/*
 * Holds the state behind a two-list window. The Macintosh side shows either the volume list or,
 * once a volume is open, the path rows of macPath_ followed by folders and visible files. The PC
 * side shows either the roots or the path rows of pcPath_ followed by sorted folders and files.
 * Double-clicks, selections, commands and drops change a path or the volume session, refill the
 * affected list through FillMacList or FillPcList, and usually end with RecomputeState.
 * RecomputeState derives the allowed commands into state_ from both selections and depths, and the
 * commands check state_ before acting. Preferences are loaded in Start, stored when they change
 * and saved once more in Shutdown.
 */
#include "ui/client_window.h"

#include <algorithm>
#include <filesystem>

#include "disk/image/image_file.h"
#include "fs/catalog_entry.h"
#include "hfs/mac_roman.h"
#include "mount/file_systems.h"
#include "pcfs/pc_file_system.h"
#include "pcfs/pc_name.h"
#include "pcfs/pc_walk.h"
#include "transfer/mac_selection_walk.h"
#include "ui/delete_walk.h"
#include "ui/list_selection.h"
#include "ui/listing_failure_text.h"
#include "ui/pc_status_text.h"
#include "ui/size_text.h"
#include "ui/ui_messages.h"

namespace tessaport {

namespace {

// These limits set the length the new-folder dialog allows. MakeMacFolder checks the Macintosh
// limit again after converting the name.
constexpr uint32_t kMacNameLimit = 31;
constexpr uint32_t kPcNameLimit = 250;

void SortByPcName(std::vector<const PcDirEntry*>& entries) {
  // Pointers into the listing are sorted, not the entries themselves, so the listing has to
  // outlive both vectors.
  std::sort(entries.begin(), entries.end(), [](const PcDirEntry* a, const PcDirEntry* b) {
    return ComparePcNames(a->name, b->name) < 0;
  });
}

// True when `path` is `root` or lies below it.
bool IsUnderRoot(const std::string& path, const std::string& root) {
  // The root / holds every absolute path, itself included. Otherwise a match must end at a
  // separator: root /home takes /home and /home/a but not /homes.
  if (root == "/") return !path.empty() && path[0] == '/';
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

bool IsPcFolder(const std::string& path) {
  PcItemInfo info;
  // Any status other than kOk counts as not a folder, so an unreadable folder is treated like a
  // removed one.
  return GetPcItemInfo(path, info) == PcStatus::kOk && info.kind == PcItemKind::kFolder;
}

bool SelectionHoldsPathRow(const ListModel& list) {
  const std::vector<size_t> selected = list.SelectedIndices();
  // Path rows are the rows before FirstContentRow. Only the first selected index is compared with
  // it.
  return !selected.empty() && selected.front() < list.FirstContentRow();
}

// The list with its path rows deselected: what a delete may take.
ListModel ContentSelection(const ListModel& list) {
  // Deselection happens on a copy, so the selection shown in the window is left as it was.
  ListModel content = list;
  for (size_t row = 0; row < list.FirstContentRow(); ++row) content.Select(row, false);
  return content;
}

std::string NormalPcPath(const std::string& path) {
  // lexically_normal folds away . and .. and doubled separators without touching the disk, but it
  // keeps a trailing separator. The loop trims that separator, so /a/b/ and /a/./b both give /a/b,
  // while / stays /.
  std::string normal = std::filesystem::path(path).lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

}  // namespace

ClientWindow::ClientWindow(Shell& shell, MacVolumeSession& mac, SettingsStore& settings,
                           RootLister roots)
    : shell_(shell), mac_(mac), settings_(settings), roots_(std::move(roots)) {}

// Each image that fails to attach is reported and skipped. Only a failed ScanVolumes makes Start
// return false.
bool ClientWindow::Start(const std::vector<std::string>& images, const std::string& pcFolder) {
  for (const std::string& image : images) {
    const MacVolumeSession::UnitAttach attached = mac_.AttachImage(image);
    if (!attached.unit) shell_.ShowMessage(ui_text::Status("Cannot attach the disk image: " + attached.error));
  }
  // The drives' notes (no medium, no permission) are no reason to stop the user.
  static_cast<void>(mac_.AttachMachineDrives());
  if (!mac_.ScanVolumes()) {
    shell_.ShowMessage(ui_text::Status(ui_text::kUnableToInitialize));
    return false;
  }
  // storedPreferences_ starts as what was loaded, so StorePreferences writes nothing until a value
  // differs from it.
  preferences_ = LoadPreferences(settings_);
  storedPreferences_ = preferences_;
  if (imagesChanged_) imagesChanged_(mac_.ImagePaths());
  macPath_.clear();
  FillMacList();
  // A PC folder that is not given, or that lies under no root, falls back to the root list.
  if (pcFolder.empty() || !ShowPcFolder(pcFolder)) {
    pcPath_.clear();
    FillPcList();
  }
  RecomputeState();
  return true;
}

void ClientWindow::Shutdown() {
  // A store that cannot be written loses the settings; there is nobody left to tell.
  static_cast<void>(SavePreferences(preferences_, settings_));
}

void ClientWindow::StorePreferences() {
  // Compared with what was last stored, so a call with unchanged preferences causes no write.
  if (preferences_ == storedPreferences_) return;
  // Stored as soon as they change, so that a program killed later loses nothing; a store
  // that cannot be written is tried again at the next change and at the end.
  if (SavePreferences(preferences_, settings_) == TransferStatus::kOk) storedPreferences_ = preferences_;
}

bool ClientWindow::OpenFirstVolumeOf(const std::vector<std::string>& images) {
  // Only works from the volume list: with a volume already open, nothing is opened and false is
  // returned.
  if (mac_.IsOpen()) return false;
  const std::vector<VolumeEntry>& volumes = mac_.Volumes();
  for (const std::string& image : images) {
    // The image is known by its file, whatever path named it when it was attached.
    const ImageFile::OpenResult opened = ImageFile::Open(image, true);
    // An image that cannot be opened is skipped and the search goes on.
    if (!opened.file) continue;
    const FileIdentity identity = opened.file->Identity();
    for (const AttachedImage& attached : mac_.Disks().attachedImages) {
      if (attached.file != identity) continue;
      for (size_t row = 0; row < macList_.RowCount(); ++row) {
        // Volume rows carry the volume's index as their id, as FillMacList gives them.
        const uint32_t index = macList_.Rows()[row].id;
        if (index < volumes.size() && volumes[index].unit == attached.unit) {
          // The first matching volume row is opened the same way a double-click opens it. The
          // result is whether a volume is now open, so a failed open does not go on to try later
          // images.
          DoubleClickMac(row);
          return mac_.IsOpen();
        }
      }
    }
  }
  return false;
}

std::string ClientWindow::PcFolder() const {
  // The first component is a root's path, and each later component is joined to it. At the root
  // list the result is empty.
  std::string path;
  for (const std::string& component : pcPath_) path = JoinPcPath(path, component);
  return path;
}

std::string ClientWindow::RowText(ListSide side, size_t row) const {
  const ListModel& list = side == ListSide::kMac ? macList_ : pcList_;
  if (row >= list.RowCount()) return {};
  const std::string& name = list.Rows()[row].name;
  // Macintosh names are kept as stored on the volume and turned into shown form by the session. PC
  // names are shown exactly as stored.
  return side == ListSide::kMac ? mac_.ShownName(name) : name;
}

const RowDetails* ClientWindow::Details(ListSide side, size_t row) const {
  const std::vector<RowDetails>& details = side == ListSide::kMac ? macDetails_ : pcDetails_;
  const ListModel& list = side == ListSide::kMac ? macList_ : pcList_;
  // Detail vectors hold an empty placeholder for each path row. Rows before FirstContentRow
  // therefore give null instead of a placeholder.
  if (row < list.FirstContentRow() || row >= details.size()) return nullptr;
  return &details[row];
}

std::string ClientWindow::VolumeNote(size_t row) const {
  // Only the volume list has notes. There, row i is volume i and volumeSources_[i] is its source.
  if (MacDepth() > 0 || row >= volumeSources_.size()) return {};
  const VolumeSource& source = volumeSources_[row];
  std::string note = source.name;
  // HFS is what a volume is unless it says otherwise.
  const FileSystemKind kind =
      row < mac_.Volumes().size() ? mac_.Volumes()[row].fileSystem : FileSystemKind::kUnknown;
  // kHfs and kUnknown add nothing; any other kind is named after the source name.
  if (kind != FileSystemKind::kHfs && kind != FileSystemKind::kUnknown) {
    note += std::string(", ") + FileSystemName(kind);
  }
  return source.readOnly ? note + ", read-only" : note;
}

std::string ClientWindow::VolumeDescription(size_t row) const {
  if (MacDepth() > 0 || row >= volumeSources_.size() || row >= mac_.Volumes().size()) return {};
  const VolumeSource& source = volumeSources_[row];
  const VolumeEntry& entry = mac_.Volumes()[row];
  std::string text = source.path + "\n";
  // partitionStart 0 is read as the whole disk.
  text += entry.partitionStart == 0 ? std::string("The whole disk")
                                    : "Partition at block " + std::to_string(entry.partitionStart);
  // A whole-disk volume's block count may stand for "to the end of the disk".
  uint64_t bytes = uint64_t{entry.partitionBlocks} * 512;
  // Blocks are 512 bytes, and the size is clamped to the device's bytes past the start. A volume
  // of 4096 blocks at block 100 on a 1048576-byte device gives min(2097152, 1048576 − 51200) =
  // 997376 bytes. When deviceBytes is not past the start, the block count stands alone.
  const uint64_t start = uint64_t{entry.partitionStart} * 512;
  if (source.deviceBytes > start) bytes = std::min(bytes, source.deviceBytes - start);
  text += ", " + SizeText(bytes);
  if (source.readOnly) text += "\nRead-only: the image or drive cannot be written";
  return text;
}

// ---- Lists ----

void ClientWindow::FillMacList() {
  macList_.Clear();
  macDetails_.clear();
  // With no volume open, the rows are the volumes, with each row's id set to the volume index.
  // volumeSources_ is filled in step with the rows, so VolumeNote and VolumeDescription can index
  // both by row.
  if (!mac_.IsOpen()) {
    const std::vector<VolumeEntry>& volumes = mac_.Volumes();
    volumeSources_.clear();
    for (size_t i = 0; i < volumes.size(); ++i) {
      macList_.AddRow(RowKind::kVolume, volumes[i].name, static_cast<uint32_t>(i));
      volumeSources_.push_back(mac_.SourceOfVolume(i));
    }
    macStatus_.clear();
    return;
  }
  macStatus_ = FreeSpaceText(mac_.FreeBytes(), grouping_);
  for (const MacLevel& level : macPath_) macList_.AddPathRow(level.name, level.folderId);
  // macDetails_ is kept row for row with macList_: an empty detail for each path row, then one for
  // each folder and visible file, in the order they are added.
  macDetails_.resize(macPath_.size());
  std::vector<MacFolderEntry> entries;
  const FileResult status = mac_.ListFolder(mac_.CurrentFolder(), entries);
  // The entries are read in two passes, folders first and then files, each in catalog order. Only
  // files are tested for the invisible flag.
  for (const MacFolderEntry& entry : entries) {
    if (entry.kind == MacEntryKind::kFolder) {
      macList_.AddRow(RowKind::kFolder, entry.name, entry.id);
      macDetails_.push_back(DetailsOfMacEntry(entry));
    }
  }
  for (const MacFolderEntry& entry : entries) {
    if (entry.kind == MacEntryKind::kFile && (entry.finderFlags & kInvisibleFinderFlag) == 0) {
      macList_.AddRow(RowKind::kFile, entry.name, entry.id);
      macDetails_.push_back(DetailsOfMacEntry(entry));
    }
  }
  // After a partial or damaged read, the rows read before the failure stay listed and the message
  // follows.
  if (status != FileResult::kOk) {
    shell_.ShowMessage(ui_text::Status(std::string("Tessaport could not read this folder to its end: ") +
                                       ListFailureText(status) + "."));
  }
}

void ClientWindow::FillPcList() {
  pcList_.Clear();
  pcDetails_.clear();
  if (pcPath_.empty()) {
    // The roots are fetched again on each fill, and a root row's id holds the root's kind.
    pcRoots_ = roots_();
    for (const PcRoot& root : pcRoots_) {
      pcList_.AddRow(RowKind::kVolume, root.path, static_cast<uint32_t>(root.kind));
    }
    pcStatus_.clear();
    return;
  }
  const std::string folder = PcFolder();
  const PcFolderListing listing = ListPcFolder(folder);
  // Any failure, even after some entries were read, returns to the root list after the message.
  // The recursive call takes the empty-path branch, so it ends there.
  if (listing.status != PcStatus::kOk) {
    shell_.ShowMessage(ui_text::PcFolderError(listing.entries.empty() ? ui_text::kPcFolderUnreadable
                                                                      : ui_text::kPcFolderReadStopped));
    pcPath_.clear();
    FillPcList();
    return;
  }
  std::vector<const PcDirEntry*> folders;
  std::vector<const PcDirEntry*> files;
  for (const PcDirEntry& entry : listing.entries) {
    // Hidden names are left out of both the folders and the files.
    if (IsHiddenPcName(entry.name)) continue;
    (entry.info.kind == PcItemKind::kFolder ? folders : files).push_back(&entry);
  }
  SortByPcName(folders);
  SortByPcName(files);
  for (const std::string& component : pcPath_) pcList_.AddPathRow(component);
  pcDetails_.resize(pcPath_.size());
  // Folders come before files. The pointer to the run tells which row kind to add.
  for (const std::vector<const PcDirEntry*>* run : {&folders, &files}) {
    for (const PcDirEntry* entry : *run) {
      pcList_.AddRow(run == &folders ? RowKind::kFolder : RowKind::kFile, entry->name);
      pcDetails_.push_back(DetailsOfPcEntry(entry->name, entry->info));
    }
  }
  // Free space is shown only when the file system reports it.
  const std::optional<uint64_t> freeBytes = PcFreeBytes(folder);
  pcStatus_ = freeBytes ? FreeSpaceText(*freeBytes, grouping_) : std::string();
}

void ClientWindow::RecomputeState() {
  CommandState state = ComputeCommandState(pcList_.SelectedCount(), macList_.SelectedCount(),
                                           MacDepth(), PcDepth());
  // The PC side is chosen when anything is selected there. SetSelection and both double-click
  // handlers clear the other list.
  const bool pcSide = pcList_.SelectedCount() > 0;
  // A path row stands for the folder shown or one above it: never deleted from here.
  if (SelectionHoldsPathRow(pcSide ? pcList_ : macList_)) state = state.Without(CommandFlag::kDelete);
  // Nothing is offered that would write to a volume that cannot be written.
  if (MacVolumeReadOnly()) {
    // On a read-only volume, the PC side loses only Copy to Macintosh. The Mac side loses Delete
    // and New Folder but keeps Copy to PC.
    state = pcSide ? state.Without(CommandFlag::kCopyToMac)
                   : state.Without(CommandFlag::kDelete).Without(CommandFlag::kNewFolder);
  }
  state_ = state;
}

bool ClientWindow::MacVolumeReadOnly() const { return mac_.IsOpen() && mac_.ReadOnly(); }

bool ClientWindow::SetSelection(ListSide side, const std::vector<size_t>& rows) {
  ListModel& list = side == ListSide::kMac ? macList_ : pcList_;
  ListModel& other = side == ListSide::kMac ? pcList_ : macList_;
  list.ClearSelection();
  for (const size_t row : rows) list.Select(row);
  // The result tells whether a selection on the other side was cleared.
  const bool clearedOther = other.SelectedCount() > 0;
  other.ClearSelection();
  RecomputeState();
  return clearedOther;
}

void ClientWindow::MacLevelRenamed(size_t level, const std::string& macName) {
  if (level >= macPath_.size()) return;
  macPath_[level].name = macName;
  // Level 0 is the volume itself, so its new name is also the volume list's name. The volumes are
  // rescanned when the volume is left.
  if (level == 0) rescanWhenLeaving_ = true;
}

// ---- Navigation ----

void ClientWindow::DoubleClickMac(size_t row) {
  if (row >= macList_.RowCount()) return;
  shell_.SetWaitCursor(true);
  // Acting on the Mac side drops any PC selection, as SetSelection does.
  pcList_.ClearSelection();
  const ListRow clicked = macList_.Rows()[row];
  bool moved = true;
  if (!mac_.IsOpen()) {
    // Write consent for a drive is asked before the volume is opened.
    AskDriveWrites(clicked.id);
    switch (mac_.OpenVolume(clicked.id)) {
      case MountResult::kOk:
        // macPath_ starts with the volume as level 0, at the root folder ID.
        macPath_ = {{mac_.VolumeName(), MacVolumeSession::kRootFolderId}};
        mac_.SetCurrentFolder(MacVolumeSession::kRootFolderId);
        if (!mac_.OpenNote().empty()) shell_.ShowMessage(ui_text::Status(mac_.OpenNote()));
        break;
      case MountResult::kReadFailed:
        shell_.ShowMessage(ui_text::Status(ui_text::kNoDiskInDrive));
        moved = false;
        break;
      default:  // no valid Macintosh volume there
        shell_.ShowMessage(ui_text::Status(ui_text::kNotValidMacDisk));
        moved = false;
        break;
    }
  } else if (row < macList_.FirstContentRow()) {
    // The last path row goes to the parent (from the root: to the Volume list); another
    // goes to that row's folder.
    ApplyFolderLevels(row + 1 == macPath_.size() ? row : row + 1);
  } else if (clicked.kind == RowKind::kFolder) {
    // Entering a folder appends a level; moved stays true, so the list is refilled below.
    macPath_.push_back({clicked.name, clicked.id});
    mac_.SetCurrentFolder(clicked.id);
  } else {
    // A file row changes nothing, and no refill happens.
    moved = false;
  }
  if (moved) FillMacList();
  shell_.SetWaitCursor(false);
  RecomputeState();
}

void ClientWindow::ApplyFolderLevels(size_t depth) {
  // min keeps a depth past the end from growing the path. Depth 0 leaves the volume; otherwise the
  // last remaining level becomes current. With path [Vol, A, B], row 0 gives depth 1 and shows
  // Vol, and row 2, the last path row, gives depth 2 and shows A.
  macPath_.resize(std::min(depth, macPath_.size()));
  if (macPath_.empty()) {
    LeaveVolume();
  } else {
    mac_.SetCurrentFolder(macPath_.back().folderId);
  }
}

void ClientWindow::AskDriveWrites(size_t volumeIndex) {
  // No question is asked unless the session names a drive that needs consent for this volume.
  const std::optional<DriveWriteRequest> drive = mac_.DriveAskingConsent(volumeIndex);
  if (!drive) return;
  std::string named = drive->name;
  if (drive->bytes > 0) named += ", " + SizeText(drive->bytes);
  Message question = ui_text::Question(ui_text::kAllowDriveWrites, named);
  question.buttons = MessageButtons::kYesNo;
  // Any answer other than Yes leaves the drive as it was, without a further message.
  if (shell_.ShowMessage(question) != MessageAnswer::kYes) return;
  const MacVolumeSession::UnitAttach allowed = mac_.AllowDriveWrites(drive->unit);
  if (!allowed.unit) {
    shell_.ShowMessage(ui_text::Status(std::string(ui_text::kDriveStaysReadOnly) + allowed.error));
  }
}

void ClientWindow::LeaveVolume() {
  mac_.CloseVolume();
  // A rescan that was put off while the volume was open, after an attach or a rename of level 0,
  // happens now that the volume is closed.
  if (rescanWhenLeaving_) {
    rescanWhenLeaving_ = false;
    static_cast<void>(mac_.ScanVolumes());
  }
}

void ClientWindow::DoubleClickPc(size_t row) {
  macList_.ClearSelection();
  // A row past the end still clears the Mac selection and recomputes the state.
  if (row < pcList_.RowCount()) {
    const ListRow clicked = pcList_.Rows()[row];
    bool moved = true;
    if (pcPath_.empty()) {
      // From the root list, the clicked root's path becomes the first component.
      pcPath_ = {clicked.name};
    } else if (row < pcList_.FirstContentRow()) {
      // The rule matches the Mac side: the last path row goes up one level and any other path row
      // goes to its own level. From depth 1, the last row empties the path and shows the roots.
      pcPath_.resize(row + 1 == pcPath_.size() ? row : row + 1);
    } else if (clicked.kind == RowKind::kFolder) {
      pcPath_.push_back(clicked.name);
    } else {
      moved = false;
    }
    if (moved) FillPcList();
  }
  RecomputeState();
}

void ClientWindow::GoUp(ListSide side) {
  const size_t depth = side == ListSide::kMac ? MacDepth() : PcDepth();
  if (depth == 0) return;
  // Going up is a double-click on the last path row, row depth − 1.
  side == ListSide::kMac ? DoubleClickMac(depth - 1) : DoubleClickPc(depth - 1);
}

bool ClientWindow::ShowPcFolder(const std::string& folder) {
  // The longest root holding the path wins, so a folder on a mount inside another root is shown
  // under the inner root. With roots / and /mnt/usb, /mnt/usb/docs becomes [/mnt/usb, docs].
  const std::string path = NormalPcPath(folder);
  const std::vector<PcRoot> roots = roots_();
  const PcRoot* best = nullptr;
  for (const PcRoot& root : roots) {
    if (IsUnderRoot(path, root.path) && (best == nullptr || root.path.size() > best->path.size())) {
      best = &root;
    }
  }
  // A path under no root is refused and the shown folder does not change.
  if (best == nullptr) return false;
  std::vector<std::string> components{best->path};
  const std::filesystem::path rest =
      std::filesystem::path(path).lexically_relative(std::filesystem::path(best->path));
  for (const auto& part : rest) {
    // The root relative to itself is ".", which is skipped, so the root alone gives one component.
    if (!part.empty() && part != ".") components.push_back(part.string());
  }
  pcPath_ = std::move(components);
  FillPcList();
  RecomputeState();
  return true;
}

// ---- Commands ----

bool ClientWindow::NewFolder(UiDialogs& dialogs) {
  // The PC side is the target when anything is selected there; otherwise it is the Mac side.
  const bool onPc = pcList_.SelectedCount() > 0;
  // The read-only check comes before the state check, so this case gets its own message.
  if (!onPc && MacVolumeReadOnly()) {
    shell_.ShowMessage(ui_text::Precondition(ui_text::kVolumeReadOnly));
    return false;
  }
  if (!state_.Has(CommandFlag::kNewFolder) || !(onPc || mac_.IsOpen()) || PcDepth() == 0) {
    shell_.ShowMessage(ui_text::Precondition(ui_text::kNewFolderNeedsSelection));
    return false;
  }
  // A session with no writer gets a not-available message. The result is true because the command
  // itself was allowed.
  if (!onPc && mac_.Writer() == nullptr) {
    shell_.ShowMessage(ui_text::NotAvailable("Creating Macintosh folders"));
    return true;
  }
  NewFolderRequest request;
  request.title = onPc ? "New PC Folder" : "New Macintosh Folder";
  request.maxLength = onPc ? kPcNameLimit : kMacNameLimit;
  if (const std::optional<std::string> name = dialogs.AskNewFolderName(request)) {
    // A cancelled dialog gives no name, and nothing is created.
    onPc ? MakePcFolder(*name) : MakeMacFolder(*name);
  }
  RecomputeState();
  return true;
}

void ClientWindow::MakeMacFolder(const std::string& name) {
  // The limit is checked after conversion, so it counts Mac Roman bytes. A name that does not
  // convert is refused.
  const std::optional<std::string> macName = Utf8ToMacRoman(name);
  if (!macName || macName->empty() || macName->size() > kMacNameLimit ||
      macName->find(':') != std::string::npos) {
    shell_.ShowMessage(ui_text::Status(
        "A Macintosh folder name has 1 to 31 characters of the Macintosh character set and no "
        "colon."));
    return;
  }
  // Writer is not null here, because NewFolder returns before this call when it is.
  if (mac_.Writer()->CreateMacFolder(mac_.CurrentFolder(), *macName) != FileResult::kOk) {
    shell_.ShowMessage(ui_text::Status(ui_text::kMacFolderNotCreated));
  }
  // The list is refilled even after a failure.
  FillMacList();
}

void ClientWindow::MakePcFolder(const std::string& name) {
  // Only names that a path join cannot take are refused here. Anything else is left to the file
  // system, and its refusal is shown with its status.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos) {
    shell_.ShowMessage(ui_text::Status(
        "A PC folder name cannot be empty, \".\" or \"..\", and cannot hold a \"/\"."));
    return;
  }
  const PcStatus status = CreatePcFolder(JoinPcPath(PcFolder(), name));
  if (status != PcStatus::kOk) {
    shell_.ShowMessage(ui_text::Status(std::string("Error creating PC folder! The system says: ") +
                                       PcStatusText(status) + "."));
  }
  FillPcList();
}

bool ClientWindow::Delete() {
  const bool pcSide = pcList_.SelectedCount() > 0;
  // The message names the first cause that applies: a selected path row, then a read-only Mac
  // volume, and otherwise the lack of a selection.
  if (!state_.Has(CommandFlag::kDelete)) {
    std::string_view reason = ui_text::kDeleteNeedsSelection;
    if (SelectionHoldsPathRow(pcSide ? pcList_ : macList_)) {
      reason = ui_text::kPathRowNotDeleted;
    } else if (!pcSide && macList_.SelectedCount() > 0 && MacVolumeReadOnly()) {
      reason = ui_text::kVolumeReadOnly;
    }
    shell_.ShowMessage(ui_text::Precondition(reason));
    return false;
  }
  if (pcSide) {
    DeletePcSelection();
  } else {
    DeleteMacSelection();
  }
  RecomputeState();
  return true;
}

void ClientWindow::DeletePcSelection() {
  // Path rows are deselected in a copy, so only content rows are walked.
  const ListModel content = ContentSelection(pcList_);
  PcWalk walk(PcSelectionOf(content), WalkOrder::kCopy);
  // Walks that one folder alone, from the walk's current folder path, and counts what it yields
  // after its first item.
  const auto countInside = [&walk](const WalkItem& folder) {
    PcSelection one;
    one.base = walk.FolderPath();
    one.AddNamed(folder.name, true);
    PcWalk inside(std::move(one), WalkOrder::kCopy);
    return CountItemsAfterFirst([&inside] { return inside.Next(); });
  };
  // Each callback is bound to the same walk, so the paths and removals follow the walk into each
  // subfolder.
  DeleteWalkedItems(shell_, preferences_.confirmDeletes,
                    {
                        [&walk] { return walk.Next(); },
                        [&walk](const WalkItem& item) { return walk.ItemPath(item); },
                        countInside,
                        [&walk](const WalkItem& item) { return RemovePcFolder(walk.ItemPath(item)) == PcStatus::kOk; },
                        [&walk](const WalkItem& item) { return DeletePcFile(walk.ItemPath(item)) == PcStatus::kOk; },
                    });
  FillPcList();
}

// Builds a colon-separated path from the shown levels, the walk's folders and the item, and then
// converts it to shown form. Levels [Vol, A], walk [B] and item c give Vol:A:B:c.
std::string ClientWindow::MacShownPath(std::span<const WalkItem> walkPath, const WalkItem& item) const {
  std::string path;
  for (const MacLevel& level : macPath_) path += (path.empty() ? "" : ":") + level.name;
  for (const WalkItem& folder : walkPath) path += ":" + folder.name;
  return mac_.ShownName(path + ":" + item.name);
}

void ClientWindow::DeleteMacSelection() {
  MacWriter* writer = mac_.Writer();
  if (writer == nullptr) {
    shell_.ShowMessage(ui_text::NotAvailable("Deleting Macintosh files and folders"));
    return;
  }
  // The walk starts in the shown folder. walk.CurrentFolderId() follows it into subfolders, so
  // each delete below acts in the folder that holds its item.
  MacSelectionWalk walk(mac_, MacSelectionOf(macList_), mac_.CurrentFolder(), WalkOrder::kCopy);
  const auto countInside = [&](const WalkItem& folder) {
    MacSelection one;
    one.Add(true, folder.name, folder.id);
    // The inner walk starts where the outer walk is now, which is the folder that holds the
    // counted folder.
    MacSelectionWalk inside(mac_, std::move(one), walk.CurrentFolderId(), WalkOrder::kCopy);
    return CountItemsAfterFirst([&inside] { return inside.Next(); });
  };
  DeleteWalkedItems(shell_, preferences_.confirmDeletes,
                    {
                        [&walk] { return walk.Next(); },
                        [&](const WalkItem& item) { return MacShownPath(walk.Path(), item); },
                        countInside,
                        [&](const WalkItem& item) {
                          return writer->DeleteMacFolder(walk.CurrentFolderId(), item.name) == FileResult::kOk;
                        },
                        [&](const WalkItem& item) {
                          return writer->DeleteMacFile(walk.CurrentFolderId(), item.name) == FileResult::kOk;
                        },
                    });
  FillMacList();
}

bool ClientWindow::Mount() {
  if (!state_.Has(CommandFlag::kScan)) {
    shell_.ShowMessage(ui_text::Precondition(ui_text::kMountNeedsNoVolume));
    return false;
  }
  shell_.SetWaitCursor(true);
  // The scan result is ignored; an empty volume list afterwards brings up the message instead.
  static_cast<void>(mac_.ScanVolumes());
  FillMacList();
  shell_.SetWaitCursor(false);
  if (mac_.Volumes().empty()) shell_.ShowMessage(ui_text::Status(ui_text::kNoVolumesFound));
  RecomputeState();
  return true;
}

bool ClientWindow::CopyToMacintosh(std::optional<size_t> intoRow) { return RunCopy(true, intoRow); }
bool ClientWindow::CopyToPc(std::optional<size_t> intoRow) { return RunCopy(false, intoRow); }

bool ClientWindow::IsDropFolder(ListSide side, size_t row) const {
  const ListModel& list = side == ListSide::kMac ? macList_ : pcList_;
  const size_t depth = side == ListSide::kMac ? MacDepth() : PcDepth();
  // Drops land only inside a volume or a PC folder; at the volume or root list, no row is a drop
  // folder.
  if (depth == 0 || row >= list.RowCount()) return false;
  const RowKind kind = list.Rows()[row].kind;
  return kind == RowKind::kPath || kind == RowKind::kFolder;
}

bool ClientWindow::RunCopy(bool toMacintosh, std::optional<size_t> intoRow) {
  // Checked before state_, so a copy to a read-only volume gets its own message.
  if (toMacintosh && pcList_.SelectedCount() > 0 && MacVolumeReadOnly()) {
    shell_.ShowMessage(ui_text::Precondition(ui_text::kVolumeReadOnly));
    return false;
  }
  if (!state_.Has(toMacintosh ? CommandFlag::kCopyToMac : CommandFlag::kCopyToPc)) {
    shell_.ShowMessage(ui_text::Precondition(toMacintosh ? ui_text::kCopyToMacNeedsSelection
                                                         : ui_text::kCopyToPcNeedsSelection));
    return false;
  }
  // Without an engine the copy is reported as not available. The result is true because the
  // command was allowed.
  if (copyEngine_ == nullptr) {
    shell_.ShowMessage(ui_text::NotAvailable(toMacintosh ? "Copying files to the Macintosh volume"
                                                         : "Copying files to the PC"));
    return true;
  }
  // By default the job copies into the folders shown on both sides.
  CopyJob job{shell_, preferences_, mac_, macList_, pcList_, mac_.CurrentFolder(), PcFolder()};
  if (intoRow && IsDropFolder(toMacintosh ? ListSide::kMac : ListSide::kPc, *intoRow)) {
    // A Mac path row or folder row gives its id, which is a folder ID for both kinds. A PC path
    // row i gives the first i+1 components, so row 1 of [/, home, ann] gives /home. A PC folder
    // row joins its name to the shown folder.
    if (toMacintosh) {
      job.macFolderId = macList_.Rows()[*intoRow].id;
    } else if (*intoRow < pcList_.FirstContentRow()) {
      job.pcFolder.clear();
      for (size_t i = 0; i <= *intoRow; ++i) job.pcFolder = JoinPcPath(job.pcFolder, pcPath_[i]);
    } else {
      job.pcFolder = JoinPcPath(job.pcFolder, pcList_.Rows()[*intoRow].name);
    }
  }
  if (toMacintosh) {
    copyEngine_->CopyToMacintosh(job);
    FillMacList();
  } else {
    copyEngine_->CopyToPc(job);
    FillPcList();
  }
  StorePreferences();  // Auto-Detect keeps the type it detected last
  RecomputeState();
  return true;
}

bool ClientWindow::EditPreferences(UiDialogs& dialogs) {
  // The form edits a copy, and preferences_ changes only when the dialog is accepted.
  PreferencesForm form(preferences_);
  if (dialogs.EditPreferences(form)) preferences_ = form.Accept();
  StorePreferences();
  return true;
}

void ClientWindow::AttachImages(const std::vector<std::string>& paths) {
  bool attachedAny = false;
  for (const std::string& path : paths) {
    const MacVolumeSession::UnitAttach attached = mac_.AttachImage(path);
    if (attached.unit) {
      attachedAny = true;
    } else {
      shell_.ShowMessage(ui_text::Status("Cannot attach the disk image: " + attached.error));
    }
  }
  // When nothing was attached, nothing is rescanned and the listener is not told.
  if (!attachedAny) return;
  if (imagesChanged_) imagesChanged_(mac_.ImagePaths());
  // With a volume open the volume list is not on screen, so the scan waits until the volume is
  // left.
  if (mac_.IsOpen()) {
    rescanWhenLeaving_ = true;
  } else {
    static_cast<void>(mac_.ScanVolumes());
    FillMacList();
  }
  RecomputeState();
}

void ClientWindow::RefreshPcList() {
  std::vector<std::string> selected;
  // The selection is remembered by name, for content rows only, and restored after the refill to
  // rows with the same names.
  for (const size_t row : pcList_.SelectedIndices()) {
    if (row >= pcList_.FirstContentRow()) selected.push_back(pcList_.Rows()[row].name);
  }
  // A folder removed by another program: its nearest parent that is still there.
  while (pcPath_.size() > 1 && !IsPcFolder(PcFolder())) pcPath_.pop_back();
  // A one-component path, a root, is kept even when it is unreadable. FillPcList then reports the
  // failure and shows the roots.
  FillPcList();
  for (size_t row = pcList_.FirstContentRow(); row < pcList_.RowCount(); ++row) {
    if (std::find(selected.begin(), selected.end(), pcList_.Rows()[row].name) != selected.end()) {
      pcList_.Select(row);
    }
  }
  RecomputeState();
}

void ClientWindow::RefreshLists() {
  std::vector<uint32_t> selectedIds;
  // The Mac selection is remembered by id: a catalog ID inside a volume, or the volume index in
  // the volume list.
  for (const size_t row : macList_.SelectedIndices()) {
    if (row >= macList_.FirstContentRow()) selectedIds.push_back(macList_.Rows()[row].id);
  }
  FillMacList();
  for (size_t row = macList_.FirstContentRow(); row < macList_.RowCount(); ++row) {
    const uint32_t id = macList_.Rows()[row].id;
    if (std::find(selectedIds.begin(), selectedIds.end(), id) != selectedIds.end()) macList_.Select(row);
  }
  // The PC side is refreshed afterwards and restores its own selection.
  RefreshPcList();
}

bool ClientWindow::DetachImage() {
  std::optional<size_t> volume;
  // The volume is the open one or else the single selected volume row. ImageOfVolume tells whether
  // that volume comes from an attached image.
  if (mac_.IsOpen()) {
    volume = mac_.OpenVolumeIndex();
  } else if (const std::vector<size_t> selected = macList_.SelectedIndices(); selected.size() == 1) {
    volume = macList_.Rows()[selected.front()].id;
  }
  if (!volume) {
    shell_.ShowMessage(ui_text::Precondition(ui_text::kDetachNeedsVolume));
    return false;
  }
  const std::optional<size_t> image = mac_.ImageOfVolume(*volume);
  if (!image) {
    shell_.ShowMessage(ui_text::Precondition(ui_text::kDetachNotAnImage));
    return false;
  }
  shell_.SetWaitCursor(true);
  // The volume is closed before its image is detached.
  macPath_.clear();
  mac_.CloseVolume();
  mac_.DetachImage(*image);
  rescanWhenLeaving_ = false;  // the detach scanned
  FillMacList();
  shell_.SetWaitCursor(false);
  if (imagesChanged_) imagesChanged_(mac_.ImagePaths());
  RecomputeState();
  return true;
}

void ClientWindow::DropOnMac(const std::vector<std::string>& pcPaths, std::optional<size_t> intoRow) {
  // The dropped items by the folder that holds them, in the order they come.
  std::vector<std::pair<std::string, std::vector<std::string>>> byFolder;
  for (const std::string& dropped : pcPaths) {
    // Trailing separators are dropped first, so the file name is the last component: /a/b/ gives
    // folder /a and name b.
    const std::filesystem::path path(NormalPcPath(dropped));
    const std::string folder = path.parent_path().string();
    auto group = std::find_if(byFolder.begin(), byFolder.end(),
                              [&folder](const auto& entry) { return entry.first == folder; });
    if (group == byFolder.end()) group = byFolder.insert(byFolder.end(), {folder, {}});
    group->second.push_back(path.filename().string());
  }
  for (const auto& [folder, names] : byFolder) {
    // Each group is shown in the PC list, its dropped names are selected, and it is copied as an
    // ordinary Copy to Macintosh. A group is skipped when its folder cannot be shown or none of
    // its names is listed, as with hidden names.
    if (!ShowPcFolder(folder)) continue;
    std::vector<size_t> rows;
    for (size_t row = pcList_.FirstContentRow(); row < pcList_.RowCount(); ++row) {
      if (std::find(names.begin(), names.end(), pcList_.Rows()[row].name) != names.end()) {
        rows.push_back(row);
      }
    }
    if (rows.empty()) continue;
    SetSelection(ListSide::kPc, rows);
    // A refused copy stops the groups that remain, and the PC list stays at the last folder shown.
    if (!CopyToMacintosh(intoRow)) break;
  }
}

}  // namespace tessaport
