// A list's selection as the items a walk starts from: what the windows' copy and delete
// commands hand the walks and the copy engine.
#pragma once

#include "pcfs/pc_walk.h"
#include "transfer/mac_selection_walk.h"
#include "ui/list_model.h"

namespace tessaport {

// The PC list's selection. The PC list's path rows hold the folder shown: row 0 the root's
// path, then the name of each folder below it. Selected path rows walk only the first of
// them, as one folder; the root row gives a folder with an empty name (the root itself).
// Otherwise the selected folder and file rows are walked.
PcSelection PcSelectionOf(const ListModel& pcList);

// The selected folder and file rows of the Macintosh list (its content rows; selected path
// and volume rows are not walked).
MacSelection MacSelectionOf(const ListModel& macList);

}  // namespace tessaport
