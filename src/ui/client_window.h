// The behaviour of the client window: the Macintosh list (the Volume list, or the path
// rows and contents of the folder shown in the open volume) and the PC list (the roots, or
// the path rows and contents of a PC folder), their selection and navigation, the status
// lines, the command state flags, the commands New Folder, Delete, Mount and the two
// copies, and the start-up and shut-down steps with the settings. It talks to the user
// through a Shell and the UiDialogs; a front end shows its lists and reports clicks.
//
// Path rows have no bound: folders of any depth can be entered on either side.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "ui/list_model.h"
#include "pcfs/pc_roots.h"
#include "pcfs/selection_walk.h"
#include "transfer/preferences.h"
#include "transfer/settings_store.h"
#include "transfer/shell.h"
#include "ui/command_state.h"
#include "ui/copy_engine.h"
#include "ui/free_space_text.h"
#include "ui/mac_volume_session.h"
#include "ui/row_details.h"
#include "ui/ui_dialogs.h"

namespace tessaport {

enum class ListSide : uint8_t { kMac, kPc };

class ClientWindow {
 public:
  using RootLister = std::function<std::vector<PcRoot>()>;

  // `roots` lists the PC roots (ListPcRoots unless a test gives its own).
  ClientWindow(Shell& shell, MacVolumeSession& mac, SettingsStore& settings,
               RootLister roots = ListPcRoots);
  ClientWindow(const ClientWindow&) = delete;
  ClientWindow& operator=(const ClientWindow&) = delete;

  // Start-up: attaches `images`, scans for volumes, loads the preferences, shows the
  // Volume list and the PC folder `pcFolder` (the roots when it is empty or cannot be
  // placed under one). False when the program cannot run; the message has been shown.
  [[nodiscard]] bool Start(const std::vector<std::string>& images, const std::string& pcFolder);
  // Shut-down: saves the preferences.
  void Shutdown();
  // Images opened from a file manager: opens the first volume found on the first of the
  // attached `images` that holds one, as a double-click on its Volume list row does. False
  // (the Volume list stays) when none of them holds a volume.
  bool OpenFirstVolumeOf(const std::vector<std::string>& images);

  void SetNumberGrouping(NumberGrouping grouping) { grouping_ = std::move(grouping); }
  void SetCopyEngine(CopyEngine* engine) { copyEngine_ = engine; }
  // Called with the attached images' paths each time they change, so that they can be
  // remembered at once.
  using ImagesChanged = std::function<void(const std::vector<std::string>&)>;
  void SetImagesChanged(ImagesChanged changed) { imagesChanged_ = std::move(changed); }

  const ListModel& MacList() const { return macList_; }
  const ListModel& PcList() const { return pcList_; }
  // The row's text as shown (UTF-8): names, volume names, root paths.
  std::string RowText(ListSide side, size_t row) const;
  // A Volume list row's note beside the name ("work.img, read-only") and its longer
  // description (the image's path, the partition, the size); empty for other rows.
  std::string VolumeNote(size_t row) const;
  std::string VolumeDescription(size_t row) const;
  // A content row's size, kind, date, type and creator; null for other rows.
  const RowDetails* Details(ListSide side, size_t row) const;
  const NumberGrouping& Grouping() const { return grouping_; }
  const std::string& MacStatusLine() const { return macStatus_; }
  const std::string& PcStatusLine() const { return pcStatus_; }
  // 0 for the Volume list, else 1 + the folders entered below the volume's root.
  size_t MacDepth() const { return macPath_.size(); }
  // 0 for the roots, else 1 + the folders entered below the root.
  size_t PcDepth() const { return pcPath_.size(); }
  // The PC folder shown; empty at the roots.
  std::string PcFolder() const;
  CommandState State() const { return state_; }
  Preferences& Prefs() { return preferences_; }
  const Preferences& Prefs() const { return preferences_; }

  // The user's selection in one list. The other list's selection is cleared (selection is
  // exclusive) and the flags recomputed; true when that cleared rows of the other list.
  bool SetSelection(ListSide side, const std::vector<size_t>& rows);

