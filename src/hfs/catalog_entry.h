// Catalog records decoded for the engine's callers, and built for insertion: front ends,
// the copy engine and the file operations see names, kinds, IDs, types, flags, lengths and
// dates, never record offsets.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hfs/catalog_layout.h"

namespace tessaport {

enum class CatalogKind : uint8_t {
  kFolder = catalog::kFolderRecord,
  kFile = catalog::kFileRecord,
  kFolderThread = catalog::kFolderThreadRecord,
  kFileThread = catalog::kFileThreadRecord,
};

struct CatalogEntry {
  // The key.
  uint32_t parentId = 0;
  std::string name;  // Mac Roman; empty for a thread's key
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
  bool Invisible() const { return IsFile() && (finderFlags & catalog::kInvisibleFlag) != 0; }
};

// Decodes a leaf record's key and data (as SearchRecord and NextRecord copy them out);
// nothing when the record is not one of the four kinds or does not hold its fields.
std::optional<CatalogEntry> DecodeCatalogEntry(std::span<const uint8_t> key,
                                               std::span<const uint8_t> data);

// Data records for insertion: a folder (valence 0), its thread, and an empty file.
std::vector<uint8_t> FolderRecord(uint32_t folderId, uint32_t date);
std::vector<uint8_t> ThreadRecord(CatalogKind kind, uint32_t parentId, std::string_view name);
std::vector<uint8_t> FileRecord(uint32_t fileId, uint32_t date);

}  // namespace tessaport
