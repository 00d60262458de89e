#include "ui/client_window.h"

#include <algorithm>
#include <filesystem>

#include "disk/image/image_file.h"
#include "disk/size_text.h"
#include "hfs/mac_roman.h"
#include "pcfs/pc_file_system.h"
#include "pcfs/pc_name.h"
#include "pcfs/pc_walk.h"
#include "transfer/mac_selection_walk.h"
#include "ui/ui_messages.h"

namespace tessaport {

namespace {

constexpr uint32_t kMacNameLimit = 31;
constexpr uint32_t kPcNameLimit = 250;

void SortByPcName(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return ComparePcNames(a, b) < 0; });
}

// True when `path` is `root` or lies below it.
bool IsUnderRoot(const std::string& path, const std::string& root) {
  if (root == "/") return !path.empty() && path[0] == '/';
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

std::string NormalPcPath(const std::string& path) {
  std::string normal = std::filesystem::path(path).lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

}  // namespace

ClientWindow::ClientWindow(Shell& shell, MacVolumeSession& mac, SettingsStore& settings,
                           RootLister roots)
    : shell_(shell), mac_(mac), settings_(settings), roots_(std::move(roots)) {}

bool ClientWindow::Start(const std::vector<std::string>& images, const std::string& pcFolder) {
  for (const std::string& image : images) {
    const AttachResult attached = mac_.AttachImage(image);
    if (!attached.unit) shell_.ShowMessage(ui_text::Status("Cannot attach the disk image: " + attached.error));
  }
  // The drives' notes (no medium, no permission) are no reason to stop the user.
  static_cast<void>(mac_.AttachMachineDrives());
  if (mac_.ScanVolumes() == ScanResult::kUnusable) {
    shell_.ShowMessage(ui_text::Status(ui_text::kUnableToInitialize));
    return false;
  }
  preferences_ = LoadPreferences(settings_);
  macPath_.clear();
  FillMacList();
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

bool ClientWindow::OpenFirstVolumeOf(const std::vector<std::string>& images) {
  if (mac_.IsOpen()) return false;
  const std::vector<VolumeEntry>& volumes = mac_.Volumes();
  for (const std::string& image : images) {
    // The image is known by its file, whatever path named it when it was attached.
    const ImageFile::OpenResult opened = ImageFile::Open(image, true);
    if (!opened.file) continue;
    const FileIdentity identity = opened.file->Identity();
    for (const AttachedImage& attached : mac_.Disks().attachedImages) {
      if (attached.file != identity) continue;
      for (size_t row = 0; row < macList_.RowCount(); ++row) {
        const uint32_t index = macList_.Rows()[row].id;
        if (index < volumes.size() && volumes[index].unit == attached.unit) {
          DoubleClickMac(row);
          return mac_.IsOpen();
        }
      }
    }
  }
  return false;
}

std::string ClientWindow::PcFolder() const {
  std::string path;
  for (const std::string& component : pcPath_) path = JoinPcPath(path, component);
  return path;
}

std::string ClientWindow::RowText(ListSide side, size_t row) const {
  const ListModel& list = side == ListSide::kMac ? macList_ : pcList_;
  if (row >= list.RowCount()) return {};
  const std::string& name = list.Rows()[row].name;
  return side == ListSide::kMac ? MacRomanToUtf8(name) : name;
}

// ---- Lists ----

void ClientWindow::FillMacList() {
  macList_.Clear();
  if (!mac_.IsOpen()) {
    const std::vector<VolumeEntry>& volumes = mac_.Volumes();
    for (size_t i = 0; i < volumes.size(); ++i) {
      macList_.AddRow(RowKind::kVolume, volumes[i].name, static_cast<uint32_t>(i));
    }
    macStatus_.clear();
    return;
  }
  macStatus_ = FreeSpaceText(mac_.FreeBytes(), grouping_);
  for (const MacLevel& level : macPath_) macList_.AddPathRow(level.name, level.folderId);
  std::vector<MacFolderEntry> entries;
  const MacListStatus status = mac_.ListFolder(mac_.CurrentFolder(), entries);
  for (const MacFolderEntry& entry : entries) {
    if (entry.kind == MacEntryKind::kFolder) macList_.AddRow(RowKind::kFolder, entry.name, entry.id);
  }
  for (const MacFolderEntry& entry : entries) {
    if (entry.kind == MacEntryKind::kFile && (entry.finderFlags & catalog::kInvisibleFlag) == 0) {
      macList_.AddRow(RowKind::kFile, entry.name, entry.id);
    }
  }
  if (status != MacListStatus::kOk) {
    shell_.ShowMessage(ui_text::Status(std::string("Tessaport could not read this folder to its end: ") +
                                       MacListStatusText(status) + "."));
  }
}

void ClientWindow::FillPcList() {
  pcList_.Clear();
  if (pcPath_.empty()) {
    pcRoots_ = roots_();
    for (const PcRoot& root : pcRoots_) {
      pcList_.AddRow(RowKind::kVolume, root.path, static_cast<uint32_t>(root.kind));
    }
    pcStatus_.clear();
    return;
  }
  const std::string folder = PcFolder();
  const PcFolderListing listing = ListPcFolder(folder);
  if (listing.status != PcStatus::kOk) {
    shell_.ShowMessage(ui_text::PcFolderError(listing.entries.empty() ? ui_text::kPcFolderUnreadable
                                                                      : ui_text::kPcFolderReadStopped));
    pcPath_.clear();
    FillPcList();
    return;
  }
  std::vector<std::string> folders;
  std::vector<std::string> files;
  for (const PcDirEntry& entry : listing.entries) {
    if (IsHiddenPcName(entry.name)) continue;
    (entry.info.kind == PcItemKind::kFolder ? folders : files).push_back(entry.name);
  }
  SortByPcName(folders);
  SortByPcName(files);
  for (const std::string& component : pcPath_) pcList_.AddPathRow(component);
  for (std::string& name : folders) pcList_.AddRow(RowKind::kFolder, std::move(name));
  for (std::string& name : files) pcList_.AddRow(RowKind::kFile, std::move(name));
  const std::optional<uint64_t> freeBytes = PcFreeBytes(folder);
  pcStatus_ = freeBytes ? FreeSpaceText(*freeBytes, grouping_) : std::string();
}

void ClientWindow::RecomputeState() {
  state_ = ComputeCommandState(pcList_.SelectedCount(), macList_.SelectedCount(), MacDepth(),
                               PcDepth());
}

bool ClientWindow::SetSelection(ListSide side, const std::vector<size_t>& rows) {
  ListModel& list = side == ListSide::kMac ? macList_ : pcList_;
  ListModel& other = side == ListSide::kMac ? pcList_ : macList_;
  list.ClearSelection();
  for (const size_t row : rows) list.Select(row);
  const bool clearedOther = other.SelectedCount() > 0;
  other.ClearSelection();
  RecomputeState();
  return clearedOther;
}

// ---- Navigation ----

void ClientWindow::DoubleClickMac(size_t row) {
  if (row >= macList_.RowCount()) return;
  shell_.SetWaitCursor(true);
  pcList_.ClearSelection();
  const ListRow clicked = macList_.Rows()[row];
  bool moved = true;
  if (!mac_.IsOpen()) {
    AskDriveWrites(clicked.id);
    switch (mac_.OpenVolume(clicked.id)) {
      case OpenVolumeResult::kOk:
        macPath_ = {{mac_.VolumeName(), MacVolumeSession::kRootFolderId}};
        mac_.SetCurrentFolder(MacVolumeSession::kRootFolderId);
        break;
      case OpenVolumeResult::kNoDisk:
        shell_.ShowMessage(ui_text::Status(ui_text::kNoDiskInDrive));
        moved = false;
        break;
      case OpenVolumeResult::kNotHfs:
        shell_.ShowMessage(ui_text::Status(ui_text::kNotValidMacDisk));
        moved = false;
        break;
    }
  } else if (row < macList_.FirstContentRow()) {
    // The last path row goes to the parent (from the root: to the Volume list); another
    // goes to that row's folder.
    ApplyFolderLevels(row + 1 == macPath_.size() ? row : row + 1);
  } else if (clicked.kind == RowKind::kFolder) {
    macPath_.push_back({clicked.name, clicked.id});
    mac_.SetCurrentFolder(clicked.id);
  } else {
    moved = false;
  }
  if (moved) FillMacList();
  shell_.SetWaitCursor(false);
  RecomputeState();
}

void ClientWindow::ApplyFolderLevels(size_t depth) {
  macPath_.resize(std::min(depth, macPath_.size()));
  if (macPath_.empty()) {
    LeaveVolume();
  } else {
    mac_.SetCurrentFolder(macPath_.back().folderId);
  }
}

void ClientWindow::AskDriveWrites(size_t volumeIndex) {
  const std::optional<DriveWriteRequest> drive = mac_.DriveAskingConsent(volumeIndex);
  if (!drive) return;
  std::string named = drive->name;
  if (drive->bytes > 0) named += ", " + SizeText(drive->bytes);
  Message question = ui_text::Question(ui_text::kAllowDriveWrites, named);
  question.buttons = MessageButtons::kYesNo;
  if (shell_.ShowMessage(question) != MessageAnswer::kYes) return;
  const AttachResult allowed = mac_.AllowDriveWrites(drive->unit);
  if (!allowed.unit) {
    shell_.ShowMessage(ui_text::Status(std::string(ui_text::kDriveStaysReadOnly) + allowed.error));
  }
}

void ClientWindow::LeaveVolume() {
  mac_.CloseVolume();
  if (rescanWhenLeaving_) {
    rescanWhenLeaving_ = false;
    static_cast<void>(mac_.ScanVolumes());
  }
}

void ClientWindow::DoubleClickPc(size_t row) {
  macList_.ClearSelection();
  if (row < pcList_.RowCount()) {
    const ListRow clicked = pcList_.Rows()[row];
    bool moved = true;
    if (pcPath_.empty()) {
      pcPath_ = {clicked.name};
    } else if (row < pcList_.FirstContentRow()) {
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

bool ClientWindow::ShowPcFolder(const std::string& folder) {
  const std::string path = NormalPcPath(folder);
  const std::vector<PcRoot> roots = roots_();
  const PcRoot* best = nullptr;
  for (const PcRoot& root : roots) {
    if (IsUnderRoot(path, root.path) && (best == nullptr || root.path.size() > best->path.size())) {
      best = &root;
    }
  }
  if (best == nullptr) return false;
  std::vector<std::string> components{best->path};
  const std::filesystem::path rest =
      std::filesystem::path(path).lexically_relative(std::filesystem::path(best->path));
  for (const auto& part : rest) {
    if (!part.empty() && part != ".") components.push_back(part.string());
  }
  pcPath_ = std::move(components);
  FillPcList();
  RecomputeState();
  return true;
}

// ---- Commands ----

bool ClientWindow::NewFolder(UiDialogs& dialogs) {
  const bool onPc = pcList_.SelectedCount() > 0;
  if (!state_.Has(CommandFlag::kNewFolder) || !(onPc || mac_.IsOpen()) || PcDepth() == 0) {
    shell_.ShowMessage(ui_text::Precondition(ui_text::kNewFolderNeedsSelection));
    return false;
  }
  if (!onPc && mac_.Writer() == nullptr) {
    shell_.ShowMessage(ui_text::NotAvailable("Creating Macintosh folders"));
    return true;
  }
  NewFolderRequest request;
  request.title = onPc ? "New PC Folder" : "New Macintosh Folder";
  request.maxLength = onPc ? kPcNameLimit : kMacNameLimit;
  if (const std::optional<std::string> name = dialogs.AskNewFolderName(request)) {
    onPc ? MakePcFolder(*name) : MakeMacFolder(*name);
  }
  RecomputeState();
  return true;
}

void ClientWindow::MakeMacFolder(const std::string& name) {
  const std::optional<std::string> macName = Utf8ToMacRoman(name);
  if (!macName || macName->empty() || macName->size() > kMacNameLimit ||
      macName->find(':') != std::string::npos) {
    shell_.ShowMessage(ui_text::Status(
        "A Macintosh folder name has 1 to 31 characters of the Macintosh character set and no "
        "colon."));
    return;
  }
  if (mac_.Writer()->CreateMacFolder(mac_.CurrentFolder(), *macName) != MacWriteStatus::kOk) {
    shell_.ShowMessage(ui_text::Status(ui_text::kMacFolderNotCreated));
  }
  FillMacList();
}

void ClientWindow::MakePcFolder(const std::string& name) {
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
  if (!state_.Has(CommandFlag::kDelete)) {
    shell_.ShowMessage(ui_text::Precondition(ui_text::kDeleteNeedsSelection));
    return false;
  }
  if (macList_.SelectedCount() == 0) {
    DeletePcSelection();
  } else {
    DeleteMacSelection();
  }
  RecomputeState();
  return true;
}

void ClientWindow::DeleteWalkedItems(const DeleteSide& side) {
  MessageAnswer answer = MessageAnswer::kYes;
  while (answer != MessageAnswer::kCancel) {
    const std::optional<WalkItem> item = side.next();
    if (!item) break;
    const std::string shownName = side.shownName(item->name);
    switch (item->kind) {
      case WalkItemKind::kEndOfFolder:
        continue;
      case WalkItemKind::kUnreadableFolder:
        shell_.ShowMessage(ui_text::Status("Unable to read the folder " + shownName + ": " + item->error + "."));
        continue;
      case WalkItemKind::kFolder:
      case WalkItemKind::kFile:
      case WalkItemKind::kFolderLink:  // a link is deleted as a file: what it points to stays
        break;
    }
    const bool folder = item->kind == WalkItemKind::kFolder;
    if (preferences_.confirmDeletes) {
      answer = shell_.ShowMessage(ui_text::Question(
          folder ? ui_text::kConfirmDeleteFolder : ui_text::kConfirmDeleteFile, shownName));
    }
    if (answer != MessageAnswer::kYes) continue;
    if (!(folder ? side.removeFolder(*item) : side.removeFile(*item))) {
      shell_.ShowMessage(ui_text::Status(folder ? ui_text::kFolderNotDeleted : ui_text::kFileNotDeleted));
    }
  }
}

void ClientWindow::DeletePcSelection() {
  const std::vector<size_t> selected = pcList_.SelectedIndices();
  if (!selected.empty() && selected.front() == 0 && pcList_.FirstContentRow() > 0) {
    // Row 0 is the root the user browses (the file system, the home folder, a medium).
    shell_.ShowMessage(ui_text::Status("Tessaport does not delete a root folder: " + pcPath_[0]));
    return;
  }
  PcWalk walk(pcList_, WalkOrder::kDelete);
  DeleteWalkedItems({
      [&walk] { return walk.Next(); },
      [](const std::string& name) { return name; },
      [&walk](const WalkItem& item) { return RemovePcFolder(walk.ItemPath(item)) == PcStatus::kOk; },
      [&walk](const WalkItem& item) { return DeletePcFile(walk.ItemPath(item)) == PcStatus::kOk; },
  });
  // A deleted path row's folder is gone: the list shows its parent.
  pcPath_.resize(std::min(walk.ChosenRow(), pcPath_.size()));
  FillPcList();
}

void ClientWindow::DeleteMacSelection() {
  MacWriter* writer = mac_.Writer();
  if (writer == nullptr) {
    shell_.ShowMessage(ui_text::NotAvailable("Deleting Macintosh files and folders"));
    return;
  }
  MacSelectionWalk walk(mac_, macList_, mac_.CurrentFolder(), WalkOrder::kDelete);
  DeleteWalkedItems({
      [&walk] { return walk.Next(); },
      [](const std::string& name) { return MacRomanToUtf8(name); },
      [&](const WalkItem& item) {
        return writer->DeleteMacFolder(walk.CurrentFolderId(), item.name) == MacWriteStatus::kOk;
      },
      [&](const WalkItem& item) {
        return writer->DeleteMacFile(walk.CurrentFolderId(), item.name) == MacWriteStatus::kOk;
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
  static_cast<void>(mac_.ScanVolumes());
  FillMacList();
  shell_.SetWaitCursor(false);
  if (mac_.Volumes().empty()) shell_.ShowMessage(ui_text::Status(ui_text::kNoVolumesFound));
  RecomputeState();
  return true;
}

bool ClientWindow::CopyToMacintosh() { return RunCopy(true); }
bool ClientWindow::CopyToPc() { return RunCopy(false); }

bool ClientWindow::RunCopy(bool toMacintosh) {
  if (!state_.Has(toMacintosh ? CommandFlag::kCopyToMac : CommandFlag::kCopyToPc)) {
    shell_.ShowMessage(ui_text::Precondition(toMacintosh ? ui_text::kCopyToMacNeedsSelection
                                                         : ui_text::kCopyToPcNeedsSelection));
    return false;
  }
  if (copyEngine_ == nullptr) {
    shell_.ShowMessage(ui_text::NotAvailable(toMacintosh ? "Copying files to the Macintosh volume"
                                                         : "Copying files to the PC"));
    return true;
  }
  CopyJob job{shell_, preferences_, mac_, macList_, pcList_, mac_.CurrentFolder(), PcFolder()};
  if (toMacintosh) {
    copyEngine_->CopyToMacintosh(job);
    FillMacList();
  } else {
    copyEngine_->CopyToPc(job);
    FillPcList();
  }
  RecomputeState();
  return true;
}

bool ClientWindow::EditPreferences(UiDialogs& dialogs) {
  PreferencesForm form(preferences_);
  if (dialogs.EditPreferences(form)) preferences_ = form.Accept();
  return true;
}

void ClientWindow::AttachImages(const std::vector<std::string>& paths) {
  bool attachedAny = false;
  for (const std::string& path : paths) {
    const AttachResult attached = mac_.AttachImage(path);
    if (attached.unit) {
      attachedAny = true;
    } else {
      shell_.ShowMessage(ui_text::Status("Cannot attach the disk image: " + attached.error));
    }
  }
  if (!attachedAny) return;
  if (mac_.IsOpen()) {
    rescanWhenLeaving_ = true;
  } else {
    static_cast<void>(mac_.ScanVolumes());
    FillMacList();
  }
  RecomputeState();
}

void ClientWindow::DropOnMac(const std::vector<std::string>& pcPaths) {
  // The dropped items by the folder that holds them, in the order they come.
  std::vector<std::pair<std::string, std::vector<std::string>>> byFolder;
  for (const std::string& dropped : pcPaths) {
    const std::filesystem::path path(NormalPcPath(dropped));
    const std::string folder = path.parent_path().string();
    auto group = std::find_if(byFolder.begin(), byFolder.end(),
                              [&folder](const auto& entry) { return entry.first == folder; });
    if (group == byFolder.end()) group = byFolder.insert(byFolder.end(), {folder, {}});
    group->second.push_back(path.filename().string());
  }
  for (const auto& [folder, names] : byFolder) {
    if (!ShowPcFolder(folder)) continue;
    std::vector<size_t> rows;
    for (size_t row = pcList_.FirstContentRow(); row < pcList_.RowCount(); ++row) {
      if (std::find(names.begin(), names.end(), pcList_.Rows()[row].name) != names.end()) {
        rows.push_back(row);
      }
    }
    if (rows.empty()) continue;
    SetSelection(ListSide::kPc, rows);
    if (!CopyToMacintosh()) break;
  }
}

}  // namespace tessaport
