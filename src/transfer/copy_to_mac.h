// Copy to Macintosh: PC items of one folder (files, and folders with everything in them;
// the PC list's selection, or items named on a command line) into a folder of the open
// Macintosh volume, each file through the translation the registry chooses for the
// request's setting.
//
// What can be checked of a PC file is checked before the volume is touched: a MacBinary
// file's length against its header, a BinHex file decoded whole with its checksums, a PCX
// header. A file whose name is free is written under it and removed again if the copy
// fails or is cancelled; a file that replaces another is written under a temporary name
// and takes the name only once it is whole. Either way a failed copy leaves the folder as
// it was. The target settles its changes every few hundred items and at the end.
//
// A copy never replaces what it wrote itself: a later item whose Macintosh name (compared
// as the volume compares names) an earlier item took fails. Only plain files and folders
// are copied; a pipe, a socket or a device is left out, with an outcome naming it.
#pragma once

#include "transfer/copy_outcome.h"
#include "transfer/copy_report.h"
#include "transfer/copy_request.h"
#include "transfer/mac_copy_target.h"
#include "transfer/written_targets.h"

namespace tessaport {

// Copies the request's PC items into its Macintosh folder on `target`, telling `report` as
// it goes. `written`, when given, is what earlier copies of the same command wrote (shared
// so that no item replaces another's file); otherwise the copy keeps its own.
CopyOutcome CopyPcItemsToMac(const CopyToMacRequest& request, MacCopyTarget& target,
                             CopyReport& report, MacTargetsWritten* written = nullptr);

}  // namespace tessaport
