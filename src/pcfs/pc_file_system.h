// The PC file layer: folder listings, creating and removing folders, deleting and moving
// files, sizes, times and free space, over POSIX. Paths and names are the system's bytes
// (UTF-8 by convention). Nothing here throws; every operation answers a PcStatus.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pcfs/pc_status.h"

namespace tessaport {

enum class PcItemKind : uint8_t {
  kFolder,
  kFile,   // a plain file
  kOther,  // a device, pipe or socket, or a link that points nowhere
};

// What the system tells of one item. For a symbolic link, `link` is set and the other
// fields describe what it points to.
struct PcItemInfo {
  PcItemKind kind = PcItemKind::kOther;
  bool link = false;
  uint64_t size = 0;      // bytes
  int64_t modified = 0;   // last write, seconds since 1970-01-01 UTC
  uint64_t device = 0;    // device and inode: the same pair is the same item
  uint64_t inode = 0;
};

struct PcDirEntry {
  std::string name;
  PcItemInfo info;
};

enum class PcLinks : uint8_t {
  kFollow,    // a link to a folder is listed as that folder
  kNoFollow,  // a link is refused (kLink): walks never enter one
};

struct PcFolderListing {
  // kOk when the whole folder was read; otherwise what stopped the reading, with the
  // entries read before it.
  PcStatus status = PcStatus::kOk;
  PcItemInfo folder;                // the folder itself
  std::vector<PcDirEntry> entries;  // as the system gives them, without "." and ".."
};

enum class PcDetail : uint8_t {
  kFull,   // every entry's kind, size, date and identity
  kKinds,  // kind and link only, from the folder entry where it says them: what walks need
};

PcFolderListing ListPcFolder(const std::string& path, PcLinks links = PcLinks::kFollow,
                             PcDetail detail = PcDetail::kFull);

// The item at `path`; a link is followed and marked.
PcStatus GetPcItemInfo(const std::string& path, PcItemInfo& info);
// The same for `name` inside the open folder `folderFd`.
PcStatus GetPcItemInfoAt(int folderFd, const std::string& name, PcItemInfo& info);

PcStatus CreatePcFolder(const std::string& path);
// Removes an empty folder.
PcStatus RemovePcFolder(const std::string& path);
// Deletes a file, or a link itself (never what it points to); refuses folders.
PcStatus DeletePcFile(const std::string& path);
PcStatus DeletePcFileAt(int folderFd, const std::string& name);

enum class PcReplace : uint8_t { kNo, kYes };
// Gives an item a new path on the same file system. With PcReplace::kNo an existing item
// at `to` is kept and the answer is kExists; with kYes a file at `to` is replaced in one
// step (nobody sees the path without a file).
PcStatus MovePcFile(const std::string& from, const std::string& to, PcReplace replace);
// The same for two names inside the open folder `folderFd`.
PcStatus MovePcFileAt(int folderFd, const std::string& from, const std::string& to,
                      PcReplace replace);

// Whether a copy may replace the item `name` in the open folder `folderFd`, which
// GetPcItemInfoAt described as `info`: kOk for a file that this user could open for
// writing, or a symbolic link (the link itself is replaced); otherwise why not (a read-only
// file, a folder, a pipe nobody reads). Nothing is changed.
PcStatus CheckPcFileReplaceableAt(int folderFd, const std::string& name, const PcItemInfo& info);

// Free bytes on the file system that holds `path` for the user, or nothing when the
// system cannot tell.
std::optional<uint64_t> PcFreeBytes(const std::string& path);

}  // namespace tessaport
