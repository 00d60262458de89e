// An open Macintosh file: the caller-owned record that OpenMacFile fills and every fork
// operation takes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fs/volume_results.h"
#include "hfs/btree.h"
#include "hfs/catalog_entry.h"
#include "hfs/catalog_layout.h"
#include "hfs/file_extents.h"

namespace tessaport {

// Open flags.
inline constexpr uint8_t kOpenRead = 0x01;
inline constexpr uint8_t kOpenWrite = 0x02;
// Writes a locked file all the same (the file's lock is otherwise honoured: kLocked).
inline constexpr uint8_t kOpenIgnoreLock = 0x04;

inline constexpr uint8_t kOpenTruncate = 0x40;
inline constexpr uint8_t kOpenCreate = 0x80;

// States of a fork's buffer.
inline constexpr int16_t kBufferEmpty = -1;
inline constexpr int16_t kBufferClean = 0;
inline constexpr int16_t kBufferDirty = 1;

// Per fork: the buffered allocation block, the byte position and the extents. The buffer
// is one allocation block, allocated normally at its first use: its size is bounded by the
// volume, not by any address window.
struct ForkState {
  std::vector<uint8_t> buffer;
  int16_t bufferState = kBufferEmpty;
  uint16_t bufferBlock = 0;  // file allocation block held in the buffer
  uint32_t position = 0;
  FileExtents extents{0, 0};
  bool grown = false;  // this opening added blocks: close gives back those past the end
};

inline constexpr uint16_t kMacFileTag = 0x4D46;
// The record image holds catalog file record bytes 2 to 101.
inline constexpr size_t kRecordImageOffset = 2;
inline constexpr size_t kRecordImageSize = catalog::kFileRecordSize - kRecordImageOffset;

struct MacFile {
  uint16_t tag = 0;  // kMacFileTag while open
  uint32_t parentId = 0;
  std::string name;  // Mac Roman, at most 31 characters
  int16_t access = 0;  // kOpenRead and/or kOpenWrite
  std::array<uint8_t, catalog::kKeyBufferSize> key{};
  // Where the catalog record was last found: still its place while the catalog has had no
  // insertion or deletion since (the cursor's stamp tells).
  TreeCursor recordPlace;
  // Catalog file record bytes 2 to 101, big-endian as on disk: a field at record offset n
  // is at n - kRecordImageOffset here.
  std::array<uint8_t, kRecordImageSize> record{};
  ForkState data;
  ForkState resource;
};

// True while the record is open (tagged).
bool IsOpenMacFile(const MacFile& file);

// Type, creator and Finder flags live in the record image: set them between an open with
// write access and the close, which writes them to the catalog.
void SetFileTypeCreator(MacFile& file, const std::array<char, 4>& type,
                        const std::array<char, 4>& creator);
std::array<char, 4> FileType(const MacFile& file);
std::array<char, 4> FileCreator(const MacFile& file);
void SetFinderFlags(MacFile& file, uint16_t flags);
uint16_t FinderFlags(const MacFile& file);
// The file flags byte (catalog::kFileLockedFlag).
void SetFileFlags(MacFile& file, uint8_t flags);
uint8_t FileFlags(const MacFile& file);
// The creation and modification dates (Macintosh dates).
void SetCreatedDate(MacFile& file, uint32_t date);
void SetModifiedDate(MacFile& file, uint32_t date);
uint32_t FileId(const MacFile& file);
uint32_t DataLength(const MacFile& file);
uint32_t ResourceLength(const MacFile& file);

// The open file's catalog entry as it was opened (nothing when its key is unsound).
std::optional<CatalogEntry> EntryOfOpenFile(const MacFile& file);

}  // namespace tessaport
