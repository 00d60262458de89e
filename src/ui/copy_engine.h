// What the client window hands the copy engine for its two commands: the lists with their
// selections, the folders they show, the open volume, the preferences and the Shell. The
// client window checks the commands' preconditions before and refreshes the written side
// after; the engine walks the selection, copies, and reports through the Shell (progress,
// messages, Cancel).
#pragma once

#include <cstdint>
#include <string>

#include "ui/list_model.h"
#include "transfer/preferences.h"
#include "transfer/shell.h"

namespace tessaport {

class MacVolumeSession;

struct CopyJob {
  Shell& shell;
  // Under Auto-Detect the engine stores the type it detected for each file here.
  Preferences& preferences;
  MacVolumeSession& mac;
  const ListModel& macList;
  const ListModel& pcList;
  uint32_t macFolderId;   // the folder the Macintosh list shows
  std::string pcFolder;   // the folder the PC list shows
};

class CopyEngine {
 public:
  virtual ~CopyEngine() = default;
  // The PC list's selection into the Macintosh folder shown.
  virtual void CopyToMacintosh(CopyJob& job) = 0;
  // The Macintosh list's selection into the PC folder shown.
  virtual void CopyToPc(CopyJob& job) = 0;
};

}  // namespace tessaport
