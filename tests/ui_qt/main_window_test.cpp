// The desktop program through its real widgets: start-up with images, opening a volume and
// walking its folders by double-click, selections and the toolbar they enable, the copy
// buttons and drops, a PC delete with its confirmation, preferences kept in the settings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <QProgressDialog>

#include "fixtures/pc_tree.h"
#include "fixtures/sample_volumes.h"
#include "ui/pc_info_form.h"
#include "ui/qt/main_window.h"
#include "ui/startup_images.h"
#include "ui/ui_fixtures.h"
#include "ui_qt/next_modal.h"

namespace tessaport::testing {
namespace {

using Texts = std::vector<std::string>;
namespace fs = std::filesystem;

// Answers the next message box with `button` and keeps its text.
void AnswerNextBox(QMessageBox::StandardButton button, QString* text) {
  // OnNextModal only polls from a timer, so this must be called before the action that opens the
  // box. The handler then runs inside the box's own event loop. Clicking the standard button
  // closes the box with that button's result, so the code that opened it sees the answer a user
  // would have given. The text is copied before the click, while the box still exists.
  OnNextModal([button, text](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    if (text != nullptr) *text = box->text();
    box->button(button)->click();
  });
}

// Makes a PC file named after each Macintosh item copied: enough to see the copy buttons
// reach the engine with the selection and the written list shown again.
class MarkerCopyEngine : public CopyEngine {
 public:
  // Records only the names of the selected PC rows and writes nothing to the volume. A test
  // compares toMac with the expected names, in the order the copies arrived.
  void CopyToMacintosh(CopyJob& job) override {
    for (const size_t row : job.pcList.SelectedIndices()) toMac.push_back(job.pcList.Rows()[row].name);
  }
  // Writes a one-byte file per selected Macintosh row into job.pcFolder. For example, "Apple"
  // selected gives pcFolder + "/Apple.copied", which the test then looks for in the redrawn PC
  // list.
  void CopyToPc(CopyJob& job) override {
    for (const size_t row : job.macList.SelectedIndices()) {
      WriteFileBytes(job.pcFolder + "/" + job.macList.Rows()[row].name + ".copied", {1});
    }
  }
  // Grows across calls: a button copy and then a drop leave {"keep.txt", "inside"}.
  Texts toMac;
};

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() {
    // Clears the stored preferences so that values saved by one test do not reach the next test's
    // start.
    QSettings().clear();
    // Works on a copy of the sample volume inside the temporary folder, so tests that write to the
    // image or alter its bytes leave the sample as it was.
    image = CopyOfVolume(dir, UiVolumePath());
    pcRoot = (dir.Path() / "pc").string();
    MakePcTree(pcRoot, {"doomed", "keep.txt", "Folder/inside"});
  }

  // Must run before any helper that reaches `window`. The window is shown first so the views have
  // geometry, because every click position comes from visualRect.
  void Start() {
    window = std::make_unique<MainWindow>(settings, session);
    window->show();
    ASSERT_TRUE(window->Start({image}, pcRoot));
  }

  FileListView* Mac() const { return window->View()->MacView(); }
  FileListView* Pc() const { return window->View()->PcView(); }

