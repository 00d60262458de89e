/*
 * Turns changes to one watched folder into a single Changed signal. Each directory change restarts
 * a 150 ms single-shot timer, so only the last change of a burst fires it.
 */
#include "ui/qt/pc_folder_watcher.h"

namespace tessaport {

namespace {

constexpr int kSettleMs = 150;

}  // namespace

PcFolderWatcher::PcFolderWatcher(QObject* parent) : QObject(parent) {
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { settle_.start(); });
  connect(&settle_, &QTimer::timeout, this, &PcFolderWatcher::Changed);
}

void PcFolderWatcher::Watch(const QString& folder) {
  // Watching the same folder again does nothing, unless a non-empty folder is no longer in the
  // watcher; then it is added again.
  if (folder == folder_ && (folder.isEmpty() || !watcher_.directories().isEmpty())) return;
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
  folder_ = folder;
  if (!folder.isEmpty()) watcher_.addPath(folder);
}

}  // namespace tessaport
