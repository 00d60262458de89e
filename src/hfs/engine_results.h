// Result values of the HFS engine's own operations (its B-trees and booleans), beside the
// results every file system shares (fs/volume_results.h), one typed family per kind of
// operation so that codes of different families cannot be mixed. The values are the engine's published
// numbers (0 success, small negative failures, -1/0 booleans); the families that tell more
// failures apart than the published set add values of their own, listed last.
#pragma once

#include <cstdint>

#include "fs/volume_results.h"

namespace tessaport {

// Booleans: -1 true (or done), 0 false (or refused).
enum class [[nodiscard]] Flag : int16_t{
    kTrue = -1,
    kFalse = 0,
};
constexpr Flag ToFlag(bool value) { return value ? Flag::kTrue : Flag::kFalse; }

// A node or block number that cannot be found.
inline constexpr uint32_t kNoBlock = 0xFFFFFFFF;

// SearchRecord.
enum class [[nodiscard]] SearchResult : int16_t{
    kFound = 0, kNotFound = -1, kEmptyTree = -2,
    kDamaged = -3,  // a node on the way is unreadable or malformed
};

// NextRecord and the folder walks: the end of the walk is told apart from a failure.
enum class [[nodiscard]] WalkResult : int16_t{
    kRecord = -1, kEnd = 0,
    kDamaged = -3,      // an unreadable or malformed node, or leaves out of key order
    kStaleCursor = -4,  // the cursor belongs to another tree or predates a change to its tree
};

// Changes to a B-tree: InsertRecord, DeleteRecord, ReplaceRecord. A change that fails
// leaves the tree, its header, the bitmap and the MDB as they were.
enum class [[nodiscard]] TreeResult : int16_t{
    kDone = -1,
    kRefused = 0,        // insert: the key is present; delete: it is absent; replace: the cursor
                         // does not stand on a record of this tree, or the record does not match
    kDamaged = -3,       // a node on the way is unreadable or malformed
    kFull = -8,          // no node can be had: the volume is full or the tree file cannot grow
    kWriteFailed = -12,  // a block write failed; what was written is put back
    kReadOnly = -13,     // the volume is locked, or its disk cannot be written
};

// The answer of a file operation whose change ended with a commit (or a failed step).
constexpr FileResult FileResultOf(TreeResult result) {
  switch (result) {
    case TreeResult::kDone:
      return FileResult::kOk;
    case TreeResult::kFull:
      return FileResult::kVolumeFull;
    case TreeResult::kWriteFailed:
      return FileResult::kWriteFailed;
    case TreeResult::kReadOnly:
      return FileResult::kReadOnly;
    case TreeResult::kDamaged:
      return FileResult::kDamaged;
    default:
      return FileResult::kFailed;
  }
}


}  // namespace tessaport