  // Includes the path rows, so expectations list the path exactly as the list displays it.
  static Texts Rows(FileListView* view) {
    Texts texts;
    for (int row = 0; row < view->Model()->rowCount(); ++row) {
      texts.push_back(view->Model()->Row(row).text.toStdString());
    }
    return texts;
  }
  // Returns the first row whose text matches. A missing text records a failure and yields the row
  // count, one past the last row.
  static int RowOf(FileListView* view, const std::string& text) {
    const Texts texts = Rows(view);
    const auto found = std::find(texts.begin(), texts.end(), text);
    EXPECT_NE(found, texts.end()) << text;
    return static_cast<int>(found - texts.begin());
  }
  // The point is in viewport coordinates, which is why the mouse helpers send their events to
  // view->viewport().
  static QPoint Center(FileListView* view, int row) {
    return view->visualRect(view->Model()->index(row)).center();
  }
  static void DoubleClick(FileListView* view, const std::string& text) {
    // An item view takes a double-click on the row its press went to.
    const QPoint center = Center(view, RowOf(view, text));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, center);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, center);
  }
  // The PC list's rows below its path rows, and its last path row.
  Texts PcContents() const {
    // FirstContentRow minus one also keeps the last path row. At the PC root, for example, the
    // result starts with "pc" and then lists the contents. This needs at least one path row above
    // the contents.
    const Texts rows = Rows(Pc());
    const size_t first = window->Client().PcList().FirstContentRow();
    return Texts(rows.begin() + static_cast<ptrdiff_t>(first) - 1, rows.end());
  }
  static void Click(FileListView* view, const std::string& text, Qt::KeyboardModifiers keys = {}) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, keys, Center(view, RowOf(view, text)));
  }
  // The commands whose toolbar buttons are enabled, with the two copy buttons.
  Texts Enabled() const {
    // Names are collected in this fixed order, with the two copy buttons last, so expectations
    // must be written in the same order and not in toolbar order.
    Texts names;
    for (const CommandId id : {CommandId::kPreferences, CommandId::kProperties, CommandId::kInspector,
                               CommandId::kNewFolder, CommandId::kDelete, CommandId::kScan,
                               CommandId::kFormat, CommandId::kHelp, CommandId::kExit}) {
      if (window->Action(id)->isEnabled()) names.emplace_back(ToolTipText(id));
    }
    if (window->View()->CopyToMacButton()->isEnabled()) names.push_back("copy to Mac");
    if (window->View()->CopyToPcButton()->isEnabled()) names.push_back("copy to PC");
    return names;
  }
  // Clicks the toolbar button of `id` (enabled or not).
  void ClickButton(CommandId id) {
    // Clicking the button widget, rather than triggering the action, reaches disabled buttons too.
    // The Format and Inspector cases rely on this to see the explanation a disabled button gives.
    QWidget* button = window->ToolBar()->widgetForAction(window->Action(id));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
  }

  // Members are destroyed in reverse order, so `window` goes before the session and settings store
  // it was built with, and `dir` outlives everything that points into it.
  TempDir dir;
  std::string image;
  std::string pcRoot;
  QtSettingsStore settings;
  MacVolumeSession session;
  std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, StartsWithTheImagesAndTheToolbarInOrder) {
  Start();
  EXPECT_EQ(window->windowTitle(), "Tessaport");
  EXPECT_EQ(Rows(Mac()), Texts{"UI Test <VOLUME>"});
  EXPECT_EQ(PcContents(), (Texts{"pc", "Folder", "doomed", "keep.txt"}));
  EXPECT_EQ(window->Client().PcFolder(), pcRoot);
  Texts order;
  // Only actions whose objectName starts with "command" are counted, skipping separators and any
  // other toolbar actions.
  for (QAction* action : window->ToolBar()->actions()) {
    if (!action->isSeparator() && action->objectName().startsWith("command")) {
      order.push_back(action->toolTip().toStdString());
    }
  }
  EXPECT_EQ(order, (Texts{"Preferences", "File Properties", "Resource Inspector", "New Folder",
                          "Delete Files and Folders", "Scan for Macintosh Hard Disks",
                          "Format Macintosh Disk", "Help", "Exit"}));
  // With no volume open and nothing selected, only these six commands are available.
  EXPECT_EQ(Enabled(), (Texts{"Preferences", "New Folder", "Scan for Macintosh Hard Disks",
                              "Format Macintosh Disk", "Help", "Exit"}));
  EXPECT_FALSE(window->View()->findChild<QLabel*>("pcStatus")->text().isEmpty());
}

