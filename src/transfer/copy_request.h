// What a copy is asked to do: the items to copy, the folder to copy them into, the
// translation and the options. A front end builds one from its own state (the desktop
// program from its lists and preferences, the command line from its arguments); the copy
// engine reads nothing else.
#pragma once

#include <cstdint>
#include <string>

#include "pcfs/pc_walk.h"
#include "transfer/file_type_tables.h"
#include "transfer/mac_selection_walk.h"
#include "transfer/preferences.h"
#include "transfer/text_line_ends.h"
#include "transfer/translator.h"

namespace tessaport {

// The translation of every file of a copy: a container (MacBinary II, BinHex, AppleSingle,
// AppleDouble), Auto-Detect (the type tables choose per file), or Manual with its type.
struct CopyTranslation {
  Translation setting = Translation::kAutoDetect;
  TranslationType manualType = TranslationType::kDataFork;  // under Manual
};

// How a PC file is named when its name is in use, or whether the user names each one.
enum class PcFileNaming : uint8_t {
  kReplace,  // the file there is replaced
  kNumber,   // the first free "NAME (N).EXT"
  kAsk,      // the user chooses each file's path (a save dialog)
};

struct CopyOptions {
  PcFileNaming pcNaming = PcFileNaming::kReplace;
  PcLineEnds pcLineEnds = PcLineEnds::kCrLf;  // what text to the PC ends its lines with
  AppleDoubleLayout appleDouble = AppleDoubleLayout::kBeside;
};

// PC items of one folder into a folder of the Macintosh volume.
struct CopyToMacRequest {
  PcSelection sources;
  uint32_t destinationFolder = 0;  // a folder ID of the volume
  CopyTranslation translation;
  CopyOptions options;
};

// Macintosh items of one folder into a PC folder.
struct CopyToPcRequest {
  MacSelection sources;
  uint32_t sourceFolder = 0;  // the ID of the folder that holds them
  // That folder's path in colon syntax (Mac Roman), put before the items where outcomes
  // name them; empty names items from the folder itself.
  std::string sourceFolderPath;
  std::string destinationFolder;  // a PC folder's path
  CopyTranslation translation;
  CopyOptions options;
};

}  // namespace tessaport
