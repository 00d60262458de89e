// A mounted Macintosh volume, whatever its file system: its items named by the ID of the
// folder that holds them and their name, never by a path or a current folder. The copy
// engine, the command line and the windows reach every volume through this; each file
// system provides it (HFS: MountedVolume).
//
// Every change leaves the volume consistent, whether it succeeds or not. Changes made
// while a ChangeGroup is open wait in memory and reach the disk together when it commits;
// a group that ends without Commit takes them all back.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "disk/journal_replay.h"
#include "fs/catalog_entry.h"
#include "fs/result.h"
#include "fs/volume_info.h"
#include "fs/volume_results.h"

namespace tessaport {

enum class MacFork : uint8_t { kData, kResource };

// How a volume spells the names it gives and takes (items and the volume itself): Mac
// Roman bytes (HFS, MFS), or UTF-8 text (HFS+, whose names are Unicode).
enum class MacNameEncoding : uint8_t { kMacRoman, kUtf8 };

// One fork of a file open for reading, read in order from a position that Seek sets.
class ForkReader {
 public:
  virtual ~ForkReader() = default;
  virtual uint64_t Length() const = 0;
  // Reads up to `count` bytes from the position and moves past them: the count read
  // (fewer only at the end of the fork, 0 there) or the failure.
  virtual Result<uint32_t> Read(uint8_t* buffer, uint32_t count) = 0;
  // kOk, or kFailed for a position past the end.
  virtual FileResult Seek(uint64_t position) = 0;
};

// A file open for reading: its entry as it was opened, and its forks. Dropping it closes
// the file.
class MacFileReader {
 public:
  virtual ~MacFileReader() = default;
  virtual const CatalogEntry& Entry() const = 0;
  virtual ForkReader& Fork(MacFork fork) = 0;
};

// A new file open for writing: each fork takes its bytes in order. Close writes what is
// pending; dropping the writer without Close closes it all the same.
class MacFileWriter {
 public:
  virtual ~MacFileWriter() = default;
  // kOk when every byte was written; otherwise the file keeps what it had before the call.
  virtual FileResult Write(MacFork fork, const uint8_t* data, uint32_t count) = 0;
  virtual FileResult Close() = 0;
};

// The facts of a file that CreateFile gives a new file and SetFileFacts stores: what is
// not given is left as it is (a new file: zero, and the dates of its creation).
struct FileFacts {
  std::optional<std::array<char, 4>> type;
  std::optional<std::array<char, 4>> creator;
  std::optional<uint16_t> finderFlags;
  std::optional<uint8_t> fileFlags;  // kLockedFileFlag
  std::optional<uint32_t> created;   // Macintosh dates
  std::optional<uint32_t> modified;
};

// Changes grouped into one commit (see the file comment).
class ChangeGroup {
 public:
  virtual ~ChangeGroup() = default;
  // Writes the group's changes: kOk, or the failure after which none of them remain.
  virtual FileResult Commit() = 0;
};

class MacVolume {
 public:
  virtual ~MacVolume() = default;

  // The volume.
  virtual VolumeInfo Info() const = 0;
  virtual std::string VolumeName() const = 0;  // in NameEncoding()
  // The encoding of every name this volume gives and takes.
  virtual MacNameEncoding NameEncoding() const { return MacNameEncoding::kMacRoman; }
  virtual bool ReadOnly() const = 0;
  virtual uint64_t FreeBytes() const = 0;
  // The bytes of the volume that lie past the end of its disk (a cut image); 0 for a whole
  // volume.
  virtual uint64_t MissingBytes() const = 0;
  // What mounting did with a journal a crash left.
  virtual ReplayOutcome JournalReplay() const = 0;
  // Whether the volume may be changed; front ends ask before the first change, to say why
  // it cannot be.
  virtual WriteReadiness PrepareForChanges() = 0;
  // Commits what is pending and marks the volume cleanly unmounted on its disk.
  virtual FileResult Flush() = 0;
  // The final flush, then the mount is let go.
  virtual void Unmount() = 0;
  // Lets the mount go without the final flush; changes not committed are taken back.
  virtual void ReleaseWithoutFlush() = 0;

  // Reading. A folder's children (folders and files) in the volume's order: kOk,
  // kNotAFolder, or kDamaged with what was read before the damage.
  virtual FileResult ReadFolder(uint32_t folderId, std::vector<CatalogEntry>& entries) = 0;
  // The same children handed to `visit` one at a time, until it answers false (still kOk);
  // `visit` must not change the volume. A file system that can walk without keeping the
  // whole folder does so; this one reads the folder first.
  using FolderVisitor = std::function<bool(const CatalogEntry& entry)>;
  virtual FileResult VisitFolder(uint32_t folderId, const FolderVisitor& visit) {
    std::vector<CatalogEntry> entries;
    const FileResult result = ReadFolder(folderId, entries);
    for (const CatalogEntry& entry : entries) {
      if (!visit(entry)) break;
    }
    return result;
  }
  // The item (parentId, name): kOk, kNotFound or kDamaged. The name "" answers the folder's
  // thread where the file system keeps one (its threadParentId is the parent folder).
  virtual FileResult GetCatalogEntry(uint32_t parentId, std::string_view name,
                                     CatalogEntry& entry) = 0;
  // Opens a file for reading: kNotFound, kNotAFile, kDamaged when it cannot be.
  virtual Result<std::unique_ptr<MacFileReader>> OpenFile(uint32_t parentId,
                                                          std::string_view name) = 0;

  // Changing. Each call is its own commit unless a ChangeGroup is open.
  virtual std::unique_ptr<ChangeGroup> BeginChanges() = 0;
  // A new, empty file with the facts' type, creator and Finder flags, open for writing:
  // kExists when a file has the name, kNotAFile when a folder has it.
  virtual Result<std::unique_ptr<MacFileWriter>> CreateFile(uint32_t parentId,
                                                            std::string_view name,
                                                            const FileFacts& facts) = 0;
  // Answers the new folder's ID: kFailed when the name is in use, kNotFound when there is
  // no such parent.
  virtual Result<uint32_t> CreateFolder(uint32_t parentId, std::string_view name) = 0;
  // kOk, kNotFound, kNotAFile, kLocked (a locked file whose lock is honoured).
  virtual FileResult DeleteFile(uint32_t parentId, std::string_view name,
                                FileLocks locks = FileLocks::kHonour) = 0;
  // An empty folder: kOk, kNotFound, kFolderNotEmpty, kNotAFolder.
  virtual FileResult DeleteFolder(uint32_t parentId, std::string_view name) = 0;
  // Renames and moves a file or folder: kOk, kNotFound (the item, or the new parent),
  // kExists (the new name in use by another item), kMoveIntoItself, kLocked. A rename that
  // changes only the case of the name is allowed.
  virtual FileResult MoveItem(uint32_t parentId, std::string_view name, uint32_t newParentId,
                              std::string_view newName, FileLocks locks = FileLocks::kHonour) = 0;
  // Stores the facts given. A locked file refuses (kLocked) unless `locks` is kIgnore, which
  // also lets the file flags unlock it.
  virtual FileResult SetFileFacts(uint32_t parentId, std::string_view name, const FileFacts& facts,
                                  FileLocks locks = FileLocks::kHonour) = 0;
  // 1 to 27 characters without a colon: kOk, kFailed, kDamaged, kReadOnly.
  virtual FileResult RenameVolume(std::string_view name) = 0;
};

}  // namespace tessaport