TEST_F(MainWindowTest, OpensAVolumeWalksItsFoldersAndSelectsOnBothSides) {
  Start();
  DoubleClick(Mac(), "UI Test <VOLUME>");
  // Once opened, the volume's name becomes the path row above the root folder's contents.
  EXPECT_EQ(Rows(Mac()), (Texts{"UI Test", "Alpha", "beta", "Ghost", "Apple", "zeta"}));
  EXPECT_TRUE(window->View()->findChild<QLabel*>("macStatus")->text().endsWith(" bytes free"));
  DoubleClick(Mac(), "Alpha");
  EXPECT_EQ(Rows(Mac()), (Texts{"UI Test", "Alpha", "Inner"}));
  // A folder's contents are drawn one level deeper than its path rows.
  EXPECT_GT(Mac()->Model()->Row(2).level, Mac()->Model()->Row(0).level);
  DoubleClick(Mac(), "Alpha");  // the last path row: back to the root
  EXPECT_EQ(Rows(Mac()).size(), 6u);

  Click(Mac(), "Apple");
  // Exactly one Macintosh file enables File Properties and Resource Inspector.
  EXPECT_EQ(Enabled(), (Texts{"Preferences", "File Properties", "Resource Inspector", "New Folder",
                              "Delete Files and Folders", "Help", "Exit", "copy to PC"}));
  Click(Mac(), "zeta", Qt::ControlModifier);
  // A second file added with Ctrl turns both off again, while Delete and copy to PC stay enabled.
  EXPECT_EQ(Enabled(), (Texts{"Preferences", "New Folder", "Delete Files and Folders", "Help",
                              "Exit", "copy to PC"}));
  Click(Pc(), "keep.txt");
  EXPECT_TRUE(Mac()->SelectedRows().empty());  // selection is exclusive
  // The Inspector stays off for a PC file, and copying now goes the other way.
  EXPECT_EQ(Enabled(), (Texts{"Preferences", "File Properties", "New Folder",
                              "Delete Files and Folders", "Help", "Exit", "copy to Mac"}));
}

TEST_F(MainWindowTest, HelpOpensAtItsContentsAndTheAboutBoxCloses) {
  Start();
  window->Action(CommandId::kHelp)->trigger();
  auto* help = window->findChild<HelpWindow*>();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(help->Browser()->source(), QUrl("qrc:/help/index.html"));
  EXPECT_TRUE(help->Browser()->toPlainText().contains("Contents"));

  // Clicked, the picture closes the box with 100; Enter gives 1, Esc 2.
  const struct {
    std::function<void(QWidget*)> close;
    int result;
  } closings[] = {
      {[](QWidget* about) { QTest::mouseClick(about, Qt::LeftButton); }, 100},
      {[](QWidget* about) { QTest::keyClick(about, Qt::Key_Return); }, 1},
      {[](QWidget* about) { QTest::keyClick(about, Qt::Key_Escape); }, 2},
  };
  // Each case registers its handler before triggering About, because the dialog runs modally. The
  // result stays -1 if no About dialog ever opens.
  for (const auto& closing : closings) {
    int result = -1;
    OnNextModal([&](QWidget* modal) {
      auto* about = qobject_cast<AboutDialog*>(modal);
      ASSERT_NE(about, nullptr);
      EXPECT_TRUE(about->PictureLoaded());
      EXPECT_EQ(about->size(), QSize(AboutDialog::kWidth, AboutDialog::kHeight));
      QObject::connect(about, &QDialog::finished, [&result](int code) { result = code; });
      closing.close(about);
    });
    // The dialog's loop ends before trigger returns, so `result` is already set for the check
    // below.
    window->Action(CommandId::kAbout)->trigger();
    EXPECT_EQ(result, closing.result);
  }
}

TEST_F(MainWindowTest, DisabledButtonsExplainWhatTheyNeed) {
  Start();
  DoubleClick(Mac(), "UI Test <VOLUME>");
  QString text;
  // The same `text` is reused: the second AnswerNextBox overwrites it with the Inspector message.
  AnswerNextBox(QMessageBox::Ok, &text);
  ClickButton(CommandId::kFormat);
  EXPECT_EQ(text, "You cannot have a Macintosh volume open when formatting a new Macintosh volume.");
  Click(Mac(), "Apple");
  Click(Mac(), "zeta", Qt::ControlModifier);
  AnswerNextBox(QMessageBox::Ok, &text);
  ClickButton(CommandId::kInspector);
  EXPECT_EQ(text, "You must file select a Macintosh file that contains the resources you wish to inspect.");
}

