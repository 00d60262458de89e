// What a copy of a selection will move, counted by walking the selection before the copy:
// its files and their pieces as the copy engine's bar counts them. The desktop program
// shows the progress of the whole copy with them.
#pragma once

#include <cstdint>

#include "ui/list_model.h"
#include "transfer/mac_folder_source.h"
#include "transfer/preferences.h"

namespace tessaport {

struct CopyTotals {
  uint64_t files = 0;
  uint64_t pieces = 0;
};

// The PC list's selection, copied to the Macintosh under `translation`.
CopyTotals CountPcSelection(const ListModel& pcList, Translation translation);
// The Macintosh list's selection in folder `folderId`, copied to the PC.
CopyTotals CountMacSelection(MacFolderSource& source, const ListModel& macList, uint32_t folderId);

}  // namespace tessaport
