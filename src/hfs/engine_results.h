// Result values shared by the HFS engine's operations: signed 16-bit status codes,
// -1/0 booleans and the "no node or block" answer.
#pragma once

#include <cstdint>

namespace tessaport {

// Booleans: -1 true (or done), 0 false (or refused).
inline constexpr int16_t kTrue = -1;
inline constexpr int16_t kFalse = 0;
constexpr int16_t BoolResult(bool value) { return value ? kTrue : kFalse; }

// A node or block number that cannot be found.
inline constexpr uint32_t kNoBlock = 0xFFFFFFFF;

// MountVolume.
inline constexpr int16_t kMountOk = 0;
inline constexpr int16_t kMountReadFailed = -1;  // the MDB, bitmap or a header node is unreadable
inline constexpr int16_t kMountNotHfs = -2;      // no MDB, or one that cannot describe a volume
inline constexpr int16_t kMountNoMemory = -3;

// SearchRecord.
inline constexpr int16_t kSearchFound = 0;
inline constexpr int16_t kSearchNotFound = -1;
inline constexpr int16_t kSearchTreeUnusable = -2;  // empty, unreadable or damaged tree

// File and folder operations.
inline constexpr int16_t kFileOk = 0;
inline constexpr int16_t kFileFailed = -1;          // bad MacFile, or a general failure
inline constexpr int16_t kFileNotFound = -2;
inline constexpr int16_t kFileExists = -3;
inline constexpr int16_t kFileInsertFailed = -4;
inline constexpr int16_t kFolderNotEmpty = -5;
inline constexpr int16_t kWrongDirection = -7;
inline constexpr int16_t kVolumeFull = -8;
inline constexpr int16_t kNotAFile = -9;
inline constexpr int16_t kNotAFolder = -10;
inline constexpr int16_t kNoMemory = -11;

}  // namespace tessaport