TEST_F(MainWindowTest, CopyButtonsAndDropsReachTheEngine) {
  MarkerCopyEngine engine;
  Start();
  window->Client().SetCopyEngine(&engine);
  DoubleClick(Mac(), "UI Test <VOLUME>");
  Click(Mac(), "Apple");
  QTest::mouseClick(window->View()->CopyToPcButton(), Qt::LeftButton);
  // Row 0 is the PC path row, so a nonzero row means the engine's new file was listed after the
  // copy.
  EXPECT_NE(RowOf(Pc(), "Apple.copied"), 0);

  Click(Pc(), "keep.txt");
  QTest::mouseClick(window->View()->CopyToMacButton(), Qt::LeftButton);
  EXPECT_EQ(engine.toMac, Texts{"keep.txt"});

  // PC files dropped on the Macintosh list, as a file manager drops them.
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(pcRoot + "/Folder/inside"))});
  // Row 1 is the first row below the volume's path row.
  QDragEnterEvent enter(Center(Mac(), 1), Qt::CopyAction, &mime, Qt::LeftButton, {});
  QApplication::sendEvent(Mac()->viewport(), &enter);
  // The enter event must be accepted, or no drop event would follow.
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(Center(Mac(), 1)), Qt::CopyAction, &mime, Qt::LeftButton, {});
  QApplication::sendEvent(Mac()->viewport(), &drop);
  EXPECT_EQ(engine.toMac, (Texts{"keep.txt", "inside"}));
  // After the drop, the PC list shows the dropped file's folder. The engine read "inside" from
  // that list's selection.
  EXPECT_EQ(PcContents(), (Texts{"Folder", "inside"}));
}

// A copy that runs until Cancel is pressed, reporting progress as it goes.
class EndlessCopyEngine : public CopyEngine {
 public:
  void CopyToMacintosh(CopyJob&) override {}
  void CopyToPc(CopyJob& job) override {
    job.shell.OpenProgress("Copying Macintosh Files...");
    job.shell.SetProgressItem("Translating Macintosh file 'Apple' to the PC...");
    // The position below wraps modulo the same 1000000, so it stays inside this range.
    job.shell.SetProgressRange(1000000);
    // The 20-second deadline ends the loop if Cancel never arrives, and cancelledAt then stays 0.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (uint64_t piece = 1; std::chrono::steady_clock::now() < deadline; ++piece) {
      if (job.shell.CancelRequested()) {
        cancelledAt = piece;
        break;
      }
      job.shell.SetProgressPosition(piece % 1000000);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    job.shell.CloseProgress();
  }
  uint64_t cancelledAt = 0;
};

TEST_F(MainWindowTest, TheWindowPaintsDuringACopyAndCancelStopsIt) {
  EndlessCopyEngine engine;
  Start();
  window->Client().SetCopyEngine(&engine);
  DoubleClick(Mac(), "UI Test <VOLUME>");
  Click(Mac(), "Apple");
  // While the copy runs, the UI thread keeps serving events: the window repaints, a click
  // on the window itself is held back, and Cancel in the progress dialog reaches the copy.
  const std::vector<size_t> selected = Mac()->SelectedRows();
  int paintsWhileBusy = 0;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    QProgressDialog* progress = window->Shell().Progress();
    // Ticks do nothing until the progress dialog exists and the window reports itself busy.
    if (progress == nullptr || !window->Busy()) return;
    window->View()->update();
    // Forces the repaint requested just above, counting a paint made while the copy holds the
    // click handler.
    QApplication::processEvents();
    ++paintsWhileBusy;
    // On the fifth busy tick, a click on the list that should be held back is followed by a click
    // on the dialog's Cancel button.
    if (paintsWhileBusy == 5) {
      Click(Mac(), "zeta");
      progress->findChild<QPushButton*>()->click();  // its Cancel button
    }
  });
  watcher.start(20);
  const auto started = std::chrono::steady_clock::now();
  // Returns only once the copy has ended, so the watcher is stopped after it and the checks see
  // the final state.
  QTest::mouseClick(window->View()->CopyToPcButton(), Qt::LeftButton);
  watcher.stop();
  EXPECT_GE(paintsWhileBusy, 5);
  EXPECT_EQ(Mac()->SelectedRows(), selected);
  EXPECT_GT(engine.cancelledAt, 0u);
  // Ten seconds is well under the engine's own deadline, so passing shows that Cancel, not the
  // deadline, stopped the copy.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_FALSE(window->Busy());
  EXPECT_EQ(window->Shell().Progress(), nullptr);
}

