// File Properties, the Resource Inspector and the Format dialog through their real widgets:
// typing into the Macintosh dialog renames and retypes the file (hfsutils reads it back),
// the PC dialog stays open when the extension question is answered No, the inspector's Get
// Resource waits for a selection, and a format runs beside the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "fixtures/hfsutils_image.h"
#include "fixtures/pc_tree.h"
#include "fixtures/sample_volumes.h"
#include "ui/qt/format_dialog.h"
#include "ui/qt/item_dialogs.h"
#include "ui/qt/main_window.h"
#include "ui/ui_fixtures.h"
#include "ui_qt/next_modal.h"

namespace tessaport::testing {
namespace {

using Texts = std::vector<std::string>;
namespace fs = std::filesystem;

// Clicks one standard button in the dialog's first QDialogButtonBox. Passing Cancel closes the
// dialog without accepting it.
void ClickOk(QDialog* dialog, QDialogButtonBox::StandardButton which = QDialogButtonBox::Ok) {
  dialog->findChild<QDialogButtonBox*>()->button(which)->click();
}

class ItemDialogsTest : public ::testing::Test {
 protected:
  ItemDialogsTest() {
    // Clears the stored application settings so that preferences left by an earlier test cannot
    // change this one.
    QSettings().clear();
    // The tests edit a copy, so the shared UI volume stays as it was built.
    image = CopyOfVolume(dir, UiVolumePath());
    pcRoot = (dir.Path() / "pc").string();
    MakePcTree(pcRoot, {"readme.txt"});
    window = std::make_unique<MainWindow>(settings, session);
    window->show();
    EXPECT_TRUE(window->Start({image}, pcRoot));
  }
  ~ItemDialogsTest() override { window.reset(); }

  // On a miss this adds a failure and returns 0, which is also a valid row.
  size_t RowOf(ListSide side, const std::string& text) {
    const ListModel& list = side == ListSide::kMac ? window->Client().MacList() : window->Client().PcList();
    for (size_t row = 0; row < list.RowCount(); ++row) {
      if (window->Client().RowText(side, row) == text) return row;
    }
    ADD_FAILURE() << "no row " << text;
    return 0;
  }
  void Select(ListSide side, const std::string& text) {
    window->Client().SetSelection(side, {RowOf(side, text)});
    window->View()->Refresh();
  }

