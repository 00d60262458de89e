// Watches the folder the PC list shows, so that files made or removed by other programs
// appear and disappear. A burst of changes (a program writing many files) gives one
// Changed signal once it has settled.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

namespace tessaport {

class PcFolderWatcher : public QObject {
  Q_OBJECT

 public:
  explicit PcFolderWatcher(QObject* parent);

  // Watches `folder` from now on (nothing when it is empty: the PC list shows the roots).
  void Watch(const QString& folder);
  const QString& Folder() const { return folder_; }
  // Announces the change again a little later (the list could not be refilled yet).
  void Retry() { settle_.start(); }

 signals:
  void Changed();

 private:
  QFileSystemWatcher watcher_;
  QTimer settle_;
  QString folder_;
};

}  // namespace tessaport