TEST_F(MainWindowTest, DeletesAPcFileAfterConfirmation) {
  Start();
  Click(Pc(), "doomed");
  QString question;
  AnswerNextBox(QMessageBox::Yes, &question);
  window->Action(CommandId::kDelete)->trigger();
  // A PC question names the file by its full path.
  EXPECT_EQ(question, QString::fromStdString("Are you sure you want to delete the file " + pcRoot + "/doomed?"));
  EXPECT_FALSE(fs::exists(pcRoot + "/doomed"));
  // The list is read again after the delete, so "doomed" is gone from it.
  EXPECT_EQ(PcContents(), (Texts{"pc", "Folder", "keep.txt"}));
}

TEST_F(MainWindowTest, PreferencesAreSavedWhenTheWindowCloses) {
  Start();
  // Turns confirmDeletes off from its cleared default and picks the third translation. Choosing
  // file type index 2 disables overwriteDuplicates, which the stored 0 below also shows.
  OnNextModal([](QWidget* dialog) {
    dialog->findChild<QCheckBox*>("confirmDeletes")->click();
    dialog->findChild<QRadioButton*>("translation3")->click();
    auto* types = dialog->findChild<QComboBox*>("fileTypes");
    EXPECT_TRUE(types->isEnabled());
    types->setCurrentIndex(2);
    EXPECT_FALSE(dialog->findChild<QCheckBox*>("overwriteDuplicates")->isEnabled());
    qobject_cast<QDialog*>(dialog)->accept();
  });
  window->Action(CommandId::kPreferences)->trigger();
  // Already stored while the window is still open, before close saves the rest.
  EXPECT_EQ(QSettings().value("2.0/ConfirmDeletes").toInt(), 0);  // stored when changed
  EXPECT_TRUE(window->close());

  QSettings stored;
  EXPECT_EQ(stored.value("2.0/ConfirmDeletes").toInt(), 0);
  EXPECT_EQ(stored.value("2.0/ConfirmFormats").toInt(), 1);
  EXPECT_EQ(stored.value("2.0/Translation").toInt(), 3);
  EXPECT_EQ(stored.value("2.0/TranslationType").toInt(), 2);
  EXPECT_EQ(stored.value("2.0/OverwriteDupFiles").toInt(), 0);
  // The attached image is remembered under Images.
  EXPECT_EQ(stored.value("2.0/Images").toStringList(), QStringList{QString::fromStdString(image)});

  // The next start reads them back and attaches the remembered image.
  window.reset();
  MacVolumeSession nextSession;
  MainWindow next(settings, nextSession);
  // Builds a second window on the same settings store but a new session, so the attached image can
  // only come from what was saved.
  ASSERT_TRUE(next.Start(StartupImages(settings.ReadImages(), {}), pcRoot));
  // The stored Translation of 3 reads back as Translation::kManual.
  EXPECT_EQ(next.Client().Prefs().translation, Translation::kManual);
  EXPECT_EQ(nextSession.ImagePaths(), Texts{image});
}

}  // namespace
}  // namespace tessaport::testing

namespace tessaport::testing {
namespace {

// The program's own engine: a file copied each way with the buttons shows in the other
// list, and a Macintosh file is deleted after its confirmation.
TEST_F(MainWindowTest, CopiesAFileEachWayAndDeletesOnTheMacintosh) {
  // Written and synced before Start so the window reads them as its preferences, including
  // ConfirmDeletes on for the delete below.
  QSettings stored;
  stored.setValue("2.0/ConfirmFormats", 1);
  stored.setValue("2.0/ConfirmDeletes", 1);
  stored.setValue("2.0/AutoFileNaming", 1);
  stored.setValue("2.0/OverwriteDupFiles", 1);
  stored.setValue("2.0/Translation", 3);
  stored.setValue("2.0/TranslationType", 0);
  stored.sync();
  Start();
  DoubleClick(Mac(), "UI Test <VOLUME>");
  Click(Mac(), "Apple");
  QTest::mouseClick(window->View()->CopyToPcButton(), Qt::LeftButton);
  EXPECT_NE(RowOf(Pc(), "Apple"), 0);
  // The PC file must hold exactly the fixture's bytes for Apple.
  EXPECT_EQ(ReadFileBytes(pcRoot + "/Apple"), PatternBytes(30, 3));

  Click(Pc(), "keep.txt");
  QTest::mouseClick(window->View()->CopyToMacButton(), Qt::LeftButton);
  EXPECT_NE(RowOf(Mac(), "keep.txt"), 0);

  Click(Mac(), "keep.txt");
  QString question;
  AnswerNextBox(QMessageBox::Yes, &question);
  window->Action(CommandId::kDelete)->trigger();
  // A Macintosh question names the file as volume, colon, then name.
  EXPECT_EQ(question, "Are you sure you want to delete the file UI Test:keep.txt?");
  const Texts rows = Rows(Mac());
  EXPECT_EQ(std::find(rows.begin(), rows.end(), "keep.txt"), rows.end());
}

}  // namespace
}  // namespace tessaport::testing

