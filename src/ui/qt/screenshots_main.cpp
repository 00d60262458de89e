// tessaport-screenshots OUTDIR PCFOLDER IMAGE...: saves pictures of the program's windows
// as PNG files in OUTDIR: the main window at the Volume list, inside the first volume's
// first folder beside PCFOLDER, the two File Properties dialogs, the Resource Inspector
// with a preview, the Format/Partition dialog, the progress dialog of a copy, the same
// folders in the details view, the Volume list with a copy of the first image attached
// beside it (two volumes of each name, told apart by their images), the Preferences dialog
// and the About box. Run by scripts/screenshots on a virtual display.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "ui/format_editor.h"
#include "ui/qt/format_dialog.h"
#include "ui/qt/item_dialogs.h"
#include "ui/qt/main_window.h"

namespace {

using namespace tessaport;

constexpr int kMainWidth = 960;
constexpr int kMainHeight = 600;

bool Save(QWidget* widget, const QString& folder, const char* name) {
  QApplication::processEvents();
  const QString path = QDir(folder).filePath(name);
  const bool saved = widget->grab().save(path, "PNG");
  std::printf("%s: %s\n", name, saved ? "saved" : "NOT SAVED");
  return saved;
}

// The first file of the Macintosh list that has resources, or -1.
int FirstFileWithResources(ClientWindow& client, MacVolumeSession& session) {
  const ListModel& list = client.MacList();
  for (size_t row = list.FirstContentRow(); row < list.RowCount(); ++row) {
    CatalogEntry entry;
    if (list.Rows()[row].kind == RowKind::kFile &&
        session.ItemEntry(session.CurrentFolder(), list.Rows()[row].name, entry) == FileResult::kOk &&
        entry.resourceLength > 0) {
      return static_cast<int>(row);
    }
  }
  return -1;
}

// The item dialogs over the first Macintosh file with resources and the first PC file; the
// Format dialog over the first hard disk with a table of two partitions (nothing is
// formatted).
bool SaveItemDialogs(MainWindow& window, MacVolumeSession& session, const QString& out) {
  bool ok = true;
  ClientWindow& client = window.Client();
  QtShell& shell = window.Shell();
  if (const int file = FirstFileWithResources(client, session); file >= 0) {
    const std::optional<MacItemRef> item =
        MacItemOfRow(client.MacList(), static_cast<size_t>(file), session.CurrentFolder());
    std::optional<MacInfoForm> form = item ? MacInfoForm::Open(session, *item, shell) : std::nullopt;
    if (form) {
      MacInfoDialog dialog(*form, shell, &window);
      dialog.show();
      ok = Save(&dialog, out, "properties-mac.png") && ok;
    }
    std::optional<ResourceBrowser> inspector = ResourceBrowser::Open(
        session, client.MacList(), static_cast<size_t>(file), session.CurrentFolder(), shell);
    if (inspector) {
      ResourceBrowserDialog dialog(*inspector, shell, client.PcFolder(), &window);
      dialog.show();
      dialog.List()->setCurrentRow(0);
      ok = Save(&dialog, out, "resource-inspector.png") && ok;
    }
  }
  for (size_t row = client.PcList().FirstContentRow(); row < client.PcList().RowCount(); ++row) {
    if (client.PcList().Rows()[row].kind != RowKind::kFile) continue;
    std::optional<PcInfoForm> form = PcInfoForm::Open(client.PcList(), row, client.PcFolder());
    if (!form) break;
    PcInfoDialog dialog(*form, shell, &window);
    dialog.show();
    ok = Save(&dialog, out, "properties-pc.png") && ok;
    break;
  }
  FormatEditor editor(FormatDrives(session));
  for (size_t i = 0; i < editor.Drives().size(); ++i) {
    if (editor.Drives()[i].driveClass == DriveClass::kScsiDisk) {
      editor.ChooseDrive(i);
      editor.EndPartitionEdit("System", "10", shell);
      editor.Add(shell);
      editor.EndPartitionEdit("Work", "20", shell);
      break;
    }
  }
  FormatDialog format(editor, shell, [] {}, &window);
  format.show();
  ok = Save(&format, out, "format.png") && ok;
  return ok;
}

int FirstRowOfKind(const ListModel& list, RowKind kind) {
  for (size_t row = list.FirstContentRow(); row < list.RowCount(); ++row) {
    if (list.Rows()[row].kind == kind) return static_cast<int>(row);
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCoreApplication::setOrganizationName("Ovelmarch");
  QCoreApplication::setApplicationName("Tessaport");
  const QStringList arguments = app.arguments();
  if (arguments.size() < 4) {
    std::fprintf(stderr, "usage: tessaport-screenshots OUTDIR PCFOLDER IMAGE...\n");
    return 2;
  }
  const QString out = arguments[1];
  QDir().mkpath(out);
  std::vector<std::string> images;
  for (qsizetype i = 3; i < arguments.size(); ++i) images.push_back(arguments[i].toStdString());

  QtSettingsStore settings;
  MacVolumeSession session;
  MainWindow window(settings, session);
  window.resize(kMainWidth, kMainHeight);
  window.show();
  if (!window.Start(images, arguments[2].toStdString())) return 1;
  bool ok = Save(&window, out, "main-volume-list.png");

  // Inside the first volume's first folder, a file selected.
  FileListView* mac = window.View()->MacView();
  emit mac->RowDoubleClicked(0);
  const int folder = FirstRowOfKind(window.Client().MacList(), RowKind::kFolder);
  if (folder >= 0) emit mac->RowDoubleClicked(folder);
  const int file = FirstRowOfKind(window.Client().MacList(), RowKind::kFile);
  if (file >= 0) mac->ShowSelection({static_cast<size_t>(file)});
  window.Client().SetSelection(ListSide::kMac, mac->SelectedRows());
  window.View()->Refresh();
  ok = Save(&window, out, "main-folder.png") && ok;
  ok = SaveItemDialogs(window, session, out) && ok;

  // The progress dialog during a copy of the selected file to the PC folder.
  bool progressSaved = false;
  QObject::connect(&window.Shell(), &QtShell::ProgressUpdated, [&] {
    if (!progressSaved && window.Shell().Progress() != nullptr) {
      progressSaved = Save(window.Shell().Progress(), out, "progress.png");
    }
  });
  // Files are named without the save dialog, and any box or dialog that still comes up (a
  // copy that is not possible) is closed, so that the tour always goes on.
  window.Client().Prefs().autoFileNaming = true;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      std::printf("progress.png: not saved (%s)\n", box->text().toUtf8().constData());
      box->reject();
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      std::printf("progress.png: a dialog was closed\n");
      dialog->reject();
    }
  });
  closer.start(50);
  window.RunCommandId(CommandId::kCopyToPc);
  closer.stop();

  // The same folders in the details view.
  auto* details = window.findChild<QAction*>("detailsView");
  if (details != nullptr) details->setChecked(true);
  ok = details != nullptr && Save(&window, out, "details-view.png") && ok;
  if (details != nullptr) details->setChecked(false);

  // Back to the Volume list, with a copy of the first image beside the original.
  while (window.Client().MacDepth() > 0) emit mac->RowDoubleClicked(0);
  QTemporaryDir copies;
  const QString copy = copies.filePath("Backup of " + QFileInfo(QString::fromStdString(images.front())).fileName());
  if (copies.isValid() && QFile::copy(QString::fromStdString(images.front()), copy)) {
    window.RunOnClient([path = copy.toStdString()](ClientWindow& client) { client.AttachImages({path}); });
    ok = Save(&window, out, "volume-list-two-images.png") && ok;
  } else {
    std::printf("volume-list-two-images.png: NOT SAVED (the image could not be copied)\n");
    ok = false;
  }

  PreferencesForm form(window.Client().Prefs());
  PreferencesDialog preferences(form, &window);
  preferences.show();
  ok = Save(&preferences, out, "preferences.png") && ok;
  preferences.close();

  AboutDialog about(&window);
  about.show();
  ok = Save(&about, out, "about.png") && ok;
  about.close();
  return ok ? 0 : 1;
}
