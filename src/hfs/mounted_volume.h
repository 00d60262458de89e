// The Mounted volume: a VolumeDevice with one HFS volume mounted on it. It keeps the
// in-memory copies of the Master Directory Block, the Allocation bitmap and both B-tree
// header nodes, the B-tree cursor and search path, the current folder, and the operations
// on them: mounting and flushing, the B-trees, the catalog and the forks of open files.
//
// On-disk data stays as byte images (big-endian) read at each use. Every size, offset and
// count that comes from the volume is checked before use: a damaged volume gives a failure
// result, never a read outside a buffer or an endless walk.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "disk/volume_device.h"
#include "hfs/btree_layout.h"
#include "hfs/catalog_layout.h"
#include "hfs/engine_results.h"
#include "hfs/mac_file.h"

namespace tessaport {

struct ForkLayout;
class NodeView;

// Buffers for the records that the B-tree operations copy out.
using KeyBuffer = std::array<uint8_t, catalog::kKeyBufferSize>;
using RecordBuffer = std::array<uint8_t, catalog::kRecordBufferSize>;

// The key fields of a search: a catalog search uses parent ID and name, an Extents
// overflow search fork type, file ID and first allocation block.
struct SearchKey {
  uint32_t parentId = 0;
  std::string_view name;  // Mac Roman, no terminator
  uint8_t forkType = 0;
  uint32_t fileId = 0;
  uint16_t startBlock = 0;

  static SearchKey Catalog(uint32_t parentId, std::string_view name) {
    return {parentId, name, 0, 0, 0};
  }
  static SearchKey Extents(uint8_t forkType, uint32_t fileId, uint16_t startBlock) {
    return {0, {}, forkType, fileId, startBlock};
  }
};

// A Macintosh path split into the folder that holds its last component and that name.
struct MacPathParts {
  std::string name;      // at most 31 characters
  uint32_t parentId = 0;  // 0 when the folder part does not resolve
};

// Levels of the search path: trees deeper than this are not walked.
inline constexpr size_t kMaxTreeDepth = 10;

class MountedVolume : public VolumeDevice {
 public:
  explicit MountedVolume(DiskContext& disks) : VolumeDevice(disks) {}

  // Mounting (mounted_volume.cpp).
  int16_t MountVolume();
  int16_t FlushVolume();
  Status ReadAllocBlocks(uint16_t first, uint16_t count, uint8_t* buffer);
  Status WriteAllocBlocks(uint16_t first, uint16_t count, uint8_t* buffer);
  uint32_t NewCatalogId();
  // drFreeBks x the allocation block size, in full: volumes over 4 GB have more free bytes
  // than 32 bits count.
  uint64_t FreeBytes() const;

  bool IsMounted() const { return mounted_ != 0; }
  // The MDB copy (512 bytes, big-endian), or null when nothing is mounted.
  const uint8_t* Mdb() const { return mdb_.data(); }
  std::string VolumeName() const;  // Mac Roman
  uint32_t AllocBlockSize() const { return allocBlockSize_; }

  // B-trees (btree_search.cpp). `tree` is btree::kCatalogTree or btree::kExtentsTree.
  uint32_t MapTreeBlock(int tree, uint32_t node);
  int16_t SearchRecord(int tree, const SearchKey& key, KeyBuffer& keyOut, RecordBuffer& dataOut);
  int16_t NextRecord(int tree, KeyBuffer& keyOut, RecordBuffer& dataOut);
  int16_t ReplaceRecord(int tree, const uint8_t* data);

  // Paths and the current folder (catalog_paths.cpp).
  int16_t SetCurrentFolder(std::string_view path);
  uint32_t GetCurrentFolder() const { return currentFolder_; }
  // Makes a folder known by its ID current (walks that descend by catalog ID use it).
  void SetCurrentFolderId(uint32_t folderId) { currentFolder_ = folderId; }
  MacPathParts SplitMacPath(std::string_view path);
  uint32_t FolderIdOfPath(std::string_view path);

