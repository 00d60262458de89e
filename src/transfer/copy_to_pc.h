// Copy to PC: Macintosh items of one folder (files, and folders with everything in them;
// the Macintosh list's selection, or items named on a command line) into a PC folder, each
// file through the translation the registry chooses for the request's setting.
//
// A file is written under a hidden temporary name beside its target and takes the target's
// name only once it is whole: a copy that fails or is cancelled removes what it wrote and
// leaves a file that was there before as it was. A file that cannot be opened for writing
// (read-only) is not replaced, nor one this copy wrote itself. Folders in the target are
// made and entered without following links (a link where a folder goes is an error).
#pragma once

#include <cstdint>

#include "fs/mac_volume.h"
#include "transfer/copy_outcome.h"
#include "transfer/copy_report.h"
#include "transfer/copy_request.h"
#include "transfer/mac_folder_source.h"
#include "transfer/written_targets.h"

namespace tessaport {

// What copies to the PC keep between them.
struct PcCopyMemory {
  // What the copies of one command have written, so that no item replaces another's file.
  PcTargetsWritten written;
  // Numbers duplicate names (PcFileNaming::kNumber) in order; a program keeps it as long
  // as it runs.
  uint32_t duplicateCounter = 0;
};

// Copies the request's Macintosh items from `volume` into its PC folder, telling `report`
// as it goes. `folders` lists the volume's folders for the walk (the same volume).
CopyOutcome CopyMacItemsToPc(const CopyToPcRequest& request, MacVolume& volume,
                             MacFolderSource& folders, CopyReport& report, PcCopyMemory& memory);

}  // namespace tessaport
