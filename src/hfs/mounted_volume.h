// The Mounted volume: one HFS volume on a VolumeDevice, and the engine's operations on it.
// It composes the engine's rooms, lowest first:
//
//   node cache (NodeCache)    metadata blocks, pinned while in use, changes journaled and
//                             committed together in a safe order
//   MDB (VolumeMdb)           block 2 through named accessors
//   Allocation bitmap         FindFreeRun, MarkBlocksUsed, MarkBlocksFree
//   tree files (TreeFile)     each B-tree's file: its extents, node mapping and growth
//   B-trees (BTree)           search with caller-owned cursors, insert, delete, node map
//   catalog                   decoded entries, paths, folder walks, valences
//   files                     open Macintosh files and their forks
//
// and keeps the engine's operation names as thin members over them. Every change is made
// inside a transaction: nothing reaches the disk until the outermost transaction commits,
// and an operation that fails leaves the volume, on the disk and in memory, as it was.
// Each commit goes through the drive's redo journal, so that a kill or a power cut leaves
// the commit whole or absent; mounting settles a journal a crash left (journal_replay.h).
//
// Writes keep the volume's own state as Macintosh systems do: the first change clears the
// "cleanly unmounted" attribute on the disk before anything else is written, each commit
// sets the modification date and raises the write count, FlushVolume sets the attribute
// again, and the alternate MDB follows whenever the tree files' extents or sizes change. A
// locked volume, or one on a disk that cannot be written, mounts read-only.
//
// Every size, offset and count that comes from the volume is checked before use: a
// damaged volume gives a failure result, never a read outside a buffer or an endless walk.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "disk/journal_replay.h"
#include "disk/journal_store.h"
#include "disk/volume_device.h"
#include "fs/mac_path.h"
#include "fs/mac_volume.h"
#include "fs/volume_info.h"
#include "hfs/allocation_bitmap.h"
#include "hfs/btree.h"
#include "hfs/catalog_entry.h"
#include "hfs/engine_results.h"
#include "hfs/mac_file.h"
#include "hfs/node_cache.h"
#include "hfs/tree_file.h"
#include "hfs/volume_mdb.h"

namespace tessaport {

struct ForkLayout;

class MountedVolume : public MacVolume {
 public:
  explicit MountedVolume(VolumeDevice& device);
  // A volume with changes on its disk gets its final flush.
  ~MountedVolume() override;
  MountedVolume(const MountedVolume&) = delete;
  MountedVolume& operator=(const MountedVolume&) = delete;

  VolumeDevice& Device() { return device_; }

  // Keeps the journal in `store` instead of the drive's own place (tests); takes effect at
  // the next MountVolume. The store must outlive the mount.
  void UseJournal(JournalStore* store) { journalOverride_ = store; }

  // Mounting (mounted_volume.cpp). A journal a crash left is settled first; a volume whose
  // journal could only be replayed in memory mounts read-only.
  MountResult MountVolume(MountMode mode = MountMode::kAsTheDiskAllows);
  // What the last mount did with the journal it found.
  ReplayOutcome JournalReplay() const override { return replay_; }
  // The final flush, then the mount's state is let go.
  void UnmountVolume();
  // Lets the mount go without the final flush, changes not committed taken back: a disk
  // that nothing was committed to stays as it was (the cleanly-unmounted bit included).
  void ReleaseWithoutFlush() override;
  // Commits what is pending and marks the volume cleanly unmounted on its disk.
  Flag FlushVolume();
  Status ReadAllocBlocks(uint16_t first, uint16_t count, uint8_t* buffer);
  Status WriteAllocBlocks(uint16_t first, uint16_t count, uint8_t* buffer);
  uint32_t NewCatalogId();
  // drFreeBks x the allocation block size, in full: volumes over 4 GB have more free bytes
  // than 32 bits count.
  uint64_t FreeBytes() const override;

  bool IsMounted() const { return mounted_; }
  bool ReadOnly() const override { return readOnly_; }

