/*
 * Builds the shared HFS test volume and the recording test doubles declared in the header.
 * BuiltUiVolume formats an image with hfsutils and fills it, then reopens it with HfsImageEditor
 * to set a folder's Finder flag in place; UiVolumePath builds it once through a function-local
 * static. ScriptedDialogs answers from FIFO scripts and records every request, while
 * RecordingWriter and RecordingCopyEngine turn each call into a string that tests compare.
 * ClientFixture gives the dialogs its scripted shell and gives the client a PC root list holding
 * only its temporary folder.
 */
#include "ui/ui_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "fixtures/hfs_image_editor.h"
#include "fixtures/hfsutils_image.h"
#include "fixtures/sample_volumes.h"
#include "hfs/catalog_layout.h"

namespace tessaport::testing {

namespace {

struct BuiltUiVolume {
  // The temporary folder lives as long as this object, which UiVolumePath keeps in a static, so
  // the image stays on disk for the whole test program.
  std::unique_ptr<TempDir> dir = std::make_unique<TempDir>();
  std::string path;

  BuiltUiVolume() {
    path = dir->File("ui.img");
    std::optional<HfsutilsImage> image = HfsutilsImage::Format(path, 1440, "UI Test");
    // A failed format is reported as a test failure and leaves path naming an image that was never
    // built.
    if (!image) {
      ADD_FAILURE() << "hformat failed";
      return;
    }
    // The && chain stops at the first failing step. The order matters: "Alpha" must exist before
    // "Alpha:Inner", and "secret" before SetInvisible marks it.
    bool ok = image->MakeFolder("Alpha") && image->MakeFolder("Alpha:Inner") &&
              image->MakeFolder("beta") && image->MakeFolder("Ghost") &&
              image->PutData("Alpha:Inner:deep file", PatternBytes(10, 1)) &&
              image->PutData("zeta", PatternBytes(20, 2)) &&
              image->PutData("Apple", PatternBytes(30, 3)) &&
              image->PutData("secret", PatternBytes(40, 4)) && image->SetInvisible("secret", true);
    EXPECT_TRUE(ok) << "building the UI test volume";
    image.reset();  // hfsutils lets go of the image
    // hattrib marks files only: the folder's Finder flags are set in place.
    HfsImageEditor editor(path);
    // Parent ID 2 is the HFS root folder's catalog ID.
    const HfsImageEditor::LeafRecord ghost = editor.FindCatalogRecord(2, "Ghost");
    // When the record is not found, nothing is changed and the image is not saved again.
    if (ghost.node != nullptr) {
      // The Finder flags are a big-endian word at offset 8 of the folder's Finder info, so
      // flags[0] is its high byte; the bit set there is what lists Ghost as invisible.
      uint8_t* flags = ghost.Data() + catalog::kFolderFinderInfo + 8;
      flags[0] |= 0x40;
      editor.Save();
    }
  }
};

}  // namespace

const std::string& UiVolumePath() {
  // A function-local static is built on the first call only, and every later test reuses the same
  // image.
  static BuiltUiVolume built;
  return built.path;
}

// The request is recorded even when no answer is scripted. A scripted std::nullopt is handed back
// like any other answer; only an empty script fails the test.
std::optional<std::string> ScriptedDialogs::AskNewFolderName(const NewFolderRequest& request) {
  folderRequests.push_back(request);
  if (folderNames.empty()) {
    ADD_FAILURE() << "unscripted New Folder dialog";
    return std::nullopt;
  }
  // Answers are taken from the front, so they are used in the order they were pushed.
  std::optional<std::string> name = folderNames.front();
  folderNames.erase(folderNames.begin());
  return name;
}

bool ScriptedDialogs::EditPreferences(PreferencesForm& form) {
  calls.push_back("preferences");
  // The result does not depend on what the clicks changed; preferencesOk alone decides how the
  // dialog ends.
  if (preferencesClicks) preferencesClicks(form);
  return preferencesOk;
}

namespace {

// Each step edits the form and returns true for OK or false for Cancel. After an OK, Accept runs;
// kClose ends the dialog with true, and any other result goes on to the next step, like a dialog
// that stays open. With no steps left it returns false. Accept dereferences shell, so shell must
// be set before any OK step; ClientFixture does this.
template <typename Form>
bool RunSteps(Form& form, std::deque<std::function<bool(Form&)>>& steps, Shell* shell) {
  while (!steps.empty()) {
    // The step is copied before pop_front, because a reference to the front element would dangle
    // once it is popped.
    const std::function<bool(Form&)> step = steps.front();
    steps.pop_front();
    if (!step(form)) return false;
    if (form.Accept(*shell) == DialogEnd::kClose) return true;
  }
  return false;
}

}  // namespace

bool ScriptedDialogs::EditMacInfo(MacInfoForm& form) {
  // The copy is taken before the steps run, so it records the form as the dialog opened it.
  macInfoShown.push_back(form);
  return RunSteps(form, macInfoSteps, shell);
}

bool ScriptedDialogs::EditPcInfo(PcInfoForm& form) {
  pcInfoShown.push_back(form);
  return RunSteps(form, pcInfoSteps, shell);
}

void ScriptedDialogs::InspectResources(ResourceBrowser& inspector) {
  // The rows are captured before the clicks, so a test sees what the inspector showed on opening.
  inspectorRows.push_back(inspector.Rows());
  if (inspectorClicks) inspectorClicks(inspector);
}

void ScriptedDialogs::EditFormat(FormatEditor& editor, const std::function<void()>& format) {
  calls.push_back("format");
  if (formatClicks) formatClicks(editor, format);
}

FileResult RecordingWriter::Record(const char* what, uint32_t parentId, std::string_view name) {
  calls.push_back(std::string(what) + " " + std::to_string(parentId) + " " + std::string(name));
  // The call is recorded even when refused; only names listed exactly in refuse give kFailed.
  return std::find(refuse.begin(), refuse.end(), name) != refuse.end() ? FileResult::kFailed
                                                                       : FileResult::kOk;
}

FileResult RecordingWriter::CreateMacFolder(uint32_t parentId, std::string_view name) {
  return Record("create", parentId, name);
}
FileResult RecordingWriter::DeleteMacFile(uint32_t parentId, std::string_view name) {
  return Record("file", parentId, name);
}
FileResult RecordingWriter::DeleteMacFolder(uint32_t parentId, std::string_view name) {
  return Record("folder", parentId, name);
}

namespace {

// Selected names are joined with ", " in the order SelectedIndices returns them: selecting rows 0
// and 3 of Volume, Inner, Docs, Letter gives "Volume, Letter".
std::string SelectedNames(const ListModel& list) {
  std::string names;
  for (const size_t row : list.SelectedIndices()) {
    names += (names.empty() ? "" : ", ") + list.Rows()[row].name;
  }
  return names;
}

std::string Describe(const char* direction, const ListModel& source, const CopyJob& job) {
  return std::string(direction) + ": " + SelectedNames(source) + " | folder " + job.pcFolder +
         " | mac " + std::to_string(job.macFolderId);
}

}  // namespace

void RecordingCopyEngine::CopyToMacintosh(CopyJob& job) {
  // A copy to the Macintosh takes its selection from the PC list, the source.
  copies.push_back(Describe("to mac", job.pcList, job));
}
void RecordingCopyEngine::CopyToPc(CopyJob& job) {
  copies.push_back(Describe("to pc", job.macList, job));
}

// This relies on member order: dir is declared before pcRoot, and shell, session and settings
// before client. The lambda reads pcRoot each time it runs.
ClientFixture::ClientFixture()
    : pcRoot(dir.Path().string()),
      client(shell, session, settings, [this] {
        return std::vector<PcRoot>{{PcRootKind::kHome, pcRoot}};
      }) {
  // The dialogs' own message boxes go to the same scripted shell, so they appear in
  // shell.Messages().
  dialogs.shell = &shell;
}

bool ClientFixture::Start(const std::vector<std::string>& images, const std::string& pcFolder) {
  return client.Start(images, pcFolder.empty() ? pcRoot : pcFolder);
}

std::vector<std::string> ClientFixture::Texts(ListSide side) const {
  std::vector<std::string> texts;
  const ListModel& list = side == ListSide::kMac ? client.MacList() : client.PcList();
  for (size_t row = 0; row < list.RowCount(); ++row) texts.push_back(client.RowText(side, row));
  return texts;
}

// On a miss, the expectation fails and the returned index equals the row count, one past the last
// row.
size_t ClientFixture::RowOf(ListSide side, const std::string& text) const {
  const std::vector<std::string> texts = Texts(side);
  const auto found = std::find(texts.begin(), texts.end(), text);
  EXPECT_NE(found, texts.end()) << "no row " << text;
  return static_cast<size_t>(found - texts.begin());
}

}  // namespace tessaport::testing
