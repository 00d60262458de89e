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
#include <functional>
#include <thread>
#include <QProgressDialog>

#include "fixtures/pc_tree.h"
#include "fixtures/sample_volumes.h"
#include "ui/qt/main_window.h"
#include "ui/startup_images.h"
#include "ui/ui_fixtures.h"

namespace tessaport::testing {
namespace {

using Texts = std::vector<std::string>;
namespace fs = std::filesystem;

// Runs `answer` on the first modal dialog that opens (polling, as a user would look).
void OnNextModal(std::function<void(QWidget*)> answer) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      timer->stop();
      timer->deleteLater();
      answer(modal);
    }
  });
  timer->start();
}

// Answers the next message box with `button` and keeps its text.
void AnswerNextBox(QMessageBox::StandardButton button, QString* text) {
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
  void CopyToMacintosh(CopyJob& job) override {
    for (const size_t row : job.pcList.SelectedIndices()) toMac.push_back(job.pcList.Rows()[row].name);
  }
  void CopyToPc(CopyJob& job) override {
    for (const size_t row : job.macList.SelectedIndices()) {
      WriteFileBytes(job.pcFolder + "/" + job.macList.Rows()[row].name + ".copied", {1});
    }
  }
  Texts toMac;
};

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() {
    QSettings().clear();
    image = CopyOfVolume(dir, UiVolumePath());
    pcRoot = (dir.Path() / "pc").string();
    MakePcTree(pcRoot, {"doomed", "keep.txt", "Folder/inside"});
  }

  void Start() {
    window = std::make_unique<MainWindow>(settings, session);
    window->show();
    ASSERT_TRUE(window->Start({image}, pcRoot));
  }

  FileListView* Mac() const { return window->View()->MacView(); }
  FileListView* Pc() const { return window->View()->PcView(); }

  static Texts Rows(FileListView* view) {
    Texts texts;
    for (int row = 0; row < view->Model()->rowCount(); ++row) {
      texts.push_back(view->Model()->Row(row).text.toStdString());
    }
    return texts;
  }
  static int RowOf(FileListView* view, const std::string& text) {
    const Texts texts = Rows(view);
    const auto found = std::find(texts.begin(), texts.end(), text);
    EXPECT_NE(found, texts.end()) << text;
    return static_cast<int>(found - texts.begin());
  }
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
    const Texts rows = Rows(Pc());
    const size_t first = window->Client().PcList().FirstContentRow();
    return Texts(rows.begin() + static_cast<ptrdiff_t>(first) - 1, rows.end());
  }
  static void Click(FileListView* view, const std::string& text, Qt::KeyboardModifiers keys = {}) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, keys, Center(view, RowOf(view, text)));
  }
  // The commands whose toolbar buttons are enabled, with the two copy buttons.
  Texts Enabled() const {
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
    QWidget* button = window->ToolBar()->widgetForAction(window->Action(id));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
  }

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
  for (QAction* action : window->ToolBar()->actions()) {
    if (!action->isSeparator() && action->objectName().startsWith("command")) {
      order.push_back(action->toolTip().toStdString());
    }
  }
  EXPECT_EQ(order, (Texts{"Preferences", "File Properties", "Resource Inspector", "New Folder",
                          "Delete Files and Folders", "Scan for Macintosh Hard Disks",
                          "Format Macintosh Disk", "Help", "Exit"}));
  EXPECT_EQ(Enabled(), (Texts{"Preferences", "New Folder", "Scan for Macintosh Hard Disks",
                              "Format Macintosh Disk", "Help", "Exit"}));
  EXPECT_FALSE(window->View()->findChild<QLabel*>("pcStatus")->text().isEmpty());
}

TEST_F(MainWindowTest, OpensAVolumeWalksItsFoldersAndSelectsOnBothSides) {
  Start();
  DoubleClick(Mac(), "UI Test <VOLUME>");
  EXPECT_EQ(Rows(Mac()), (Texts{"UI Test", "Alpha", "beta", "Ghost", "Apple", "zeta"}));
  EXPECT_TRUE(window->View()->findChild<QLabel*>("macStatus")->text().endsWith(" bytes free"));
  DoubleClick(Mac(), "Alpha");
  EXPECT_EQ(Rows(Mac()), (Texts{"UI Test", "Alpha", "Inner"}));
  EXPECT_GT(Mac()->Model()->Row(2).level, Mac()->Model()->Row(0).level);
  DoubleClick(Mac(), "Alpha");  // the last path row: back to the root
  EXPECT_EQ(Rows(Mac()).size(), 6u);

  Click(Mac(), "Apple");
  EXPECT_EQ(Enabled(), (Texts{"Preferences", "File Properties", "Resource Inspector", "New Folder",
                              "Delete Files and Folders", "Help", "Exit", "copy to PC"}));
  Click(Mac(), "zeta", Qt::ControlModifier);
  EXPECT_EQ(Enabled(), (Texts{"Preferences", "New Folder", "Delete Files and Folders", "Help",
                              "Exit", "copy to PC"}));
  Click(Pc(), "keep.txt");
  EXPECT_TRUE(Mac()->SelectedRows().empty());  // selection is exclusive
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
    window->Action(CommandId::kAbout)->trigger();
    EXPECT_EQ(result, closing.result);
  }
}

