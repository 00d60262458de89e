// The program's own dialogs: New Folder, Preferences, New Disk Image, the About box, and
// the help window.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextBrowser>
#include <array>

#include "ui/preferences_form.h"
#include "ui/ui_dialogs.h"

namespace tessaport {

class NewFolderDialog : public QDialog {
  Q_OBJECT

 public:
  NewFolderDialog(const NewFolderRequest& request, QWidget* parent);
  QString Name() const { return name_->text(); }

 private:
  QLineEdit* name_;
};

// Shows a PreferencesForm and hands each click to it.
class PreferencesDialog : public QDialog {
  Q_OBJECT

 public:
  PreferencesDialog(PreferencesForm& form, QWidget* parent);

 private:
  void Show();  // the form into the controls

  PreferencesForm& form_;
  QCheckBox* confirmDeletes_;
  QCheckBox* confirmFormats_;
  QCheckBox* autoNaming_;
  QCheckBox* overwrite_;
  std::array<QRadioButton*, kTranslationCount> translations_{};
  QLabel* fileTypesLabel_;
  QComboBox* fileTypes_;
  QComboBox* lineEnds_;
};

// "New Disk Image": the volume's name and the image's size.
class NewImageDialog : public QDialog {
  Q_OBJECT

 public:
  explicit NewImageDialog(QWidget* parent);
  QString VolumeName() const { return name_->text(); }
  size_t SizeIndex() const { return static_cast<size_t>(size_->currentIndex()); }

 protected:
  // OK with a name that no volume can take says why and keeps the dialog open.
  void accept() override;

 private:
  QLineEdit* name_;
  QComboBox* size_;
};

// The About box: the program's picture, filling the box. A click closes it with 100,
// Enter with 1 and Esc with 2.
class AboutDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kWidth = 501;
  static constexpr int kHeight = 358;
  explicit AboutDialog(QWidget* parent);
  // False when the picture could not be loaded (the box then says so when shown).
  bool PictureLoaded() const { return !picture_.isNull(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QPixmap picture_;
};

// The help text, opened at its contents.
class HelpWindow : public QDialog {
  Q_OBJECT

 public:
  explicit HelpWindow(QWidget* parent);
  QTextBrowser* Browser() const { return browser_; }

 private:
  QTextBrowser* browser_;
};

}  // namespace tessaport
