// "Format/Partition Macintosh Disk" with its two sub-dialogs, "Format Floppy Disk" and
// "Edit Partition(s)", showing a FormatEditor and handing each click to it.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <functional>

#include "transfer/shell.h"
#include "ui/format_editor.h"

namespace tessaport {

class FormatDialog : public QDialog {
  Q_OBJECT

 public:
  // `format` runs the Format button's work (beside the window, which keeps painting).
  FormatDialog(FormatEditor& editor, Shell& shell, std::function<void()> format, QWidget* parent);
  QComboBox* Drives() const { return drives_; }
  QListWidget* Partitions() const { return partitions_; }
  QLabel* FreeLabel() const { return free_; }

 private:
  void Show();  // the editor into the controls
  void Modify();
  void RunFormat();

  FormatEditor& editor_;
  Shell& shell_;
  std::function<void()> format_;
  QComboBox* drives_;
  QListWidget* partitions_;
  QPushButton* add_;
  QPushButton* remove_;
  QPushButton* modify_;
  QPushButton* formatButton_;
  QLabel* free_;
  QLabel* status_;
  bool showing_ = false;
};

}  // namespace tessaport
