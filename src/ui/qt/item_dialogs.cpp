/*
 * Three dialogs over form objects. MacInfoDialog and PcInfoDialog show an item's info with
 * editable and read-only fields. They copy the editable fields back into the form only on OK, then
 * let the form's Accept, given the shell, decide whether the dialog closes. If it does not close,
 * the dialog stays open with the user's input. ResourceBrowserDialog lists resources from a
 * ResourceBrowser, asks it for a preview whenever the current row changes, and saves the chosen
 * resource into the PC folder through RunBesideUiThread.
 */
#include "ui/qt/item_dialogs.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QVBoxLayout>

#include "ui/qt/qt_shell.h"

namespace tessaport {

namespace {

// Turns form strings into Qt text, reading them as UTF-8.
QString Text(const std::string& text) { return QString::fromStdString(text); }

// A value that cannot be edited but can still be selected and copied. With no frame it reads like
// a label.
QLineEdit* ReadOnlyField(const std::string& text, QWidget* parent) {
  auto* field = new QLineEdit(Text(text), parent);
  field->setReadOnly(true);
  field->setFrame(false);
  return field;
}

// The buttons are parented to the dialog. OK calls the virtual accept, so in the info dialogs it
// runs their overriding check rather than closing at once.
QDialogButtonBox* OkCancelButtons(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

}  // namespace

MacInfoDialog::MacInfoDialog(MacInfoForm& form, Shell& shell, QWidget* parent)
    : QDialog(parent),
      form_(form),
      shell_(shell),
      name_(new QLineEdit(Text(form.name), this)),
      creator_(new QLineEdit(Text(form.creator), this)),
      type_(new QLineEdit(Text(form.type), this)),
      locked_(new QCheckBox("Locked", this)),
      invisible_(new QCheckBox("Invisible", this)) {
  setWindowTitle(Text(std::string(MacInfoForm::kTitle)));
  setObjectName("macInfoDialog");
  name_->setObjectName("name");
  creator_->setObjectName("creator");
  type_->setObjectName("type");
  locked_->setObjectName("locked");
  invisible_->setObjectName("invisible");
  name_->setMaxLength(static_cast<int>(form.NameLimit()));
  name_->setMinimumWidth(300);
  // Creator and type take four characters at most. They, and the Locked and Invisible boxes, can
  // be changed only when the form reports IsFile.
  for (QLineEdit* code : {creator_, type_}) {
    code->setMaxLength(4);
    code->setMaximumWidth(80);
    code->setEnabled(form.IsFile());
  }
  locked_->setChecked(form.locked);
  invisible_->setChecked(form.invisible);
  locked_->setEnabled(form.IsFile());
  invisible_->setEnabled(form.IsFile());

  auto* fields = new QFormLayout;
  fields->addRow("Name:", name_);
  fields->addRow("Creator:", creator_);
  fields->addRow("Type:", type_);
  fields->addRow("Data Fork:", ReadOnlyField(form.dataFork, this));
  fields->addRow("Resource Fork:", ReadOnlyField(form.resourceFork, this));
  fields->addRow("Date:", ReadOnlyField(form.date, this));
  fields->addRow("Time:", ReadOnlyField(form.time, this));
  fields->addRow("Created:", ReadOnlyField(form.created, this));
  auto* description = ReadOnlyField(form.description, this);
  description->setObjectName("description");
  fields->addRow("Type:", description);
  auto* flags = new QHBoxLayout;
  flags->addWidget(locked_);
  flags->addWidget(invisible_);
  flags->addStretch();
  // The empty label puts the two check boxes in the fields column.
  fields->addRow("", flags);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(OkCancelButtons(this));
}

// Every editable field is written into the form, changed or not, before Accept runs. Any result
// other than kClose keeps the dialog open, with the form already holding the typed values.
void MacInfoDialog::accept() {
  form_.name = name_->text().toStdString();
  form_.creator = creator_->text().toStdString();
  form_.type = type_->text().toStdString();
  form_.locked = locked_->isChecked();
  form_.invisible = invisible_->isChecked();
  if (form_.Accept(shell_) == DialogEnd::kClose) QDialog::accept();
}

PcInfoDialog::PcInfoDialog(PcInfoForm& form, Shell& shell, QWidget* parent)
    : QDialog(parent), form_(form), shell_(shell), name_(new QLineEdit(Text(form.name), this)) {
  setWindowTitle(Text(std::string(PcInfoForm::kTitle)));
  setObjectName("pcInfoDialog");
  name_->setObjectName("name");
  name_->setMaxLength(static_cast<int>(form.NameLimit()));
  name_->setMinimumWidth(300);
  auto* fields = new QFormLayout;
  fields->addRow("Name:", name_);
  fields->addRow("Size:", ReadOnlyField(form.size, this));
  fields->addRow("Date:", ReadOnlyField(form.date, this));
  fields->addRow("Time:", ReadOnlyField(form.time, this));
  auto* description = ReadOnlyField(form.description, this);
  description->setObjectName("description");
  fields->addRow("Type:", description);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(OkCancelButtons(this));
}

void PcInfoDialog::accept() {
  form_.name = name_->text().toStdString();
  // As in MacInfoDialog, only kClose closes the dialog; otherwise the typed name stays for another
  // try.
  if (form_.Accept(shell_) == DialogEnd::kClose) QDialog::accept();
}

ResourceBrowserDialog::ResourceBrowserDialog(ResourceBrowser& inspector, Shell& shell,
                                                 std::string pcFolder, QWidget* parent)
    : QDialog(parent),
      inspector_(inspector),
      shell_(shell),
      pcFolder_(std::move(pcFolder)),
      list_(new QListWidget(this)),
      getResource_(new QPushButton("Get Resource", this)),
      details_(new QLabel(this)),
      preview_(new QStackedWidget(this)),
      text_(new QPlainTextEdit(this)),
      picture_(new QLabel(this)) {
  setWindowTitle(Text(std::string(ResourceBrowser::kTitle)));
  setObjectName("resourceInspector");
  list_->setObjectName("resources");
  getResource_->setObjectName("getResource");
  details_->setObjectName("details");
  text_->setObjectName("previewText");
  picture_->setObjectName("previewPicture");
  // Row i of the list is the browser's row i; ShowPreview and SaveResource are called with that
  // same index.
  for (const std::string& row : inspector_.Rows()) list_->addItem(Text(row));
  list_->setMinimumWidth(240);
  // Stays disabled until a row is current; the currentRowChanged handler keeps it in step, and
  // being default, Enter presses it.
  getResource_->setEnabled(false);
  getResource_->setDefault(true);
  text_->setReadOnly(true);
  text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  text_->setMinimumWidth(420);
  picture_->setAlignment(Qt::AlignCenter);
  // Two pages: the picture label for icon previews, the text page for every other kind.
  preview_->addWidget(text_);
  preview_->addWidget(picture_);

  auto* exit = new QPushButton("Exit", this);
  exit->setObjectName("exit");
  connect(exit, &QPushButton::clicked, this, &QDialog::reject);
  connect(getResource_, &QPushButton::clicked, this, &ResourceBrowserDialog::GetResource);
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    getResource_->setEnabled(row >= 0);
    ShowPreview(row);
  });

  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel("Resources Available", this));
  left->addWidget(list_);
  auto* right = new QVBoxLayout;
  right->addWidget(details_);
  right->addWidget(preview_, 1);
  auto* panes = new QHBoxLayout;
  panes->addLayout(left);
  panes->addLayout(right, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(getResource_);
  buttons->addWidget(exit);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(panes);
  layout->addLayout(buttons);
  resize(760, 420);
}

