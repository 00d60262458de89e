/*
 * Selects one drive from the DiskContext's unit table, copies the kind, name, geometry and flags
 * that it reports into the BlockDevice, and routes sector transfers to it. A successful selection
 * must come before any transfer, because without a drive every transfer answers an error status.
 * BIOS-style kinds are addressed by cylinder, head and sector through TrackTransfer and
 * BiosDiskCall, with retries for non-hard-disk kinds. Other kinds pass logical sectors straight to
 * the drive. SelectDeviceWithGeometry and SetTrackLayout replace the geometry the probe reported.
 */
#include "disk/block_device.h"

#include <algorithm>

#include "disk/disk_context.h"
#include "disk/journal_store.h"

namespace tessaport {

namespace {

constexpr int kBiosAttempts = 3;
// A longer name that the drive reports is cut to this many characters when it is stored.
constexpr size_t kMaxNameLength = 63;

// A size must be non-zero, a whole multiple of kBlockSize, and at most kMaxSectorSize. So 520 is
// always refused, and 2048 passes when kMaxSectorSize allows it.
bool SectorSizeSupported(uint16_t bytesPerSector) {
  return bytesPerSector != 0 && bytesPerSector % kBlockSize == 0 &&
         bytesPerSector <= kMaxSectorSize;
}

}  // namespace

// The name and geometry are left as they were, but with drive_ null every transfer fails before it
// uses them.
void BlockDevice::ClearSelection() {
  kind_ = kKindNone;
  unit_ = 0;
  readOnly_ = false;
  host_.reset();
  drive_.reset();
}

// The drive at a unit and what it reports, or null when nothing usable answers there.
std::shared_ptr<Drive> BlockDevice::ProbeUnit(uint16_t unit, DriveInfo& info) const {
  // Units at or above kUnitLimit are never looked up.
  std::shared_ptr<Drive> drive = unit < kUnitLimit ? disks_.units.Find(unit) : nullptr;
  if (!drive) return nullptr;
  info = drive->Probe();
  const bool usable = info.kind != kKindNone && SectorSizeSupported(info.bytesPerSector) &&
                      !(IsBiosKind(info.kind) && info.sectorsPerTrack == 0);
  return usable ? drive : nullptr;
}

DiskResult<uint16_t> BlockDevice::SelectDevice(uint16_t unit) {
  DiskResult<uint16_t> kind = SelectDeviceIfPresent(unit);
  // Unlike SelectDeviceIfPresent, a failed selection clears the previous one.
  if (!kind) ClearSelection();
  return kind;
}

DiskResult<uint16_t> BlockDevice::SelectDeviceIfPresent(uint16_t unit) {
  DriveInfo info;
  std::shared_ptr<Drive> drive = ProbeUnit(unit, info);
  if (!drive) return kStatusNoDevice;
  kind_ = info.kind;
  name_ = info.name.substr(0, kMaxNameLength);
  cylinders_ = info.cylinders;
  heads_ = info.heads;
  sectorsPerTrack_ = info.sectorsPerTrack;
  totalSectors_ = info.totalSectors;
  bytesPerSector_ = info.bytesPerSector;
  fixedMedium_ = info.fixedMedium;
  // A CD-ROM is read-only whatever the drive reports.
  readOnly_ = info.readOnly || info.kind == kKindCdRom;
  host_ = std::move(info.host);
  // The track order is reset on every selection, so a layout set for one unit does not carry over
  // to the next.
  trackOrder_ = kCylinderMajor;
  unit_ = unit;
  drive_ = std::move(drive);
  return kind_;
}

DiskResult<uint16_t> BlockDevice::SelectDeviceWithGeometry(uint16_t unit, uint16_t heads,
                                                           uint16_t sectorsPerTrack,
                                                           uint16_t cylinders,
                                                           int16_t trackOrder) {
  DiskResult<uint16_t> kind = SelectDevice(unit);
  // Units above kHardDiskUnitLast keep the geometry the probe reported, and a failed selection is
  // returned as it is.
  if (unit > kHardDiskUnitLast || !kind) return kind;
  if (sectorsPerTrack == 0) {
    ClearSelection();
    return kStatusNoDevice;
  }
  cylinders_ = cylinders;
  heads_ = heads;
  sectorsPerTrack_ = sectorsPerTrack;
  // The cylinder count is widened before multiplying. For example, 80 × 2 × 18 gives 2880 sectors.
  totalSectors_ = uint32_t{cylinders} * heads * sectorsPerTrack;
  // The sector size is forced to kBlockSize whatever the probe reported.
  bytesPerSector_ = kBlockSize;
  trackOrder_ = trackOrder;
  return kind;
}

void BlockDevice::SetTrackLayout(uint16_t sectorsPerTrack, int16_t trackOrder) {
  sectorsPerTrack_ = sectorsPerTrack;
  trackOrder_ = trackOrder;
  // The total is recomputed from the current cylinders and heads with the new sectors-per-track
  // figure.
  totalSectors_ = uint32_t{cylinders_} * heads_ * sectorsPerTrack_;
}

Status BlockDevice::ReadBlocks(uint32_t sector, uint16_t count, uint8_t* buffer) {
  if (!drive_) return kBiosBadCommand;
  if (IsBiosKind(kind_)) return TrackTransfer(kBiosRead, sector, count, buffer);
  return drive_->ReadSectors(sector, count, buffer);
}

Status BlockDevice::WriteBlocks(uint32_t sector, uint16_t count, uint8_t* buffer) {
  if (!drive_) return kBiosBadCommand;
  // A CD-ROM write is refused before the drive is reached.
  if (kind_ == kKindCdRom) return kStatusCdWrite;
  if (IsBiosKind(kind_)) return TrackTransfer(kBiosWrite, sector, count, buffer);
  return drive_->WriteSectors(sector, count, buffer);
}

Status BlockDevice::FormatTrack(uint16_t cylinder, uint16_t head) {
  // Formatting without a drive answers kStatusNoLibrary, not the bad-command status that transfers
  // give.
  if (!drive_) return kStatusNoLibrary;
  return drive_->FormatTrack(cylinder, head, sectorsPerTrack_);
}

Status BlockDevice::FormatDisk() {
  if (!drive_) return kStatusNoLibrary;
  return drive_->FormatDisk(cylinders_, heads_, sectorsPerTrack_);
}

Status BlockDevice::Flush() {
  if (!drive_) return kBiosBadCommand;
  return drive_->Flush();
}

std::unique_ptr<JournalStore> BlockDevice::OpenJournal() const {
  return drive_ ? drive_->OpenJournal() : nullptr;
}

// Floppies get three attempts: a floppy read often succeeds once the head has settled. A
// hard disk that fails has failed; trying again would only triple the wait of every error
// on a failing card reader.
Status BlockDevice::BiosDiskCall(int function, uint16_t head, uint16_t cylinder, uint16_t sector,
                                 uint16_t count, uint8_t* buffer) {
  // The loop stops at the first kStatusOk. Because the status starts as bad command, at least one
  // call is always made.
  const int attempts = kind_ == kKindBiosHardDisk ? 1 : kBiosAttempts;
  Status status = kBiosBadCommand;
  for (int attempt = 0; attempt < attempts && status != kStatusOk; ++attempt) {
    status = drive_->BiosDiskCall(function, head, cylinder, sector, count, buffer);
  }
  return status;
}

// Splits the request into one BIOS call per track: the rest of the first track, whole
// tracks, then the remainder.
Status BlockDevice::TrackTransfer(int function, uint32_t start, uint16_t count,
                                  uint8_t* buffer) {
  // As a worked example, take cylinder-major order, 2 heads, 18 sectors per track, start 40 and
  // count 20. perGroup is 36, outer 1, inner 0 and sector 5. The first call moves 14 sectors on
  // cylinder 1, head 0, sectors 5 to 18. The second moves 6 on cylinder 1, head 1, sectors 1 to 6.
  const uint32_t perTrack = sectorsPerTrack_;
  const bool cylinderMajor = trackOrder_ != kHeadMajor;
  const uint32_t perGroup = perTrack * (cylinderMajor ? heads_ : cylinders_);
  // Zero heads, cylinders or sectors per track gives sector-not-found instead of a division by
  // zero.
  if (perGroup == 0) return kBiosSectorNotFound;

  uint32_t outer = start / perGroup;  // cylinder (cylinder-major) or head (head-major)
  const uint32_t rest = start % perGroup;
  uint32_t inner = rest / perTrack;   // head (cylinder-major) or cylinder (head-major)
  // Sector numbers within a track start at 1.
  uint32_t sector = rest % perTrack + 1;
  const uint32_t innerLimit = cylinderMajor ? heads_ : cylinders_;

  Status status = kStatusOk;
  uint32_t left = count;
  while (left > 0 && status == kStatusOk) {
    // An outer value above 0xFFFF could not fit the 16-bit cylinder or head of the call.
    if (outer > 0xFFFF) return kBiosSectorNotFound;  // beyond any addressable cylinder or head
    const uint32_t k = std::min(perTrack + 1 - sector, left);
    const auto cylinder = static_cast<uint16_t>(cylinderMajor ? outer : inner);
    const auto head = static_cast<uint16_t>(cylinderMajor ? inner : outer);
    status = BiosDiskCall(function, head, cylinder, static_cast<uint16_t>(sector),
                          static_cast<uint16_t>(k), buffer);
    if (status != kStatusOk) break;
    // The buffer advances by kBlockSize bytes per sector moved.
    buffer += k * kBlockSize;
    left -= k;
    sector = 1;
    if (++inner == innerLimit) {
      inner = 0;
      ++outer;
    }
  }
  return status;
}

}  // namespace tessaport