  // Folder listing (folder_listing.cpp): the current folder's thread, then its children in
  // catalog order.
  int16_t FirstFolderEntry(KeyBuffer& keyOut, RecordBuffer& recordOut);
  int16_t NextFolderEntry(KeyBuffer& keyOut, RecordBuffer& recordOut);

  // valence.cpp
  int16_t AdjustValence(uint32_t folderId, int16_t delta);

  // Forks of open files (fork_io.cpp). Reads answer the byte count (0 to 2^32 - 1) or a
  // negative code; seeks the new position or -1: int64_t keeps the two apart.
  int16_t OpenMacFile(std::string_view path, uint8_t flags, MacFile& file);
  int64_t ReadDataFork(MacFile& file, uint8_t* buffer, uint32_t count);
  int64_t ReadResourceFork(MacFile& file, uint8_t* buffer, uint32_t count);
  int64_t SeekDataFork(MacFile& file, int64_t offset, int origin);
  int64_t SeekResourceFork(MacFile& file, int64_t offset, int origin);
  int16_t CloseMacFile(MacFile& file);

 private:
  // The B-tree cursor and search path of the last search and the walk since.
  struct SearchState {
    uint32_t cursorNode = 0;
    uint16_t cursorIndex = 0;
    std::array<uint16_t, kMaxTreeDepth> pathIndex{};
    std::array<uint32_t, kMaxTreeDepth> pathNode{};
    uint16_t indexLevels = 0;
    // The leaves of this walk: the search's leaf and each one NextRecord has moved to. A
    // leaf met again closes a loop in the chain.
    std::unordered_set<uint32_t> leavesVisited;
  };

  // Extents of a tree file beyond the three in the MDB, from the Extents overflow B-tree.
  struct TreeOverflow {
    bool loaded = false;
    std::vector<ExtentDescriptor> extents;
  };

  void Unmount();
  Status TransferAllocBlocks(bool write, uint16_t first, uint16_t count, uint8_t* buffer);
  bool MdbDescribesVolume() const;
  void ProbeFloppyDensity();

  // btree_search.cpp
  // Where the MDB keeps a tree file's three extents.
  static size_t TreeExtentRecordOffset(int tree);
  uint32_t MapTreeNode(int tree, uint32_t node);
  uint8_t* TreeHeader(int tree) const;
  uint32_t TreeNodeCount(int tree) const;
  bool ReadNode(int tree, uint32_t node, uint8_t* slot);
  int CompareKey(int tree, const NodeView& node, size_t index, const SearchKey& key,
                 bool& damaged) const;
  bool CopyRecordOut(int tree, const NodeView& node, size_t index, KeyBuffer& keyOut,
                     RecordBuffer& dataOut) const;
  const TreeOverflow& TreeOverflowExtents(int tree);
  // The Extents overflow records of one fork, in key order, each as a map node.
  ExtentMap OverflowExtentNodes(uint8_t forkType, uint32_t fileId);

  // fork_io.cpp and extent_map.cpp
  void BuildForkMap(MacFile& file, const ForkLayout& fork);
  int64_t ReadFork(MacFile& file, const ForkLayout& fork, uint8_t* buffer, uint32_t count);
  int64_t SeekFork(MacFile& file, const ForkLayout& fork, int64_t offset, int origin);
  bool FillForkBuffer(ForkState& fork, uint16_t fileBlock);
  bool FlushForkBuffer(ForkState& fork);

  // The mount's copies.
  TransferBuffer mdb_;
  TransferBuffer bitmap_;
  TransferBuffer catalogHeader_;
  TransferBuffer extentsHeader_;
  uint16_t firstAllocBlock_ = 0;
  uint16_t blocksPerAllocBlock_ = 0;
  uint32_t allocBlockSize_ = 0;

  SearchState search_;
  std::array<TreeOverflow, 2> treeOverflow_;
  bool loadingTreeOverflow_ = false;

  uint32_t currentFolder_ = kRootFolderId;
};

}  // namespace tessaport