  // Navigation by double-click on a row.
  void DoubleClickMac(size_t row);
  void DoubleClickPc(size_t row);
  // To the parent of the folder a list shows (from a volume's root: the Volume list; from
  // a root: the roots), as a double-click on its last path row does.
  void GoUp(ListSide side);

  // The commands: true when they ran, false when their precondition failed (explained).
  bool NewFolder(UiDialogs& dialogs);
  bool Delete();
  bool Mount();
  // A copy goes to the folder the other list shows, or into the folder of row `intoRow`
  // of that list (a folder row or a path row: where items were dropped).
  bool CopyToMacintosh(std::optional<size_t> intoRow = std::nullopt);
  bool CopyToPc(std::optional<size_t> intoRow = std::nullopt);
  // True when row `row` of a list is a folder that a drop can go into.
  bool IsDropFolder(ListSide side, size_t row) const;
  bool EditPreferences(UiDialogs& dialogs);

  // Attaches images and reports those that cannot be; the Volume list is rebuilt now when
  // no volume is open, else when the volume is left.
  void AttachImages(const std::vector<std::string>& paths);
  // "Detach Disk Image": detaches the image of the volume selected in the Volume list, or
  // of the open volume (which is closed first). False when there is none (explained).
  bool DetachImage();
  // PC files or folders dropped on the Macintosh list (on row `intoRow` when it is a
  // folder): the PC list goes to their folder, selects them, and they are copied (one copy
  // per folder they come from).
  void DropOnMac(const std::vector<std::string>& pcPaths, std::optional<size_t> intoRow = std::nullopt);

  // Refills the PC list from its folder (changed by other programs), keeping the selection
  // of the rows still there; a folder that is gone gives way to its nearest parent.
  void RefreshPcList();
  // Refills both lists, keeping their selections.
  void RefreshLists();

  // Shows `folder` in the PC list (placed under the longest root that holds it); false when
  // no root holds it.
  bool ShowPcFolder(const std::string& folder);

  void FillMacList();
  void FillPcList();
  void RecomputeState();

  // The session the Macintosh list shows, for the dialogs of its items.
  MacVolumeSession& Session() { return mac_; }
  // The folder of path row `level` was renamed (Mac Roman); level 0 is the volume, whose
  // entry in the Volume list follows at the next scan.
  void MacLevelRenamed(size_t level, const std::string& macName);

 private:
  struct MacLevel {
    std::string name;  // Mac Roman
    uint32_t folderId;
  };

  void ApplyFolderLevels(size_t depth);  // keeps the first `depth` Macintosh levels
  void LeaveVolume();
  // Asks before a volume on a drive of this machine is opened for writing.
  void AskDriveWrites(size_t volumeIndex);
  void DeletePcSelection();
  void DeleteMacSelection();
  // The Macintosh path of an item the walk delivered, from the volume's name (UTF-8).
  std::string MacShownPath(std::span<const WalkItem> walkPath, const WalkItem& item) const;
  // Why a writing command cannot act on the open volume; nothing when it can.
  bool MacVolumeReadOnly() const;
  void MakeMacFolder(const std::string& name);
  void MakePcFolder(const std::string& name);
  bool RunCopy(bool toMacintosh, std::optional<size_t> intoRow);
  // Stores the preferences when they differ from those last stored.
  void StorePreferences();

  Shell& shell_;
  MacVolumeSession& mac_;
  SettingsStore& settings_;
  RootLister roots_;
  CopyEngine* copyEngine_ = nullptr;
  ImagesChanged imagesChanged_;
  NumberGrouping grouping_;
  Preferences preferences_;
  Preferences storedPreferences_;

  ListModel macList_;
  ListModel pcList_;
  std::vector<MacLevel> macPath_;
  // Component 0 is a root's path, then the name of each folder below it.
  std::vector<std::string> pcPath_;
  std::vector<PcRoot> pcRoots_;  // the roots the list shows at depth 0
  std::vector<VolumeSource> volumeSources_;  // beside the Volume list's rows
  std::vector<RowDetails> macDetails_;        // beside the lists' rows (empty for path rows)
  std::vector<RowDetails> pcDetails_;
  std::string macStatus_;
  std::string pcStatus_;
  CommandState state_;
  bool rescanWhenLeaving_ = false;
};

}  // namespace tessaport
