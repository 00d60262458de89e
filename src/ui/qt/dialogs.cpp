/*
 * Builds the program's own Qt dialogs, each laying out its controls in code and ending with a
 * shared OK/Cancel box wired to accept and reject. PreferencesDialog keeps no settings of its own.
 * It copies a PreferencesForm into its controls through Show, writes each click back into the
 * form, and shows the form again after clicks that change other controls. NewImageDialog checks
 * the volume name before it lets OK close it. AboutDialog draws a pre-rendered picture and closes
 * with a different result for a click, Enter and Esc.
 */
#include "ui/qt/dialogs.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "format/volume_name.h"
#include "transfer/file_type_tables.h"
#include "transfer/translator_registry.h"
#include "ui/new_disk_image.h"

namespace tessaport {

namespace {

// The button box is parented to the dialog, which deletes it along with itself.
QDialogButtonBox* OkCancel(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

}  // namespace

NewFolderDialog::NewFolderDialog(const NewFolderRequest& request, QWidget* parent)
    : QDialog(parent), name_(new QLineEdit(this)) {
  setWindowTitle(QString::fromStdString(request.title));
  setObjectName("newFolderDialog");
  name_->setObjectName("name");
  // The request sets both the longest name accepted and the suggested name, which is selected so
  // that typing replaces it.
  name_->setMaxLength(static_cast<int>(request.maxLength));
  name_->setText(QString::fromStdString(request.initialName));
  name_->selectAll();
  name_->setMinimumWidth(280);
  auto* form = new QFormLayout;
  form->addRow(QString::fromStdString(request.label), name_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(OkCancel(this));
}

PreferencesDialog::PreferencesDialog(PreferencesForm& form, QWidget* parent)
    : QDialog(parent),
      form_(form),
      confirmDeletes_(new QCheckBox("Confirm Deletes", this)),
      confirmFormats_(new QCheckBox("Confirm Formats", this)),
      autoNaming_(new QCheckBox("Automatic file naming", this)),
      overwrite_(new QCheckBox("Overwrite duplicates", this)),
      fileTypesLabel_(new QLabel("File types:", this)),
      fileTypes_(new QComboBox(this)),
      lineEnds_(new QComboBox(this)) {
  setWindowTitle("Preferences");
  setObjectName("preferencesDialog");
  confirmDeletes_->setObjectName("confirmDeletes");
  confirmFormats_->setObjectName("confirmFormats");
  autoNaming_->setObjectName("autoFileNaming");
  overwrite_->setObjectName("overwriteDuplicates");
  fileTypes_->setObjectName("fileTypes");

  auto* options = new QGroupBox("Options", this);
  auto* optionsLayout = new QVBoxLayout(options);
  for (QCheckBox* box : {confirmDeletes_, confirmFormats_, autoNaming_, overwrite_}) {
    optionsLayout->addWidget(box);
  }
  optionsLayout->addStretch();

  auto* translation = new QGroupBox("File Translation", this);
  auto* translationLayout = new QVBoxLayout(translation);
  auto* group = new QButtonGroup(this);
  // The formats first, by their translator's name, then Auto-Detect and Manual; each
  // button's ID is its setting's stored value.
  using enum Translation;
  for (const Translation setting :
       {kMacBinary, kBinHex, kAppleSingle, kAppleDouble, kAutoDetect, kManual}) {
    const auto i = static_cast<uint32_t>(setting);
    const Translator* named = TranslatorOfSetting(setting);
    // A setting with a translator is labelled with that translator's name; one without one is
    // labelled Auto-Detect or Manual, according to its value.
    const std::string_view name = named != nullptr                       ? named->Name()
                                  : setting == Translation::kAutoDetect ? "Auto-Detect"
                                                                          : "Manual";
    translations_[i] = new QRadioButton(
        QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())), translation);
    // Object names end in the setting's stored value, so each button can be found by its setting.
    translations_[i]->setObjectName(QString("translation%1").arg(i));
    group->addButton(translations_[i], static_cast<int>(i));
    translationLayout->addWidget(translations_[i]);
  }
  // The list's entries follow TranslationType's values in order, so an entry's index is the stored
  // type.
  for (uint32_t type = 0; type < kTranslationTypeCount; ++type) {
    const std::string_view name = TranslationName(static_cast<TranslationType>(type));
    fileTypes_->addItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
  }
  fileTypesLabel_->setBuddy(fileTypes_);
  translationLayout->addSpacing(6);
  translationLayout->addWidget(fileTypesLabel_);
  translationLayout->addWidget(fileTypes_);
  // What ASCII Text writes to the PC at each line's end.
  lineEnds_->setObjectName("pcTextLineEnds");
  // Entry 0 is CR LF and entry 1 is LF; the handler below and Show both rely on this order.
  lineEnds_->addItems({"CR LF (Windows, DOS)", "LF (Linux, Unix)"});
  auto* lineEndsLabel = new QLabel("PC text line ends:", this);
  lineEndsLabel->setBuddy(lineEnds_);
  translationLayout->addSpacing(6);
  translationLayout->addWidget(lineEndsLabel);
  translationLayout->addWidget(lineEnds_);

  auto* groups = new QHBoxLayout;
  groups->addWidget(options);
  groups->addWidget(translation);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(groups);
  layout->addWidget(OkCancel(this));