  // Safety before writing (write_readiness.cpp). Before the first change after mounting,
  // the volume is checked as `check` does; damage that a change would spread (node maps
  // against the trees, the bitmap against every extent, keys, links, threads, valences)
  // makes the volume read-only. Later calls answer the first outcome. The first
  // transaction calls it; front ends call it when they open a volume for writing, to say
  // why it cannot be written.
  WriteReadiness PrepareForChanges() override;
  // For the repair, which has checked the volume itself and changes only what it found
  // provably wrong: the volume may be changed without the check above (a whole volume
  // whose disk can be written; otherwise as PrepareForChanges).
  WriteReadiness PrepareForRepair();
  // The bytes of the volume that lie past the end of its disk (a cut image): such a volume
  // mounts read-only. 0 for a whole volume.
  uint64_t MissingBytes() const override { return missingBytes_; }
  // The MDB as it stands in memory; only while mounted.
  MdbView Mdb() const { return mdb_.View(); }
  VolumeInfo Info() const override;
  // The MDB to change, journaled like every change: for the volume repair, which sets the
  // counts the catalog and the bitmap give. Only while mounted and writable.
  MdbEditor EditMdb() { return mdb_.Edit(); }
  std::string VolumeName() const override;  // Mac Roman
  uint32_t AllocBlockSize() const { return allocBlockSize_; }

  // Groups changes: nothing is written before the outermost transaction commits, and a
  // transaction that ends without Commit takes back every change made since it began.
  class Transaction {
   public:
    explicit Transaction(MountedVolume& volume);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    // The outermost transaction writes its changes (kWriteFailed: nothing of them remains).
    TreeResult Commit();

   private:
    MountedVolume& volume_;
    NodeCache::Savepoint savepoint_;
    bool open_ = true;
  };

  // Allocation (mounted_volume.cpp). Changes wait in memory for the next commit.
  uint16_t FindFreeRun(uint16_t wanted, uint16_t& start) const;
  Flag MarkBlocksUsed(uint16_t start, uint16_t count);
  Flag MarkBlocksFree(uint16_t start, uint16_t count);
  // The free blocks the bitmap holds (drFreeBks says how many it should).
  uint32_t BitmapFreeBlocks() const { return mounted_ ? bitmap_.CountFree() : 0; }
  // `tree` is btree::kCatalogTree or btree::kExtentsTree.
  uint32_t AllocTreeNode(int tree);
  void FreeTreeNode(int tree, uint32_t node);

  // B-trees (volume_btrees.cpp). Searches and walks copy the record out; an Extents
  // overflow search that misses copies out the first record with a greater key (or the key
  // {7, 0xFF, 0xFFFFFFFF, 0} past the last) and leaves the cursor just after it, so that the
  // walk goes on without handing it out twice and nothing can replace it.
  uint32_t MapTreeBlock(int tree, uint32_t node);
  SearchResult SearchRecord(int tree, const SearchKey& key, TreeCursor& cursor, KeyBuffer& keyOut,
                            RecordBuffer& dataOut);
  WalkResult NextRecord(int tree, TreeCursor& cursor, KeyBuffer& keyOut, RecordBuffer& dataOut);
  TreeResult ReplaceRecord(int tree, const TreeCursor& cursor, std::span<const uint8_t> data);
  // The catalog's insertions and deletions keep the MDB's file and folder counts.
  TreeResult InsertRecord(int tree, std::span<const uint8_t> key, std::span<const uint8_t> data,
                          TreeCursor* placed = nullptr);
  TreeResult DeleteRecord(int tree, const SearchKey& key);
  // The tree itself, for counts and for the engine's own walks; null when not mounted.
  BTree* Tree(int tree);

  // Paths and the current folder (catalog_paths.cpp).
  // A path that does not resolve to a folder makes the root current.
  void SetCurrentFolder(std::string_view path);
  uint32_t GetCurrentFolder() const { return currentFolder_; }
  // Makes a folder known by its ID current (walks that descend by catalog ID use it).
  void SetCurrentFolderId(uint32_t folderId) { currentFolder_ = folderId; }
  MacPathParts SplitMacPath(std::string_view path);
  uint32_t FolderIdOfPath(std::string_view path);

  // The catalog (folder_listing.cpp). The walk of FirstFolderEntry/NextFolderEntry has a
  // cursor of its own: other searches between its calls do not move it.
  WalkResult FirstFolderEntry(KeyBuffer& keyOut, RecordBuffer& recordOut);
  WalkResult NextFolderEntry(KeyBuffer& keyOut, RecordBuffer& recordOut);
  // A folder's children (folders and files) in catalog order, decoded: kOk, kNotAFolder
  // when the folder has no thread, kDamaged when the walk meets a damaged node or record.
  FileResult ReadFolder(uint32_t folderId, std::vector<CatalogEntry>& entries) override;
  FileResult VisitFolder(uint32_t folderId, const FolderVisitor& visit) override;
  // The item keyed (parent, name), decoded: kOk, kNotFound or kDamaged.
  FileResult GetCatalogEntry(uint32_t parentId, std::string_view name,
                             CatalogEntry& entry) override;

