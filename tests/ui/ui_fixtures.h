// What the client window tests share: a small HFS volume made by hfsutils, scripted
// dialogs, a writer and a copy engine that record their calls, and a client window on a
// PC tree whose only root is a temporary folder.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/scripted_shell.h"
#include "fixtures/temp_dir.h"
#include "transfer/memory_settings_store.h"
#include "ui/client_window.h"
#include "ui/copy_engine.h"
#include "ui/format_editor.h"
#include "ui/mac_info_form.h"
#include "ui/mac_writer.h"
#include "ui/pc_info_form.h"
#include "ui/resource_browser.h"
#include "ui/ui_dialogs.h"

namespace tessaport::testing {

// A 1440K image "UI Test" holding, in the root: folders "Alpha" (holding "Inner", which
// holds "deep file") and "beta", an invisible folder "Ghost", the files "zeta" and
// "Apple", and an invisible file "secret". Made once per test program; copy it to change.
const std::string& UiVolumePath();

// Answers the New Folder and Preferences dialogs from a script and records each request.
class ScriptedDialogs : public UiDialogs {
 public:
  std::optional<std::string> AskNewFolderName(const NewFolderRequest& request) override;
  bool EditPreferences(PreferencesForm& form) override;
  bool EditMacInfo(MacInfoForm& form) override;
  bool EditPcInfo(PcInfoForm& form) override;
  void InspectResources(ResourceBrowser& inspector) override;
  void EditFormat(FormatEditor& editor, const std::function<void()>& format) override;
  void ShowAbout() override { calls.push_back("about"); }
  void ShowHelp() override { calls.push_back("help"); }
  void CloseMainWindow() override { calls.push_back("close"); }

  std::vector<std::optional<std::string>> folderNames;  // answers, in order
  std::vector<NewFolderRequest> folderRequests;
  // Applied to the form before the dialog closes; the dialog ends with `preferencesOk`.
  std::function<void(PreferencesForm&)> preferencesClicks;
  bool preferencesOk = true;
  std::vector<std::string> calls;

  // The information dialogs: each step is one press of the user, after typing into the
  // form: true for OK (the form's Accept runs), false for Cancel. With no step left the
  // dialog is cancelled. The forms as the dialogs opened are kept.
  std::deque<std::function<bool(MacInfoForm&)>> macInfoSteps;
  std::deque<std::function<bool(PcInfoForm&)>> pcInfoSteps;
  std::vector<MacInfoForm> macInfoShown;
  std::vector<PcInfoForm> pcInfoShown;
  // What the user does in the Resource Inspector before Exit.
  std::function<void(ResourceBrowser&)> inspectorClicks;
  std::vector<std::vector<std::string>> inspectorRows;
  // What the user does in the Format dialog before Done: `format` is its Format button.
  std::function<void(FormatEditor&, const std::function<void()>& format)> formatClicks;
  // The Shell that the dialogs' own message boxes use.
  Shell* shell = nullptr;
};

// Records each call as "create 2 Name", "file 18 a", "folder 2 F"; fails the names in
// `refuse`.
class RecordingWriter : public MacWriter {
 public:
  FileResult CreateMacFolder(uint32_t parentId, std::string_view name) override;
  FileResult DeleteMacFile(uint32_t parentId, std::string_view name) override;
  FileResult DeleteMacFolder(uint32_t parentId, std::string_view name) override;

  std::vector<std::string> calls;
  std::vector<std::string> refuse;

 private:
  FileResult Record(const char* what, uint32_t parentId, std::string_view name);
};

// Records each copy with the selection of its source list and the folders it was given.
class RecordingCopyEngine : public CopyEngine {
 public:
  void CopyToMacintosh(CopyJob& job) override;
  void CopyToPc(CopyJob& job) override;
  // "to mac: a, b | folder /pc/x | mac 2"
  std::vector<std::string> copies;
};

// A client window over a fresh session, its PC side rooted at a temporary folder.
struct ClientFixture {
  ClientFixture();
  // Starts on `images` with the PC list at `pcFolder` (the root folder when empty).
  bool Start(const std::vector<std::string>& images, const std::string& pcFolder = "");
  // The rows' texts as the list shows them.
  std::vector<std::string> Texts(ListSide side) const;
  // The index of the row showing `text`; fails the test when there is none.
  size_t RowOf(ListSide side, const std::string& text) const;

  TempDir dir;
  std::string pcRoot;
  ScriptedShell shell;
  ScriptedDialogs dialogs;
  MemorySettingsStore settings;
  MacVolumeSession session;
  ClientWindow client;
};

}  // namespace tessaport::testing
