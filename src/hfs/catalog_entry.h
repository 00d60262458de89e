// HFS catalog records decoded into the entries the engine's callers see
// (fs/catalog_entry.h), and built for insertion.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fs/catalog_entry.h"
#include "hfs/catalog_layout.h"

namespace tessaport {

static_assert(static_cast<uint8_t>(CatalogKind::kFolder) == catalog::kFolderRecord &&
              static_cast<uint8_t>(CatalogKind::kFile) == catalog::kFileRecord &&
              static_cast<uint8_t>(CatalogKind::kFolderThread) == catalog::kFolderThreadRecord &&
              static_cast<uint8_t>(CatalogKind::kFileThread) == catalog::kFileThreadRecord);
static_assert(kInvisibleFinderFlag == catalog::kInvisibleFlag &&
              kLockedFileFlag == catalog::kFileLockedFlag);

// Decodes a leaf record's key and data (as SearchRecord and NextRecord copy them out);
// nothing when the record is not one of the four kinds or does not hold its fields.
std::optional<CatalogEntry> DecodeCatalogEntry(std::span<const uint8_t> key,
                                               std::span<const uint8_t> data);

// Data records for insertion: a folder (valence 0), its thread, and an empty file.
std::vector<uint8_t> FolderRecord(uint32_t folderId, uint32_t date);
std::vector<uint8_t> ThreadRecord(CatalogKind kind, uint32_t parentId, std::string_view name);
std::vector<uint8_t> FileRecord(uint32_t fileId, uint32_t date);

}  // namespace tessaport
