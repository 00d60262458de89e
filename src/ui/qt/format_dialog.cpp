/*
 * Builds the disk format dialog on a FormatEditor that holds all of its state. Each control's
 * signal calls one editor method. Show then copies the editor's current drive, partition lines,
 * selection, free-space text, button states and status line back into the controls. While Show
 * writes, the showing_ flag is set, so the combo box and list signals those writes raise are not
 * fed back into the editor as user choices. Modify opens a modal sub-dialog whose kind depends on
 * whether the current drive is a floppy. RunFormat hands the caller's format function to
 * RunBesideUiThread while the dialog is disabled.
 */
#include "ui/qt/format_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/qt/qt_shell.h"

namespace tessaport {

namespace {

// Turns editor strings into Qt text, reading them as UTF-8.
QString Text(const std::string& text) { return QString::fromStdString(text); }

// A sub-dialog: the fields in a form, OK and Cancel.
void FinishSubDialog(QDialog& dialog, QFormLayout* fields) {
  // The buttons and layout are parented to the stack-allocated sub-dialog, so they go with it;
  // accepted and rejected decide what its exec returns.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(fields);
  layout->addWidget(buttons);
}

}  // namespace

FormatDialog::FormatDialog(FormatEditor& editor, Shell& shell, std::function<void()> format,
                           QWidget* parent)
    : QDialog(parent),
      editor_(editor),
      shell_(shell),
      format_(std::move(format)),
      drives_(new QComboBox(this)),
      partitions_(new QListWidget(this)),
      add_(new QPushButton("Add", this)),
      remove_(new QPushButton("Remove", this)),
      modify_(new QPushButton("Modify", this)),
      formatButton_(new QPushButton("Format", this)),
      free_(new QLabel(this)),
      status_(new QLabel(this)) {
  setWindowTitle(Text(std::string(FormatEditor::kTitle)));
  setObjectName("formatDialog");
  drives_->setObjectName("drives");
  partitions_->setObjectName("partitions");
  add_->setObjectName("add");
  remove_->setObjectName("remove");
  modify_->setObjectName("modify");
  formatButton_->setObjectName("format");
  free_->setObjectName("free");
  status_->setObjectName("status");
  // The drives are listed once, in the editor's order, so a combo box index is the editor's drive
  // index used by ChooseDrive and by Show.
  for (const FormatDrive& drive : editor_.Drives()) drives_->addItem(Text(drive.name));
  drives_->setMinimumWidth(360);
  auto* done = new QPushButton("Done", this);
  done->setObjectName("done");

  // Ignores changes raised by Show itself and the -1 index of an emptied choice. A real pick goes
  // to the editor, and then the whole dialog is redrawn from it.
  connect(drives_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (showing_ || index < 0) return;
    editor_.ChooseDrive(static_cast<size_t>(index));
    Show();
  });
  connect(partitions_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (showing_) return;
    // A row of -1 (nothing current) is passed to the editor as nullopt.
    editor_.SelectLine(row < 0 ? std::nullopt : std::optional<size_t>(static_cast<size_t>(row)));
  });
  // A double-click edits like the Modify button, on the line the editor has as selected.
  connect(partitions_, &QListWidget::itemDoubleClicked, this, &FormatDialog::Modify);
  connect(add_, &QPushButton::clicked, this, [this] {
    editor_.Add(shell_);
    Show();
  });
  connect(remove_, &QPushButton::clicked, this, [this] {
    editor_.Remove();
    Show();
  });
  connect(modify_, &QPushButton::clicked, this, &FormatDialog::Modify);
  connect(formatButton_, &QPushButton::clicked, this, &FormatDialog::RunFormat);
  connect(done, &QPushButton::clicked, this, &QDialog::accept);

  auto* driveRow = new QFormLayout;
  driveRow->addRow("Drive:", drives_);
  auto* tableButtons = new QVBoxLayout;
  tableButtons->addWidget(add_);
  tableButtons->addWidget(remove_);
  tableButtons->addWidget(modify_);
  tableButtons->addStretch();
  tableButtons->addWidget(free_);
  auto* table = new QHBoxLayout;
  table->addWidget(partitions_, 1);
  table->addLayout(tableButtons);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(status_, 1);
  buttons->addWidget(formatButton_);
  buttons->addWidget(done);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(driveRow);
  layout->addWidget(new QLabel("Partition Table:", this));
  layout->addLayout(table);
  layout->addLayout(buttons);
  resize(520, 360);
  // Fills the controls from the editor's starting state.
  Show();
}