namespace tessaport::testing {
namespace {

// A copy engine that records where each copy was to go.
class TargetCopyEngine : public CopyEngine {
 public:
  // Records the destination Macintosh folder id or PC folder path of each copy, in call order.
  void CopyToMacintosh(CopyJob& job) override { copies.push_back("to mac " + std::to_string(job.macFolderId)); }
  void CopyToPc(CopyJob& job) override { copies.push_back("to pc " + job.pcFolder); }
  Texts copies;
};

void PressKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
  // Focus goes to the list first, so it is the focus widget when the key arrives, as when a user
  // types in it.
  widget->setFocus();
  QTest::keyClick(widget, key, modifiers);
}

// A path row stands for the folder shown or one above it: Delete is off for it, and the
// Delete key explains instead of deleting anything; a content row's question names its
// full path.
TEST_F(MainWindowTest, APathRowIsNeverDeleted) {
  // Adds a deeper level so the PC list can be opened two folders down.
  MakePcTree(pcRoot, {"Folder/deeper/file"});
  Start();
  DoubleClick(Pc(), "Folder");
  DoubleClick(Pc(), "deeper");
  // "pc" is now a path row above Folder and deeper.
  Click(Pc(), "pc");
  EXPECT_FALSE(window->Action(CommandId::kDelete)->isEnabled());
  QString text;
  AnswerNextBox(QMessageBox::Ok, &text);
  PressKey(Pc(), Qt::Key_Delete);
  EXPECT_EQ(text, "The folders of the path above the list cannot be deleted from here. Open the "
                  "folder that holds the one to delete and select it there.");
  // Nothing was deleted and the folder shown did not change.
  EXPECT_TRUE(fs::exists(pcRoot + "/Folder/deeper/file"));
  EXPECT_EQ(window->Client().PcFolder(), pcRoot + "/Folder/deeper");

  DoubleClick(Pc(), "deeper");  // up to Folder
  // From Folder, "deeper" is a content row, so Delete asks instead of explaining.
  Click(Pc(), "deeper");
  AnswerNextBox(QMessageBox::No, &text);
  window->Action(CommandId::kDelete)->trigger();
  // The question counts the folder's items, one here. Answering No keeps the folder.
  EXPECT_EQ(text, QString::fromStdString("Are you sure you want to delete the folder " + pcRoot +
                                         "/Folder/deeper? It holds 1 item."));
  EXPECT_TRUE(fs::exists(pcRoot + "/Folder/deeper/file"));
}

TEST_F(MainWindowTest, AnImageWithoutAVolumeIsRefusedAndDetachForgetsAnImage) {
  const std::string noise = dir.File("noise.img");
  WriteFileBytes(noise, std::vector<uint8_t>(819200, 0x5A));
  window = std::make_unique<MainWindow>(settings, session);
  window->show();
  QString text;
  AnswerNextBox(QMessageBox::Ok, &text);
  // Start still succeeds with the other image; only the first is refused, with the message checked
  // below.
  ASSERT_TRUE(window->Start({noise, image}, pcRoot));
  EXPECT_EQ(text, QString::fromStdString("Cannot attach the disk image: '" + noise +
                                         "' holds no Macintosh HFS volume"));
  // Remembered at once, without the refused image.
  EXPECT_EQ(QSettings().value("2.0/Images").toStringList(), QStringList{QString::fromStdString(image)});

  DoubleClick(Mac(), "UI Test <VOLUME>");
  // Found by objectName. Detaching empties the Macintosh list and removes the image from the
  // stored list.
  window->findChild<QAction*>("detachImage")->trigger();
  EXPECT_TRUE(Rows(Mac()).empty());
  EXPECT_TRUE(QSettings().value("2.0/Images").toStringList().isEmpty());
}

TEST_F(MainWindowTest, AVolumeThatCannotBeWrittenOffersNoWritingCommands) {
  // Alters one byte of the copied image before it is attached. The checks below show the volume
  // then opens with New Folder, Delete and copy to Mac all off.
  std::fstream(image, std::ios::in | std::ios::out | std::ios::binary).seekp(1024 + 10).put(char(0x80));
  Start();
  DoubleClick(Mac(), "UI Test <VOLUME>");
  EXPECT_FALSE(window->Action(CommandId::kNewFolder)->isEnabled());
  Click(Mac(), "Apple");
  EXPECT_EQ(Enabled(), (Texts{"Preferences", "File Properties", "Resource Inspector", "Help",
                              "Exit", "copy to PC"}));
  // Both keys answer with the same message instead of running their commands.
  for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_F7}) {
    QString text;
    AnswerNextBox(QMessageBox::Ok, &text);
    PressKey(Mac(), key);
    EXPECT_EQ(text, "The volume is locked or cannot be written.");
  }
  Click(Pc(), "keep.txt");
  EXPECT_FALSE(window->View()->CopyToMacButton()->isEnabled());
}

