// The dialogs of one item: "Macintosh File Information", "PC File Information" and the
// Resource Inspector, each showing its toolkit-free form and handing OK or Get Resource to
// it.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

#include "transfer/shell.h"
#include "ui/mac_info_form.h"
#include "ui/pc_info_form.h"
#include "ui/resource_browser.h"

namespace tessaport {

class MacInfoDialog : public QDialog {
  Q_OBJECT

 public:
  MacInfoDialog(MacInfoForm& form, Shell& shell, QWidget* parent);
  void accept() override;

 private:
  MacInfoForm& form_;
  Shell& shell_;
  QLineEdit* name_;
  QLineEdit* creator_;
  QLineEdit* type_;
  QCheckBox* locked_;
  QCheckBox* invisible_;
};

class PcInfoDialog : public QDialog {
  Q_OBJECT

 public:
  PcInfoDialog(PcInfoForm& form, Shell& shell, QWidget* parent);
  void accept() override;

 private:
  PcInfoForm& form_;
  Shell& shell_;
  QLineEdit* name_;
};

class ResourceBrowserDialog : public QDialog {
  Q_OBJECT

 public:
  // Get Resource proposes its file in `pcFolder`.
  ResourceBrowserDialog(ResourceBrowser& inspector, Shell& shell, std::string pcFolder,
                          QWidget* parent);
  QListWidget* List() const { return list_; }
  QPushButton* GetResourceButton() const { return getResource_; }

 private:
  void ShowPreview(int row);
  void GetResource();

  ResourceBrowser& inspector_;
  Shell& shell_;
  std::string pcFolder_;
  QListWidget* list_;
  QPushButton* getResource_;
  QLabel* details_;
  QStackedWidget* preview_;
  QPlainTextEdit* text_;
  QLabel* picture_;
};

}  // namespace tessaport
