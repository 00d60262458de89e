// What the Macintosh selection walk needs of a mounted volume: the children of a folder,
// by catalog ID. The volume engine provides it; tests provide trees in memory.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fs/volume_results.h"

namespace tessaport {

enum class MacEntryKind : uint8_t { kFolder = 1, kFile = 2 };

struct MacFolderEntry {
  MacEntryKind kind = MacEntryKind::kFile;
  std::string name;  // Mac Roman, at most 31 bytes
  uint32_t id = 0;   // folder ID or file ID
  uint16_t finderFlags = 0;
  // What a detailed list shows: files' type, creator and fork lengths, and the date of the
  // last change (seconds since 1904-01-01, local time, as the volume keeps it).
  std::array<char, 4> type{};
  std::array<char, 4> creator{};
  uint32_t dataLength = 0;
  uint32_t resourceLength = 0;
  uint32_t modified = 0;
};

class MacFolderSource {
 public:
  virtual ~MacFolderSource() = default;
  // Replaces `entries` with the folder's folders and files in catalog order (thread records
  // left out): kOk, kDamaged (`entries` holds those read before the damage) or kNotFound.
  virtual FileResult ListFolder(uint32_t folderId, std::vector<MacFolderEntry>& entries) = 0;
};

}  // namespace tessaport