TEST_F(MainWindowTest, ThePcListFollowsOtherProgramsAndRefreshReadsBothLists) {
  Start();
  Click(Pc(), "keep.txt");
  WriteFileBytes(pcRoot + "/made elsewhere", {1});
  fs::remove(pcRoot + "/doomed");
  // QTRY polls for up to 5000 ms because the list notices changes made outside the program only
  // after some delay.
  QTRY_VERIFY_WITH_TIMEOUT(PcContents() == (Texts{"pc", "Folder", "keep.txt", "made elsewhere"}), 5000);
  // The selection on keep.txt survives the reread, at its new row.
  EXPECT_EQ(Pc()->SelectedRows(), std::vector<size_t>{static_cast<size_t>(RowOf(Pc(), "keep.txt"))});

  // The folder shown removed: its parent is shown.
  DoubleClick(Pc(), "Folder");
  fs::remove_all(pcRoot + "/Folder");
  // Once the folder shown is removed, the list falls back to its parent.
  QTRY_VERIFY_WITH_TIMEOUT(window->Client().PcFolder() == pcRoot, 5000);

  // Ctrl+R reads both lists at once.
  window->Client().SetSelection(ListSide::kPc, {});
  WriteFileBytes(pcRoot + "/refreshed", {1});
  // Sent to the window, not to a list, so the shortcut applies to both lists.
  QTest::keyClick(window.get(), Qt::Key_R, Qt::ControlModifier);
  EXPECT_NE(RowOf(Pc(), "refreshed"), 0);
}

TEST_F(MainWindowTest, DropsOntoAFolderRowGoIntoThatFolder) {
  TargetCopyEngine engine;
  Start();
  window->Client().SetCopyEngine(&engine);
  DoubleClick(Mac(), "UI Test <VOLUME>");
  const int alpha = RowOf(Mac(), "Alpha");
  // The id recorded by the engine for a drop on Alpha, taken from the client's row data.
  const uint32_t alphaId = window->Client().MacList().Rows()[static_cast<size_t>(alpha)].id;

  QMimeData pcItems;
  pcItems.setUrls({QUrl::fromLocalFile(QString::fromStdString(pcRoot + "/keep.txt"))});
  const auto drop = [](FileListView* view, int row, QMimeData* mime) {
    // A negative row drops 5 pixels in from the viewport's bottom-left corner, which the test
    // takes to be below every row.
    const QPoint at = row < 0 ? QPoint(5, view->viewport()->height() - 5) : Center(view, row);
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, mime, Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &move);
    // Read between the move and the drop: the folder row highlighted as the target, or -1 when the
    // drop goes to the folder shown.
    const int highlighted = view->DropRow();
    QDropEvent dropped(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &dropped);
    EXPECT_EQ(view->DropRow(), -1);
    return highlighted;
  };
  EXPECT_EQ(drop(Mac(), alpha, &pcItems), alpha);
  EXPECT_EQ(drop(Mac(), RowOf(Mac(), "Apple"), &pcItems), -1);  // a file row: the folder shown
  EXPECT_EQ(drop(Mac(), 0, &pcItems), 0);                        // the volume's row: its root

  Click(Mac(), "Apple");
  QMimeData macItems;
  // This format marks a drag from the Macintosh list, whose current selection (Apple) holds the
  // items.
  macItems.setData(FileListModel::kMacItemsMime, "1");
  EXPECT_EQ(drop(Pc(), RowOf(Pc(), "Folder"), &macItems), RowOf(Pc(), "Folder"));
  EXPECT_EQ(drop(Pc(), -1, &macItems), -1);
  // The file row and the volume row record the same id, because the folder shown is the volume's
  // root.
  EXPECT_EQ(engine.copies, (Texts{"to mac " + std::to_string(alphaId), "to mac 2", "to mac 2",
                                  "to pc " + pcRoot + "/Folder", "to pc " + pcRoot}));
}

