// VerifyVolume: checks the structures of an HFS volume and reports every inconsistency it
// finds, without changing anything. It reads the raw blocks itself (the MDB, the Allocation
// bitmap, every node of both B-trees) and shares no search or walk code with the engine
// that writes them, so that a fault in that engine cannot hide itself here.
//
// Damaged input is expected: every offset, count and link is checked before use, every
// walk is bounded, and a check of garbage ends with findings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessaport {

class VolumeDevice;

// The kinds of problem a check reports.
enum class VerifyProblem : uint8_t {
  // The Master Directory Block and the volume as a whole.
  kMdbUnreadable,        // block 2 cannot be read: nothing else is checked
  kMdbSignature,         // block 2 holds no MDB: nothing else is checked
  kMdbLayout,            // allocation block size, bitmap area or first allocation block
  kVolumeEnd,            // the allocation blocks run past the end of the volume or device
  kBitmapUnreadable,     // the Allocation bitmap cannot be read
  kAlternateMdb,         // missing, or describing another layout
  kVolumeAttributes,     // attribute bits that no volume carries on disk
  kNotCleanlyUnmounted,  // mild: the volume was in use when it was last written
  kVolumeName,           // bad length, or differs from the root folder's name
  kFreeBlockCount,       // drFreeBks against the bitmap
  kNextCatalogId,        // an ID in use at or above drNxtCNID
  kVolumeCounts,         // drFilCnt, drDirCnt, drNmFls, drNmRtDirs against the catalog
  // The B-trees.
  kTreeFileSize,         // a tree file's size against its extents
  kHeaderNode,           // header node kind, layout or fields
  kNodeUnreadable,
  kNodeMalformed,        // record count or offset table unusable, or no records
  kNodeKind,             // node kind or height wrong for its place in the tree
  kNodeReachedTwice,     // a node pointed to from two places
  kSiblingLink,          // forward or backward link that does not name the neighbour
  kKeyOrder,             // keys out of order within a node or across neighbours
  kDuplicateKey,
  kIndexKey,             // an index key that differs from its child's first key
  kRecordCount,          // leaf records against the header's count
  kNodeMap,              // map record or map nodes unusable, or too short for the tree
  kNodeFreeInMap,        // a node in use that the map says is free
  kFreeNodeCount,        // the header's free node count against the map
  kUnusedNodeInMap,      // mild: a node marked in use that nothing uses
  // Allocation.
  kExtentPastEnd,        // an extent reaching past the last allocation block
  kBlockUsedTwice,       // an allocation block in two extents
  kBlockFreeInBitmap,    // an allocation block in an extent that the bitmap says is free
  kOrphanBlock,          // mild: marked in use in the bitmap but in no extent
  kForkLength,           // physical length against the extents, logical against physical
  kOverflowRecord,       // Extents overflow record out of sequence or for no fork
  // The catalog.
  kBadRecord,            // record type, size or key unusable
  kBadName,              // name length outside 1-31 (27 for the root)
  kMissingThread,        // a folder without its thread, or a file whose flag promises one
  kBadThread,            // a thread that names another item, or no item
  kBadParent,            // parent ID that is no folder
  kValence,              // a folder's valence against its children
  kDuplicateId,          // two items with one catalog node ID
  kBadId,                // a catalog node ID in the reserved range
  kRootFolder,           // the root folder missing, or more than one
  kFolderLoop,           // folders whose parents never reach the root
};

// Mild problems lose space but no data, and every reader still finds everything: the
// write engine's failure rules may leave them behind.
bool IsMildProblem(VerifyProblem problem);

// The stored value a finding says is wrong, where the check derived the right one.
enum class VerifyField : uint8_t {
  kNone,
  kFileCount,      // drFilCnt
  kFolderCount,    // drDirCnt
  kRootFiles,      // drNmFls
  kRootFolders,    // drNmRtDirs
  kFreeBlocks,     // drFreeBks
  kNextCatalogId,  // drNxtCNID
  kLeafRecords,    // a tree header's leaf record count
  kFreeNodes,      // a tree header's free node count
  kValence,        // a folder record's valence
};

// A finding in numbers, for a repair to act on without reading its text. Each problem
// fills what names its place; the rest stays as it is here.
struct FindingFacts {
  VerifyField field = VerifyField::kNone;
  uint32_t recorded = 0;  // the stored value
  uint32_t found = 0;     // the value the check derived
  int tree = -1;          // btree::kCatalogTree or btree::kExtentsTree
  uint32_t first = 0;     // a run of allocation blocks or tree nodes
  uint32_t count = 0;
  // A catalog item: its ID and key, and whether it is a folder. For allocation blocks
  // that an extent holds: the file ID and fork type of (the first) one.
  uint32_t id = 0;
  uint32_t parentId = 0;
  std::string name = {};  // Mac Roman
  bool folder = false;
  uint8_t forkType = 0;
};

struct VerifyFinding {
  VerifyProblem problem;
  std::string text;  // one English line naming the place (tree, node, record, block, ID)
  FindingFacts facts;
};

// What a check went through.
struct VerifiedCounts {
  uint32_t files = 0;
  uint32_t folders = 0;  // the root included
  uint32_t treeNodes = 0;  // nodes in use in both B-trees, header and map nodes included
  uint32_t allocationBlocks = 0;
  uint32_t usedBlocks = 0;  // allocation blocks that extents hold
};

struct VerifyResult {
  std::vector<VerifyFinding> findings;
  uint32_t unlisted = 0;  // findings beyond the listed ones (a badly damaged volume)
  VerifiedCounts counts;
  std::string volumeName;  // UTF-8, control characters as \xNN; empty without an MDB

  bool Clean() const { return findings.empty(); }
  // True when every finding is mild (a clean result included).
  bool CleanButMild() const;
  bool Has(VerifyProblem problem) const;
};

struct VerifyOptions {
  // The volume's size in 512-byte blocks where the caller knows it (a partition's size).
  // 0: for a volume at the device's start the device's size; otherwise unknown, and the
  // device's end bounds the volume.
  uint32_t volumeBlocks = 0;
};

// Checks the volume that `device` addresses (its selected partition), reading 512-byte
// blocks through its ReadBlocks.
[[nodiscard]] VerifyResult VerifyVolume(VolumeDevice& device, const VerifyOptions& options = {});

}  // namespace tessaport
