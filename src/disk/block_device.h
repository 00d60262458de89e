// One drive chosen by a unit number: its kind, name and geometry, and transfers of whole
// device sectors (cylinder/head/sector tracks for BIOS-style kinds, logical sectors for
// the others).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "disk/drive.h"
#include "disk/status.h"

namespace tessaport {

inline constexpr int16_t kCylinderMajor = -1;  // head 0, head 1, ... of a cylinder, then the next
inline constexpr int16_t kHeadMajor = 0;       // every cylinder of head 0, then of head 1, ...

struct DiskContext;

class BlockDevice {
 public:
  // The device finds its units in `disks`, which must outlive it.
  explicit BlockDevice(DiskContext& disks) : disks_(disks) {}
  virtual ~BlockDevice() = default;
  BlockDevice(const BlockDevice&) = delete;
  BlockDevice& operator=(const BlockDevice&) = delete;

  // Probes a unit and stores what it reports; answers its kind, or kStatusNoDevice when
  // nothing usable is there (the selection is then cleared).
  DiskResult<uint16_t> SelectDevice(uint16_t unit);
  // As SelectDevice, but units below 256 take the caller's geometry (512-byte sectors):
  // a floppy addressed with the geometry of a chosen medium.
  DiskResult<uint16_t> SelectDeviceWithGeometry(uint16_t unit, uint16_t heads,
                                                uint16_t sectorsPerTrack, uint16_t cylinders,
                                                int16_t trackOrder);

  // `count` device sectors at device sector `sector`.
  virtual Status ReadBlocks(uint32_t sector, uint16_t count, uint8_t* buffer);
  virtual Status WriteBlocks(uint32_t sector, uint16_t count, uint8_t* buffer);

  // Low-level format of one track, or of the whole medium, at the selected geometry.
  Status FormatTrack(uint16_t cylinder, uint16_t head);
  Status FormatDisk();
  // Makes every write so far durable (see Drive::Flush).
  [[nodiscard]] Status Flush();
  // The selected unit's journal store; null when it has none.
  std::unique_ptr<JournalStore> OpenJournal() const;

  uint16_t Kind() const { return kind_; }
  const std::string& Name() const { return name_; }
  uint16_t Cylinders() const { return cylinders_; }
  uint16_t Heads() const { return heads_; }
  uint16_t SectorsPerTrack() const { return sectorsPerTrack_; }
  uint32_t TotalSectors() const { return totalSectors_; }
  uint16_t BytesPerSector() const { return bytesPerSector_; }
  uint16_t Unit() const { return unit_; }
  DiskContext& Disks() const { return disks_; }
  int16_t TrackOrder() const { return trackOrder_; }
  bool FixedMedium() const { return fixedMedium_; }
  // True when every write to the selected unit would fail; lets an operation that writes
  // many blocks refuse before it writes the first.
  bool ReadOnly() const { return readOnly_; }
  // Set when the selected unit is one of the machine's own drives: a front end asks the
  // user before writing to it.
  const std::optional<HostDrive>& Host() const { return host_; }

 protected:
  // As SelectDevice, but a unit where nothing usable answers leaves the selection as it was.
  DiskResult<uint16_t> SelectDeviceIfPresent(uint16_t unit);
  // The floppy density probe switches these on the selected device.
  void SetTrackLayout(uint16_t sectorsPerTrack, int16_t trackOrder);

 private:
  std::shared_ptr<Drive> ProbeUnit(uint16_t unit, DriveInfo& info) const;
  void ClearSelection();
  Status TrackTransfer(int function, uint32_t sector, uint16_t count, uint8_t* buffer);
  Status BiosDiskCall(int function, uint16_t head, uint16_t cylinder, uint16_t sector,
                      uint16_t count, uint8_t* buffer);

  DiskContext& disks_;
  uint16_t kind_ = kKindNone;
  std::string name_;
  uint16_t cylinders_ = 0;
  uint16_t heads_ = 0;
  uint16_t sectorsPerTrack_ = 0;
  uint32_t totalSectors_ = 0;
  uint16_t bytesPerSector_ = 0;
  uint16_t unit_ = 0;
  int16_t trackOrder_ = kCylinderMajor;
  bool fixedMedium_ = false;
  bool readOnly_ = false;
  std::optional<HostDrive> host_;
  std::shared_ptr<Drive> drive_;
};

}  // namespace tessaport
