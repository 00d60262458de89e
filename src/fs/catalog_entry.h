// An item of a volume's catalog as the engine's callers see it: names, kinds, IDs, types,
// flags, lengths and dates, never record offsets. Every file system answers its items so.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tessaport {

// The root folder's ID: the same on every volume.
inline constexpr uint32_t kRootFolderId = 2;

// The kinds carry the values of the HFS catalog's record types.
enum class CatalogKind : uint8_t {
  kFolder = 1,
  kFile = 2,
  kFolderThread = 3,
  kFileThread = 4,
};

// The Finder flag that hides an item.
inline constexpr uint16_t kInvisibleFinderFlag = 0x4000;
// The file flag that locks a file.
inline constexpr uint8_t kLockedFileFlag = 0x01;

struct CatalogEntry {
  // The key.
  uint32_t parentId = 0;
  std::string name;  // in the volume's name encoding; empty for a thread's key
  CatalogKind kind = CatalogKind::kFolder;

  // Folders and files: the catalog ID, and the dates.
  uint32_t id = 0;
  uint32_t created = 0;
  uint32_t modified = 0;
  uint32_t backedUp = 0;
  // Folders.
  uint16_t valence = 0;
  uint16_t folderFlags = 0;
  // Files.
  std::array<char, 4> type{};
  std::array<char, 4> creator{};
  uint8_t fileFlags = 0;
  uint16_t finderFlags = 0;
  uint32_t dataLength = 0;
  uint32_t dataPhysicalLength = 0;
  uint32_t resourceLength = 0;
  uint32_t resourcePhysicalLength = 0;
  // Threads: the item they name.
  uint32_t threadParentId = 0;
  std::string threadName;

  bool IsFolder() const { return kind == CatalogKind::kFolder; }
  bool IsFile() const { return kind == CatalogKind::kFile; }
  bool IsThread() const {
    return kind == CatalogKind::kFolderThread || kind == CatalogKind::kFileThread;
  }
  bool Invisible() const { return IsFile() && (finderFlags & kInvisibleFinderFlag) != 0; }
};

}  // namespace tessaport