  TempDir dir;
  std::string image;
  std::string pcRoot;
  QtSettingsStore settings;
  MacVolumeSession session;
  std::unique_ptr<MainWindow> window;
};

TEST_F(ItemDialogsTest, MacintoshDialogRenamesAndRetypes) {
  // Row 0 is the volume row, so double-clicking it opens the volume.
  window->Client().DoubleClickMac(0);
  Select(ListSide::kMac, "zeta");
  std::string description;
  // The handler is set up before the action is triggered, because the trigger returns only after
  // the dialog has closed.
  OnNextModal<MacInfoDialog>([&](MacInfoDialog* dialog) {
    description = dialog->findChild<QLineEdit*>("description")->text().toStdString();
    dialog->findChild<QLineEdit*>("name")->setText("zeta renamed");
    // A two-letter creator is expected back from hfsutils padded with spaces to four characters,
    // as "AB  ".
    dialog->findChild<QLineEdit*>("creator")->setText("AB");
    dialog->findChild<QLineEdit*>("type")->setText("TEXT");
    ClickOk(dialog);
  });
  window->Action(CommandId::kProperties)->trigger();
  EXPECT_FALSE(window->Busy());
  // A nonzero row shows the renamed row was found, since RowOf gives 0 on a miss.
  EXPECT_NE(RowOf(ListSide::kMac, "zeta renamed"), 0u);
  std::optional<HfsutilsImage> hfs = HfsutilsImage::Open(image);
  ASSERT_TRUE(hfs);
  const auto listed = hfs->List("");
  ASSERT_TRUE(listed);
  const auto entry = std::find_if(listed->begin(), listed->end(),
                                  [](const HlsEntry& e) { return e.name == "zeta renamed"; });
  ASSERT_NE(entry, listed->end());
  EXPECT_EQ(entry->creator, "AB  ");
  EXPECT_EQ(entry->type, "TEXT");
}

TEST_F(ItemDialogsTest, PcDialogStaysOpenWhenTheNewExtensionIsRefused) {
  Select(ListSide::kPc, "readme.txt");
  QString question;
  bool stayedOpen = false;
  OnNextModal<PcInfoDialog>([&](PcInfoDialog* dialog) {
    // The No answer is expected to leave the properties dialog open. A 50 ms timer then records
    // whether it is visible and cancels it; otherwise the dialog would stay modal and the trigger
    // would never return.
    OnNextModal<QMessageBox>([&, dialog](QMessageBox* box) {
      question = box->text();
      box->button(QMessageBox::No)->click();
      QTimer::singleShot(50, [&, dialog] {
        stayedOpen = dialog->isVisible();
        ClickOk(dialog, QDialogButtonBox::Cancel);
      });
    });
    // Changing .txt to .doc changes the extension, which brings up the question.
    dialog->findChild<QLineEdit*>("name")->setText("readme.doc");
    ClickOk(dialog);
  });
  window->Action(CommandId::kProperties)->trigger();
  EXPECT_EQ(question.toStdString(),
            "You are about to change the type (extension) of the selected file. Is this what you "
            "want to do?");
  EXPECT_TRUE(stayedOpen);
  // After No and Cancel, the PC file keeps its name.
  EXPECT_TRUE(fs::exists(pcRoot + "/readme.txt"));
  EXPECT_FALSE(fs::exists(pcRoot + "/readme.doc"));
}

TEST_F(ItemDialogsTest, InspectorRefusesAFileWithoutResources) {
  window->Client().DoubleClickMac(0);
  // "Apple" was written with data only, so it has no resources.
  Select(ListSide::kMac, "Apple");
  QString text;
  OnNextModal<QMessageBox>([&](QMessageBox* box) {
    text = box->text();
    box->button(QMessageBox::Ok)->click();
  });
  window->Action(CommandId::kInspector)->trigger();
  EXPECT_EQ(text, "The selected Macintosh file has no resources!");
}

// The Format button's work runs on a thread of its own while the dialog's thread goes on
// handling events: here the work waits until a timer of the UI thread has fired.
TEST_F(ItemDialogsTest, FormatRunsBesideTheWindow) {
  // The drive's size is 10u << 20 bytes, 10485760, shown as "10M Free".
  FormatEditor editor({{512, 253, DriveClass::kScsiDisk, "Disk", 10u << 20, 10, false}});
  std::atomic<bool> timerFired{false};
  std::atomic<bool> ranElsewhere{false};
  const std::thread::id uiThread = std::this_thread::get_id();
  FormatDialog dialog(editor, window->Shell(), [&] {
    ranElsewhere = std::this_thread::get_id() != uiThread;
    // The work polls every 10 ms, for at most 1000 rounds or about 10 seconds, until the UI timer
    // fires. If the UI thread were blocked, the work would give up and timerFired would still be
    // false when checked.
    for (int i = 0; i < 1000 && !timerFired; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }, window.get());
  dialog.show();
  EXPECT_EQ(dialog.FreeLabel()->text(), "10M Free");
  // A 20 ms timer fires only if the UI thread keeps handling events while the format runs.
  QTimer::singleShot(20, [&] {
    timerFired = true;
    EXPECT_FALSE(dialog.isEnabled());  // the dialog waits while the work runs
  });
  // The click is expected to return only once the work has finished, since ranElsewhere and
  // timerFired are checked right after it.
  dialog.findChild<QPushButton*>("format")->click();
  EXPECT_TRUE(ranElsewhere);
  EXPECT_TRUE(timerFired);
  EXPECT_TRUE(dialog.isEnabled());
  // Add, through the buttons, and the free count.
  dialog.findChild<QPushButton*>("add")->click();
  EXPECT_EQ(dialog.Partitions()->count(), 1);
  EXPECT_EQ(dialog.Partitions()->item(0)->text(), "Untitled (1M)");
  EXPECT_EQ(dialog.FreeLabel()->text(), "9M Free");
}

}  // namespace
}  // namespace tessaport::testing