// Every key of the lists' keyboard map, with Ctrl+A and type-ahead.
TEST_F(MainWindowTest, TheListsKeyboardMap) {
  Start();
  // After a folder opens, its first content row is current.
  Mac()->setCurrentIndex(Mac()->Model()->index(0));
  // Return on the volume row opens it, and the first content row (row 1) becomes current.
  PressKey(Mac(), Qt::Key_Return);
  ASSERT_EQ(window->Client().MacDepth(), 1u);
  EXPECT_EQ(Mac()->currentIndex().row(), 1);
  Mac()->setCurrentIndex(Mac()->Model()->index(RowOf(Mac(), "Alpha")));
  // Keypad Enter opens the current folder like Return, and Backspace goes back up one level.
  PressKey(Mac(), Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(window->Client().MacDepth(), 2u);
  PressKey(Mac(), Qt::Key_Backspace);
  EXPECT_EQ(window->Client().MacDepth(), 1u);
  DoubleClick(Pc(), "Folder");
  // Alt+Up goes up on the PC side, from Folder back to its root.
  PressKey(Pc(), Qt::Key_Up, Qt::AltModifier);
  EXPECT_EQ(window->Client().PcFolder(), pcRoot);

  // Ctrl+A takes the content rows only.
  PressKey(Pc(), Qt::Key_A, Qt::ControlModifier);
  const size_t first = window->Client().PcList().FirstContentRow();
  // At the root there are three content rows: Folder, doomed and keep.txt.
  EXPECT_EQ(Pc()->SelectedRows(), (std::vector<size_t>{first, first + 1, first + 2}));
  // Type-ahead finds content rows and passes over the path row "pc".
  const std::vector<size_t> keep{static_cast<size_t>(RowOf(Pc(), "keep.txt"))};
  QTest::keyClicks(Pc(), "k");
  EXPECT_EQ(Pc()->SelectedRows(), keep);
  QTest::qWait(QApplication::keyboardInputInterval() + 100);  // the next key starts a new search
  // "p" would match the path row "pc", but type-ahead skips it and keeps keep.txt selected.
  QTest::keyClicks(Pc(), "p");
  EXPECT_EQ(Pc()->SelectedRows(), keep);

  // F7, Delete and F2 run their commands, whose buttons are enabled or not.
  QString text;
  // Rejecting the New Folder dialog opened by F7 creates nothing.
  OnNextModal([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
  PressKey(Pc(), Qt::Key_F7);
  EXPECT_FALSE(fs::exists(pcRoot + "/New Folder"));
  QString title;
  OnNextModal([&title](QWidget* dialog) {
    title = dialog->windowTitle();
    qobject_cast<QDialog*>(dialog)->reject();
  });
  // F2 opens the properties dialog, recognised by PcInfoForm's title.
  PressKey(Pc(), Qt::Key_F2);
  EXPECT_EQ(title, QString::fromStdString(std::string(PcInfoForm::kTitle)));
  AnswerNextBox(QMessageBox::No, &text);
  // Delete on keep.txt asks first, and the No answer keeps the file.
  PressKey(Pc(), Qt::Key_Delete);
  EXPECT_EQ(text, QString::fromStdString("Are you sure you want to delete the file " + pcRoot + "/keep.txt?"));
}

}  // namespace
}  // namespace tessaport::testing
