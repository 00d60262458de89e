// Result values of operations on a mounted volume, whatever its file system: one typed
// family per kind of operation so that codes of different families cannot be mixed. The
// values are the engine's published numbers (0 success, small negative failures); the
// families that tell more failures apart than the published set add values of their own,
// listed last.
#pragma once

#include <cstdint>

namespace tessaport {

// Mounting a volume.
enum class [[nodiscard]] MountResult : int16_t{
    kOk = 0,
    kReadFailed = -1,  // the MDB, bitmap or a header node cannot be read
    kNotHfs = -2,      // no MDB, or one that cannot describe a volume of this file system
    kNoMemory = -3,
    kDamaged = -4,  // a B-tree header node (or a directory) that no volume can have
};

// File and folder operations.
enum class [[nodiscard]] FileResult : int16_t{
    kOk = 0,
    kFailed = -1,  // bad MacFile, or a general failure
    kNotFound = -2,
    kExists = -3,
    kInsertFailed = -4,
    kFolderNotEmpty = -5,
    kWrongDirection = -7,
    kVolumeFull = -8,
    kNotAFile = -9,
    kNotAFolder = -10,
    kNoMemory = -11,
    kWriteFailed = -12,
    kReadOnly = -13,
    kDamaged = -14,  // the catalog or a file's extents cannot be read
    kMoveIntoItself = -15,  // a folder cannot move into itself or a folder inside it
    kLocked = -16,          // the file is locked: it is not deleted, renamed or written
};

// Whether a mounted volume may be changed (PrepareForChanges).
enum class [[nodiscard]] WriteReadiness : int16_t{
    kReady = 0,
    kReadOnly = -13,   // locked, on a disk that cannot be written, mounted read-only, or a
                       // file system this program only reads
    kDamaged = -14,    // its check found damage that a change would spread
    kTruncated = -17,  // the volume reaches past the end of its disk (a cut image)
    kReadOnlyFileSystem = -18,  // a file system this program only reads (MFS)
};

// How a volume is mounted.
enum class MountMode : uint8_t {
  kAsTheDiskAllows,  // for writing when the disk and the volume allow it
  kReadOnly,
};

// Whether a delete or a rename honours a file's lock (kLocked) or goes ahead all the same.
enum class FileLocks : uint8_t { kHonour, kIgnore };

// The refusal of a change to a volume that is not ready for it; kOk when it is.
constexpr FileResult FileResultOf(WriteReadiness readiness) {
  switch (readiness) {
    case WriteReadiness::kReady:
      return FileResult::kOk;
    case WriteReadiness::kDamaged:
      return FileResult::kDamaged;
    default:
      return FileResult::kReadOnly;
  }
}

}  // namespace tessaport