  // valence.cpp
  Flag AdjustValence(uint32_t folderId, int16_t delta);

  // Forks of open files (fork_io.cpp, fork_write.cpp). Reads and writes answer the byte
  // count (0 to 2^32 - 1) or their failure; seeks the new position or kFailed.
  //
  // Writing a file:
  //   MacFile file;
  //   if (volume.OpenMacFile("Folder:Name", kOpenCreate | kOpenTruncate | kOpenWrite, file)
  //       != FileResult::kOk) ...                      // -2 -3 -4 -9 -13 ...
  //   SetFileTypeCreator(file, {'T','E','X','T'}, {'t','t','x','t'});
  //   volume.WriteDataFork(file, bytes, n);          // n, or -7 / -8 (full) / -12 ...
  //   volume.WriteResourceFork(file, bytes, m);
  //   volume.CloseMacFile(file);                     // lengths, extents, type: one commit
  // Every change to the catalog and the bitmap is committed as it happens (creation,
  // truncation, each growth of a fork with the blocks it takes, close): the volume on the
  // disk is consistent at every step, and a write that fails (volume full, a failed block
  // write) leaves the file as it was before that write, its earlier bytes kept.
  FileResult OpenMacFile(std::string_view path, uint8_t flags, MacFile& file);
  Result<uint32_t> ReadDataFork(MacFile& file, uint8_t* buffer, uint32_t count);
  Result<uint32_t> ReadResourceFork(MacFile& file, uint8_t* buffer, uint32_t count);
  Result<uint32_t> WriteDataFork(MacFile& file, const uint8_t* buffer, uint32_t count);
  Result<uint32_t> WriteResourceFork(MacFile& file, const uint8_t* buffer, uint32_t count);
  Result<uint32_t> SeekDataFork(MacFile& file, int64_t offset, int origin);
  Result<uint32_t> SeekResourceFork(MacFile& file, int64_t offset, int origin);
  // Writes back what a writer changed (buffers, lengths, extents, type, creator, flags) and
  // releases the file's memory either way.
  FileResult CloseMacFile(MacFile& file);
  // Frees every Extents overflow record of a file, with its blocks, in both forks.
  FileResult FreeOverflowExtents(uint32_t fileId);

  // The catalog's namespace (catalog_changes.cpp). Each operation is one transaction: it
  // completes, or the volume stays as it was.
  // kOk, kFailed (a name in use, or an insertion failed), kNotFound (no such parent).
  FileResult CreateMacFolder(std::string_view path);
  // kOk, kFailed, kNotFound, kNotAFile, kLocked (a locked file whose lock is honoured).
  FileResult DeleteMacFile(std::string_view path, FileLocks locks = FileLocks::kHonour);
  // kOk, kFailed, kNotFound, kFolderNotEmpty, kNotAFolder.
  FileResult DeleteMacFolder(std::string_view path);
  // Renames and moves a file or folder: kOk, kFailed, kNotFound (the item, or the new
  // path's folder), kExists (the new name in use by another item), kMoveIntoItself,
  // kLocked. A rename that changes only the case of the name is allowed.
  FileResult RenameMacItem(std::string_view oldPath, std::string_view newPath,
                           FileLocks locks = FileLocks::kHonour);
  // Renames the volume: the MDB's name, the root folder's record and its thread together.
  // `name` is 1 to 27 characters without a colon (kFailed otherwise); kOk, kFailed,
  // kNotFound (no root record under the volume's name), kDamaged, kReadOnly.
  FileResult RenameVolume(std::string_view name) override;

  // The volume interface by folder ID and name (hfs_volume_items.cpp): each is the
  // path-named operation above on the item (parentId, name), name cut to 31 characters.
  FileResult Flush() override;
  void Unmount() override { UnmountVolume(); }
  Result<std::unique_ptr<MacFileReader>> OpenFile(uint32_t parentId,
                                                  std::string_view name) override;
  std::unique_ptr<ChangeGroup> BeginChanges() override;
  Result<std::unique_ptr<MacFileWriter>> CreateFile(uint32_t parentId, std::string_view name,
                                                    const FileFacts& facts) override;
  Result<uint32_t> CreateFolder(uint32_t parentId, std::string_view name) override;
  FileResult DeleteFile(uint32_t parentId, std::string_view name,
                        FileLocks locks = FileLocks::kHonour) override;
  FileResult DeleteFolder(uint32_t parentId, std::string_view name) override;
  FileResult MoveItem(uint32_t parentId, std::string_view name, uint32_t newParentId,
                      std::string_view newName, FileLocks locks = FileLocks::kHonour) override;
  FileResult SetFileFacts(uint32_t parentId, std::string_view name, const FileFacts& facts,
                          FileLocks locks = FileLocks::kHonour) override;