void ResourceBrowserDialog::ShowPreview(int row) {
  // No current row: the details and text are cleared and the text page is shown again.
  if (row < 0) {
    details_->clear();
    text_->clear();
    preview_->setCurrentWidget(text_);
    return;
  }
  const ResourcePreview preview = inspector_.Preview(static_cast<size_t>(row));
  details_->setText(Text(preview.details));
  if (preview.kind == PreviewKind::kIcon) {
    // A one-bit image where colour index 0 is white and index 1 is black. Each value in pixels
    // picks one of them, read row by row, width values per row.
    QImage image(preview.width, preview.height, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    for (int y = 0; y < preview.height; ++y) {
      for (int x = 0; x < preview.width; ++x) {
        image.setPixel(x, y, preview.pixels[static_cast<size_t>(y * preview.width + x)]);
      }
    }
    // An integer factor that brings the width to about 256 pixels: a 32-wide icon is drawn 8 times
    // larger, a 16-wide one 16 times. scaled uses no smoothing by default, so the bits stay sharp.
    const int scale = 256 / preview.width;
    picture_->setPixmap(QPixmap::fromImage(image.scaled(preview.width * scale, preview.height * scale)));
    preview_->setCurrentWidget(picture_);
  } else {
    text_->setPlainText(Text(preview.text));
    preview_->setCurrentWidget(text_);
  }
}

void ResourceBrowserDialog::GetResource() {
  // Uses the list's current row at the moment of the click; with none, nothing is saved.
  const int row = list_->currentRow();
  if (row < 0) return;
  // A large resource is written beside the window, which keeps painting.
  setEnabled(false);
  RunBesideUiThread([this, row] {
    static_cast<void>(inspector_.SaveResource(static_cast<size_t>(row), pcFolder_, shell_));
  });
  setEnabled(true);
}

}  // namespace tessaport