  // The form is shown before the handlers are connected, so filling the controls writes nothing
  // back into it.
  Show();
  connect(confirmDeletes_, &QCheckBox::toggled, this, [this](bool on) { form_.confirmDeletes = on; });
  connect(confirmFormats_, &QCheckBox::toggled, this, [this](bool on) { form_.confirmFormats = on; });
  connect(overwrite_, &QCheckBox::toggled, this, [this](bool on) { form_.overwriteDuplicates = on; });
  // clicked fires only for the user's clicks, not for Show's setChecked, so changing the form here
  // cannot loop. Show then updates the overwrite box, which this click may have enabled or
  // cleared.
  connect(autoNaming_, &QCheckBox::clicked, this, [this](bool on) {
    form_.SetAutoFileNaming(on);
    Show();
  });
  // The button ID is the Translation's stored value, as added above. Show then enables or disables
  // the file types list.
  connect(group, &QButtonGroup::idClicked, this, [this](int id) {
    form_.ChooseTranslation(static_cast<Translation>(id));
    Show();
  });
  // The index can be -1 when the list shows no entry; Accept stores such a value as type 0.
  connect(fileTypes_, &QComboBox::currentIndexChanged, this, [this](int index) { form_.fileType = index; });
  connect(lineEnds_, &QComboBox::currentIndexChanged, this,
          [this](int index) { form_.pcLineEnds = index == 1 ? PcLineEnds::kLf : PcLineEnds::kCrLf; });
}

void PreferencesDialog::Show() {
  // The overwrite box is blocked while it is set, so its toggled handler does not write the value
  // back into the form.
  const QSignalBlocker blockOverwrite(overwrite_);
  confirmDeletes_->setChecked(form_.confirmDeletes);
  confirmFormats_->setChecked(form_.confirmFormats);
  autoNaming_->setChecked(form_.autoFileNaming);
  overwrite_->setChecked(form_.overwriteDuplicates);
  overwrite_->setEnabled(form_.overwriteEnabled);
  // translations_ is indexed by the same stored value as the button IDs, so the form's setting
  // picks its own button.
  translations_[static_cast<size_t>(form_.translation)]->setChecked(true);
  fileTypesLabel_->setEnabled(form_.fileTypesEnabled);
  fileTypes_->setEnabled(form_.fileTypesEnabled);
  // These blockers keep setCurrentIndex from raising currentIndexChanged, whose handlers would
  // write the form back into itself.
  const QSignalBlocker blockTypes(fileTypes_);
  fileTypes_->setCurrentIndex(form_.fileType);
  const QSignalBlocker blockLineEnds(lineEnds_);
  lineEnds_->setCurrentIndex(form_.pcLineEnds == PcLineEnds::kLf ? 1 : 0);
}

NewImageDialog::NewImageDialog(QWidget* parent)
    : QDialog(parent), name_(new QLineEdit("Untitled", this)), size_(new QComboBox(this)) {
  setWindowTitle("New Disk Image");
  setObjectName("newImageDialog");
  name_->setObjectName("volumeName");
  name_->setMaxLength(static_cast<int>(kMaxFormatNameLength));
  name_->setToolTip("1 to 26 characters, without blanks or colons");
  name_->selectAll();
  for (const DiskImageSize& size : kDiskImageSizes) {
    size_->addItem(QString::fromUtf8(size.label.data(), static_cast<qsizetype>(size.label.size())));
  }
  // kDefaultDiskImageSize is an index into kDiskImageSizes, which fills the list in the same
  // order.
  size_->setCurrentIndex(static_cast<int>(kDefaultDiskImageSize));
  auto* form = new QFormLayout;
  form->addRow("Volume name:", name_);
  form->addRow("Size:", size_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(OkCancel(this));
}

void NewImageDialog::accept() {
  // VolumeNameProblem gives the reason a name is refused, or nothing for a usable name. After a
  // refusal the dialog stays open, with the name selected for retyping.
  if (const std::optional<std::string> problem = VolumeNameProblem(name_->text().toStdString())) {
    QMessageBox::warning(this, "Status", QString::fromStdString(*problem));
    name_->setFocus();
    name_->selectAll();
    return;
  }
  QDialog::accept();
}

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle("About Tessaport");
  setObjectName("aboutDialog");
  setFixedSize(kWidth, kHeight);
  // The SVG is drawn once into a pixmap at the screen's pixel ratio. At ratio 2, the 501 by 358
  // box gets a 1002 by 716 pixmap, and setDevicePixelRatio lets it paint at the box's logical
  // size.
  QSvgRenderer renderer(QString(":/pictures/about.svg"));
  if (renderer.isValid()) {
    const qreal ratio = devicePixelRatioF();
    picture_ = QPixmap(QSize(kWidth, kHeight) * ratio);
    // The pixmap is filled transparent first, since a new pixmap's contents are not initialized.
    picture_.fill(Qt::transparent);
    QPainter painter(&picture_);
    renderer.render(&painter);
    picture_.setDevicePixelRatio(ratio);
  }
}

void AboutDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // An SVG that did not load leaves the pixmap null, and nothing is drawn.
  if (!picture_.isNull()) painter.drawPixmap(0, 0, picture_);
}

void AboutDialog::mouseReleaseEvent(QMouseEvent* event) {
  // Only a left button released inside the box closes it; a press dragged outside and released
  // there does not.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) done(100);
}

void AboutDialog::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      done(1);
      return;
    case Qt::Key_Escape:
      done(2);
      return;
    default:
      // Other keys go to QDialog, which keeps its own handling of them.
      QDialog::keyPressEvent(event);
  }
}

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent), browser_(new QTextBrowser(this)) {
  setWindowTitle("Tessaport Help");
  setObjectName("helpWindow");
  // Links leading out of the help open in the system's browser rather than inside the window.
  browser_->setOpenExternalLinks(true);
  // The help is read from the program's Qt resources.
  browser_->setSource(QUrl("qrc:/help/index.html"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  resize(640, 560);
}

}  // namespace tessaport
