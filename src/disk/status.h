// Transfer status values, device kinds and unit ranges shared by every disk back end.
#pragma once

#include <cstdint>

#include "disk/expected.h"

namespace tessaport {

// Signed 16-bit transfer status: 0 success, anything else failure. The enumerators keep
// their long names and are visible unscoped, so that a status reads as before at every use.
enum class [[nodiscard]] Status : int16_t {
  kStatusOk = 0,
  kStatusNoLibrary = -1,     // a service this request needs is absent
  kStatusCdWrite = 33,       // a write was asked of a CD-ROM
  kStatusTimeout = 32767,    // a request did not complete in time
  // BIOS disk service error codes (AH after the call).
  kBiosBadCommand = 0x01,
  kBiosWriteProtected = 0x03,
  kBiosSectorNotFound = 0x04,
  kBiosMediaError = 0x10,    // unreadable data (a short read of an image)
  kBiosNotReady = 0x80,      // the drive did not answer (no medium)
  // A SCSI request that completed with an error (check condition, a transport or driver error).
  kStatusScsiError = 4,
  // Nothing usable answers at a unit: no drive, or one whose sectors cannot be addressed.
  kStatusNoDevice = -2,
};
using enum Status;

// A value of the disk layer, or the status that kept it from being had.
template <typename T>
using DiskResult = Expected<T, Status, kStatusNoDevice>;

// BIOS disk service functions.
inline constexpr int kBiosRead = 2;
inline constexpr int kBiosWrite = 3;

// Device kinds.
inline constexpr uint16_t kKindNone = 0;
inline constexpr uint16_t kKind360K = 1;
inline constexpr uint16_t kKind1200K = 2;
inline constexpr uint16_t kKind720K = 3;
inline constexpr uint16_t kKind1440K = 4;
inline constexpr uint16_t kKind2880K = 6;
inline constexpr uint16_t kKindAspiDisk = 253;
inline constexpr uint16_t kKindCdRom = 254;
inline constexpr uint16_t kKindBiosHardDisk = 255;

// True for the floppy kinds that can hold Macintosh floppies.
constexpr bool IsMacFloppyKind(uint16_t kind) {
  return kind == kKind720K || kind == kKind1440K || kind == kKind2880K;
}
// True for kinds addressed by cylinder, head and sector through the BIOS disk service.
constexpr bool IsBiosKind(uint16_t kind) {
  return kind != kKindNone && kind != kKindAspiDisk && kind != kKindCdRom;
}

// Unit number ranges.
inline constexpr uint16_t kFloppyUnitFirst = 0;
inline constexpr uint16_t kFloppyUnitLast = 127;
inline constexpr uint16_t kHardDiskUnitFirst = 128;
inline constexpr uint16_t kHardDiskUnitLast = 255;
inline constexpr uint16_t kCdUnitFirst = 256;
inline constexpr uint16_t kCdUnitLast = 281;
inline constexpr uint16_t kScsiUnitFirst = 512;
inline constexpr uint16_t kScsiUnitLast = 575;
inline constexpr uint16_t kUnitLimit = 768;  // units 0..767 are scanned

inline constexpr uint16_t kBlockSize = 512;
inline constexpr uint16_t kMaxSectorSize = 16384;

}  // namespace tessaport