void FormatDialog::Show() {
  // Guards every write below: setCurrentIndex, clear and setCurrentRow each emit the signals
  // connected in the constructor, which return early while this is set.
  showing_ = true;
  const std::optional<size_t> drive = editor_.CurrentDrive();
  // With no current drive the combo box is left blank (-1), the free text is empty and every
  // button that edits or formats is disabled.
  drives_->setCurrentIndex(drive ? static_cast<int>(*drive) : -1);
  partitions_->clear();
  for (const std::string& line : editor_.Lines()) partitions_->addItem(Text(line));
  const std::optional<size_t> selected = editor_.SelectedLine();
  partitions_->setCurrentRow(selected ? static_cast<int>(*selected) : -1);
  free_->setText(drive ? Text(editor_.FreeText()) : QString());
  add_->setEnabled(drive && editor_.AddEnabled());
  remove_->setEnabled(drive && editor_.RemoveEnabled());
  modify_->setEnabled(drive && editor_.ModifyEnabled());
  formatButton_->setEnabled(drive.has_value());
  status_->setText(Text(editor_.StatusLine()));
  showing_ = false;
}

void FormatDialog::Modify() {
  // With no drive chosen there is nothing to edit.
  if (!editor_.CurrentDrive()) return;
  if (editor_.IsFloppy()) {
    // Each BeginFloppyEdit is matched by exactly one EndFloppyEdit: the new name and size index on
    // OK, nullopt on Cancel.
    const FormatEditor::FloppyEdit edit = editor_.BeginFloppyEdit();
    QDialog dialog(this);
    dialog.setWindowTitle("Format Floppy Disk");
    dialog.setObjectName("editFormat");
    auto* name = new QLineEdit(Text(edit.name), &dialog);
    name->setObjectName("name");
    name->setMaxLength(static_cast<int>(FormatEditor::kNameLimit));
    auto* size = new QComboBox(&dialog);
    size->setObjectName("size");
    for (const std::string& item : edit.sizes) size->addItem(Text(item));
    size->setCurrentIndex(static_cast<int>(edit.selected));
    auto* fields = new QFormLayout;
    fields->addRow("Disk Name:", name);
    fields->addRow("Disk Size:", size);
    FinishSubDialog(dialog, fields);
    if (dialog.exec() == QDialog::Accepted) {
      // std::max turns the -1 that an empty size list reports into index 0.
      editor_.EndFloppyEdit(std::pair<std::string, size_t>{name->text().toStdString(),
                                                           static_cast<size_t>(std::max(size->currentIndex(), 0))});
    } else {
      editor_.EndFloppyEdit(std::nullopt);
    }
  } else {
    // The editor can refuse a partition edit (nullopt), and then nothing opens. On Cancel,
    // EndPartitionEdit is not called and the dialog is not redrawn.
    const std::optional<FormatEditor::PartitionEdit> edit = editor_.BeginPartitionEdit();
    if (!edit) return;
    QDialog dialog(this);
    dialog.setWindowTitle("Edit Partition(s)");
    dialog.setObjectName("editPartition");
    auto* name = new QLineEdit(Text(edit->name), &dialog);
    name->setObjectName("name");
    name->setMaxLength(static_cast<int>(FormatEditor::kNameLimit));
    auto* size = new QLineEdit(Text(edit->size), &dialog);
    size->setObjectName("size");
    auto* fields = new QFormLayout;
    fields->addRow("Partition Name:", name);
    fields->addRow("Partition Size:", size);
    FinishSubDialog(dialog, fields);
    if (dialog.exec() != QDialog::Accepted) return;
    // The size is handed over as the text typed, for the editor to read.
    editor_.EndPartitionEdit(name->text().toStdString(), size->text().toStdString(), shell_);
  }
  // Reached after either floppy outcome and after an accepted partition edit.
  Show();
}

void FormatDialog::RunFormat() {
  // The format runs beside the window, which keeps painting; the dialog waits for it.
  setEnabled(false);
  RunBesideUiThread(format_);
  setEnabled(true);
  Show();
}

}  // namespace tessaport
