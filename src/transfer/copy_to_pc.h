// Copy to PC: Macintosh items of one folder (files, and folders with everything in them;
// the Macintosh list's selection, or items named on a command line) into a PC folder, each
// file through the translation the registry chooses for the preferences' setting.
//
// A file is written under a hidden temporary name beside its target and takes the target's
// name only once it is whole: a copy that fails or is cancelled removes what it wrote and
// leaves a file that was there before as it was. A file that cannot be opened for writing
// (read-only) is not replaced, nor one this copy wrote itself. Folders in the target are
// made and entered without following links (a link where a folder goes is an error).
#pragma once

#include <cstdint>
#include <string>

#include "fs/mac_volume.h"
#include "transfer/mac_selection_walk.h"
#include "transfer/copy_outcome.h"
#include "transfer/mac_folder_source.h"
#include "transfer/preferences.h"
#include "transfer/shell.h"
#include "transfer/translator.h"
#include "transfer/written_targets.h"

namespace tessaport {

struct MacToPcJob {
  Shell& shell;
  const Preferences& preferences;
  MacVolume& volume;
  MacFolderSource& folders;  // what the walk lists: the same volume
  // The items to copy, in the folder macFolderId (the Macintosh list's selected content
  // rows convert to it).
  MacSelection sources;
  uint32_t macFolderId;      // the folder that holds them
  std::string pcFolder;      // the PC folder to copy into
  // Numbers duplicate names; lives as long as the program.
  uint32_t& duplicateCounter;
  // The path of the list's folder in colon syntax (Mac Roman), put before the items in
  // messages; empty names items from the list's folder.
  std::string macFolderPath = {};
  // What the copy has written, shared by the jobs of one command; each job keeps its own
  // when none is given.
  PcTargetsWritten* written = nullptr;
  // Where AppleDouble puts its header files; the line ends of text come from the
  // preferences.
  TranslateOptions options = {};
};

CopyOutcome CopyMacItemsToPc(MacToPcJob& job);

}  // namespace tessaport
