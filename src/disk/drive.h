// The back-end boundary: one unit that a back end (disk images today, raw Linux
// devices later) makes reachable, and what probing it reports.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "disk/image_lock.h"
#include "disk/read_only_reason.h"
#include "disk/status.h"

namespace tessaport {

class JournalStore;

// One of the machine's own drives (not a disk image). Writing to one can destroy a user's
// data: a front end asks first, naming the device, its model and its size.
struct HostDrive {
  std::string path;            // "/dev/sdb"
  std::string model;           // "SanDisk SDDR"; empty when the drive gives none
  uint64_t bytes = 0;          // size of the medium; 0 when unknown or none is in the drive
  ReadOnlyReason readOnlyReason{};  // why writes are refused; none while they may be tried
  // Set when another program took the drive's lock while it was being opened for writing:
  // writes are refused, and this is the file to name that program by.
  std::optional<FileIdentity> lockTakenOn{};
};

// What SelectDevice stores about a unit.
struct DriveInfo {
  uint16_t kind = kKindNone;
  std::string name;             // display name, at most 63 characters
  uint16_t cylinders = 0;
  uint16_t heads = 0;
  uint16_t sectorsPerTrack = 0;
  uint32_t totalSectors = 0;
  uint16_t bytesPerSector = 0;
  bool fixedMedium = false;     // the medium cannot change (an image): the scan may read it
  bool readOnly = false;        // every write fails (a CD, a write-protected image)
  std::optional<HostDrive> host{};  // set for the machine's own drives
};

// One drive behind a unit number. BIOS-style kinds transfer through BiosDiskCall;
// logical-block kinds (253, 254) through ReadSectors/WriteSectors.
class Drive {
 public:
  virtual ~Drive() = default;

  virtual DriveInfo Probe() const = 0;

  // One BIOS disk service call (function kBiosRead or kBiosWrite) for `count` sectors
  // of one track; answers the BIOS error code (0 on success).
  virtual Status BiosDiskCall(int function, uint16_t head, uint16_t cylinder, uint16_t sector,
                              uint16_t count, uint8_t* buffer);

  // Whole device sectors at a logical sector number.
  virtual Status ReadSectors(uint32_t sector, uint32_t count, uint8_t* buffer);
  virtual Status WriteSectors(uint32_t sector, uint32_t count, const uint8_t* buffer);

  // Low-level formatting of floppy media: one track (cylinder, head) at the given
  // sectors per track, or the whole medium at the given geometry.
  virtual Status FormatTrack(uint16_t cylinder, uint16_t head, uint16_t sectorsPerTrack);
  virtual Status FormatDisk(uint16_t cylinders, uint16_t heads, uint16_t sectorsPerTrack);

  // The lock of the file behind the drive against other programs (image_lock.h). Drives
  // without such a file answer kLocked. LockedFile is the file whose lock was refused, to
  // find the program holding it by; none for drives without one.
  virtual ImageLockResult Lock(ImageLockKind kind, bool wait);
  virtual std::optional<FileIdentity> LockedFile() const;
  // Makes every write so far durable: on the medium, past every cache, when this answers
  // kStatusOk. Drives with nothing to flush (memory) succeed.
  virtual Status Flush();
  // The store of this drive's redo journal; null when it has no place for one.
  virtual std::unique_ptr<JournalStore> OpenJournal() const;
};

}  // namespace tessaport