TEST_F(MainWindowTest, DisabledButtonsExplainWhatTheyNeed) {
  Start();
  DoubleClick(Mac(), "UI Test <VOLUME>");
  QString text;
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
  EXPECT_NE(RowOf(Pc(), "Apple.copied"), 0);

  Click(Pc(), "keep.txt");
  QTest::mouseClick(window->View()->CopyToMacButton(), Qt::LeftButton);
  EXPECT_EQ(engine.toMac, Texts{"keep.txt"});

  // PC files dropped on the Macintosh list, as a file manager drops them.
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(pcRoot + "/Folder/inside"))});
  QDragEnterEvent enter(Center(Mac(), 1), Qt::CopyAction, &mime, Qt::LeftButton, {});
  QApplication::sendEvent(Mac()->viewport(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(Center(Mac(), 1)), Qt::CopyAction, &mime, Qt::LeftButton, {});
  QApplication::sendEvent(Mac()->viewport(), &drop);
  EXPECT_EQ(engine.toMac, (Texts{"keep.txt", "inside"}));
  EXPECT_EQ(PcContents(), (Texts{"Folder", "inside"}));
}

// A copy that runs until Cancel is pressed, reporting progress as it goes.
class EndlessCopyEngine : public CopyEngine {
 public:
  void CopyToMacintosh(CopyJob&) override {}
  void CopyToPc(CopyJob& job) override {
    job.shell.OpenProgress("Copying Macintosh Files...");
    job.shell.SetProgressItem("Translating Macintosh file 'Apple' to the PC...");
    job.shell.SetProgressRange(1000000);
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
    if (progress == nullptr || !window->Busy()) return;
    window->View()->update();
    QApplication::processEvents();
    ++paintsWhileBusy;
    if (paintsWhileBusy == 5) {
      Click(Mac(), "zeta");
      progress->findChild<QPushButton*>()->click();  // its Cancel button
    }
  });
  watcher.start(20);
  const auto started = std::chrono::steady_clock::now();
  QTest::mouseClick(window->View()->CopyToPcButton(), Qt::LeftButton);
  watcher.stop();
  EXPECT_GE(paintsWhileBusy, 5);
  EXPECT_EQ(Mac()->SelectedRows(), selected);
  EXPECT_GT(engine.cancelledAt, 0u);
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
  EXPECT_EQ(question, "Are you sure you want to delete the file doomed?");
  EXPECT_FALSE(fs::exists(pcRoot + "/doomed"));
  EXPECT_EQ(PcContents(), (Texts{"pc", "Folder", "keep.txt"}));
}

TEST_F(MainWindowTest, PreferencesAreSavedWhenTheWindowCloses) {
  Start();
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
  EXPECT_TRUE(window->close());

  QSettings stored;
  EXPECT_EQ(stored.value("2.0/ConfirmDeletes").toInt(), 0);
  EXPECT_EQ(stored.value("2.0/ConfirmFormats").toInt(), 1);
  EXPECT_EQ(stored.value("2.0/Translation").toInt(), 3);
  EXPECT_EQ(stored.value("2.0/TranslationType").toInt(), 2);
  EXPECT_EQ(stored.value("2.0/OverwriteDupFiles").toInt(), 0);
  EXPECT_EQ(stored.value("2.0/Images").toStringList(), QStringList{QString::fromStdString(image)});

  // The next start reads them back and attaches the remembered image.
  window.reset();
  MacVolumeSession nextSession;
  MainWindow next(settings, nextSession);
  ASSERT_TRUE(next.Start(StartupImages(settings.ReadImages(), {}), pcRoot));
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
  EXPECT_EQ(ReadFileBytes(pcRoot + "/Apple"), PatternBytes(30, 3));

  Click(Pc(), "keep.txt");
  QTest::mouseClick(window->View()->CopyToMacButton(), Qt::LeftButton);
  EXPECT_NE(RowOf(Mac(), "keep.txt"), 0);

  Click(Mac(), "keep.txt");
  QString question;
  AnswerNextBox(QMessageBox::Yes, &question);
  window->Action(CommandId::kDelete)->trigger();
  EXPECT_EQ(question, "Are you sure you want to delete the file keep.txt?");
  const Texts rows = Rows(Mac());
  EXPECT_EQ(std::find(rows.begin(), rows.end(), "keep.txt"), rows.end());
}

}  // namespace
}  // namespace tessaport::testing
