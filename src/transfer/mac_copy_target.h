// What Copy to Macintosh needs of the volume it writes: look an item up, make a folder,
// write one new file (its forks, type, creator and Finder flags), delete and rename files.
// The volume engine's adapter provides it; tests provide a volume in memory.
//
// Every call leaves the volume consistent, whether it succeeds or not. Changes may wait in
// memory until Settle writes them, so that many small files reach the disk in few writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hfs/engine_results.h"
#include "transfer/byte_stream.h"
#include "transfer/mac_file_facts.h"

namespace tessaport {

enum class MacItemKind : uint8_t { kNone, kFile, kFolder };

struct MacItemLookup {
  FileResult result = FileResult::kOk;  // kOk (found or not), or kDamaged
  MacItemKind kind = MacItemKind::kNone;
  uint32_t id = 0;  // a folder's ID
  std::string name;  // as the volume holds it: its case may differ from the name asked for
  bool locked = false;  // a locked file that the target does not replace
};

class MacCopyTarget {
 public:
  virtual ~MacCopyTarget() = default;

  // `name` is Mac Roman, 1 to 31 characters, without ":".
  virtual MacItemLookup Lookup(uint32_t parentId, std::string_view name) = 0;
  virtual FileResult CreateFolder(uint32_t parentId, std::string_view name, uint32_t& folderId) = 0;

  // Creates a new, empty file with the facts' type, creator and Finder flags, and opens it
  // for writing: the forks take their bytes in order through DataFork() and ResourceFork()
  // until CloseFile. A file that has the name already is left alone and answers kExists; a
  // folder that has it answers kNotAFile.
  virtual FileResult CreateFile(uint32_t parentId, std::string_view name,
                                const MacFileFacts& facts) = 0;
  virtual ByteSink& DataFork() = 0;
  virtual ByteSink& ResourceFork() = 0;
  // Writes what is pending of the open file and closes it.
  virtual FileResult CloseFile() = 0;

  virtual FileResult DeleteFile(uint32_t parentId, std::string_view name) = 0;
  virtual FileResult RenameItem(uint32_t parentId, std::string_view from, std::string_view to) = 0;

  // Writes every change made since the last Settle: kOk, or the failure after which none
  // of those changes remain (on the disk as in memory).
  virtual FileResult Settle() = 0;
};

}  // namespace tessaport