  // The operations above on an item named by its folder and name.
  FileResult OpenMacFile(const MacPathParts& parts, uint8_t flags, MacFile& file);
  FileResult CreateMacFolder(const MacPathParts& parts, uint32_t* folderId = nullptr);
  FileResult DeleteMacFile(const MacPathParts& parts, FileLocks locks = FileLocks::kHonour);
  FileResult DeleteMacFolder(const MacPathParts& parts);
  FileResult RenameMacItem(const MacPathParts& from, const MacPathParts& to,
                           FileLocks locks = FileLocks::kHonour);

  // Counts of the node cache, for tests and benchmarks.
  const NodeCache* Cache() const { return cache_.get(); }

 private:
  friend class Transaction;

  void Release();
  // write_readiness.cpp: sets missingBytes_ from the MDB and the device's size.
  void MeasureTruncation();
  bool MdbDescribesVolume(const MdbView& mdb) const;
  void LocateAlternateMdb();
  // Writes every pending change as one transaction (see the class comment).
  TreeResult CommitChanges();
  void SyncAlternateMdb();
  void CountCatalogRecord(std::span<const uint8_t> key, std::span<const uint8_t> data, int delta);
  Status TransferAllocBlocks(bool write, uint16_t first, uint16_t count, uint8_t* buffer);

  // fork_io.cpp, fork_write.cpp
  Result<uint32_t> ReadFork(MacFile& file, const ForkLayout& fork, uint8_t* buffer, uint32_t count);
  Result<uint32_t> WriteFork(MacFile& file, const ForkLayout& fork, const uint8_t* buffer, uint32_t count);
  // Inserts a new, empty file record and hands back its key and record.
  FileResult CreateFileRecord(const MacPathParts& parts, KeyBuffer& keyOut, RecordBuffer& recordOut,
                              TreeCursor& placed);
  FileResult TruncateFile(MacFile& file);
  FileResult GrowFork(MacFile& file, const ForkLayout& fork, uint32_t blocks);
  FileResult StoreFileRecord(MacFile& file);
  FileResult FinishWrites(MacFile& file);
  // catalog_changes.cpp
  FileResult FreeFileBlocks(const uint8_t* fileRecord);
  bool FolderIsInside(uint32_t folderId, uint32_t ancestorId);
  FileResult RewriteThread(uint32_t id, uint32_t newParent, std::string_view newName);
  Result<uint32_t> SeekFork(MacFile& file, const ForkLayout& fork, int64_t offset, int origin);
  bool FillForkBuffer(ForkState& fork, uint16_t fileBlock);
  bool FlushForkBuffer(ForkState& fork);

  VolumeDevice& device_;
  bool mounted_ = false;
  bool readOnly_ = false;
  uint16_t firstAllocBlock_ = 0;
  uint16_t blocksPerAllocBlock_ = 0;
  uint32_t allocBlockSize_ = 0;
  int transactionDepth_ = 0;
  uint64_t missingBytes_ = 0;
  std::optional<WriteReadiness> readiness_;  // set by the first PrepareForChanges
  bool wroteSinceMount_ = false;            // a commit of this mount reached the disk

  // The mount's rooms, made by MountVolume.
  JournalStore* journalOverride_ = nullptr;
  std::unique_ptr<JournalStore> ownJournal_;
  JournalStore* journal_ = nullptr;
  ReplayOutcome replay_ = ReplayOutcome::kNothing;
  std::unique_ptr<NodeCache> cache_;
  VolumeMdb mdb_;
  NodeCache::Ref alternateMdb_;
  AllocationBitmap bitmap_{mdb_};
  std::unique_ptr<TreeFile> catalogFile_;
  std::unique_ptr<TreeFile> extentsFile_;
  std::unique_ptr<BTree> catalog_;
  std::unique_ptr<BTree> extents_;

  TreeCursor folderCursor_;
  uint32_t currentFolder_ = kRootFolderId;
};

}  // namespace tessaport
