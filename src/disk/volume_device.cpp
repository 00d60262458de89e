/*
 * Presents a drive as 512-byte blocks offset by the selected partition's start. ReadBlocks and
 * WriteBlocks add partitionStart_ and go through ConvertedTransfer, which maps the blocks onto the
 * device's own sectors and passes partial sectors through the bounce buffer. After a successful
 * read, any overlay blocks replace what the device returned.
 */
#include "disk/volume_device.h"

#include <algorithm>
#include <cstring>

namespace tessaport {

VolumeDevice::VolumeDevice(DiskContext& disks)
    : BlockDevice(disks), scratch_(kScratchSize), bounce_(kBounceSize) {
  // If either buffer could not be allocated, the object is unusable, and ScanVolumes then refuses
  // to run.
  usable_ = static_cast<bool>(bounce_) && static_cast<bool>(scratch_);
}

uint32_t VolumeDevice::DeviceBlocks() const {
  // For example, 2048-byte sectors hold 4 blocks each, so 1000 sectors are 4000 blocks. A sector
  // size below 512 gives 0 blocks.
  const uint64_t blocks = uint64_t{TotalSectors()} * (BytesPerSector() / kBlockSize);
  return static_cast<uint32_t>(std::min<uint64_t>(blocks, UINT32_MAX));
}

void VolumeDevice::SetPartitionStart(uint32_t start) {
  const uint32_t blocks = DeviceBlocks();
  // A start at or past the device's end gives an empty partition instead of a wrapped size.
  SetPartition(start, blocks > start ? blocks - start : 0);
}

void VolumeDevice::SetPartition(uint32_t start, uint32_t blocks) {
  partitionStart_ = start;
  partitionBlocks_ = blocks;
}

namespace {

// A floppy geometry the density probe tries: the last block of the first track must read.
struct ProbeStep {
  uint16_t sectorsPerTrack;
  int16_t trackOrder;
};
constexpr ProbeStep kProbeSteps[] = {
    {36, kCylinderMajor},
    {18, kCylinderMajor},
    {10, kHeadMajor},
};
constexpr ProbeStep kProbeFallback = {9, kCylinderMajor};

}  // namespace

// Takes the first geometry whose block sectorsPerTrack-1 reads. If none of the three reads, 9
// sectors cylinder-major is set without a check.
void VolumeDevice::ProbeFloppyDensity() {
  uint8_t* area = ScratchArea(1);
  for (const ProbeStep& step : kProbeSteps) {
    SetTrackLayout(step.sectorsPerTrack, step.trackOrder);
    if (ReadBlocks(step.sectorsPerTrack - 1u, 1, area) == kStatusOk) return;
  }
  SetTrackLayout(kProbeFallback.sectorsPerTrack, kProbeFallback.trackOrder);
}

Status VolumeDevice::ReadBlocks(uint32_t block, uint16_t count, uint8_t* buffer) {
  const uint64_t first = uint64_t{block} + partitionStart_;
  const Status status = ConvertedTransfer(false, first, count, buffer);
  // Overlay keys are device addresses, so the lookup uses first, which already includes the
  // partition start. Only a successful read is patched.
  if (status != kStatusOk || overlay_.empty()) return status;
  for (uint16_t i = 0; i < count; ++i) {
    const auto found = overlay_.find(first + i);
    if (found != overlay_.end()) {
      std::memcpy(buffer + size_t{i} * kBlockSize, found->second.data(), kBlockSize);
    }
  }
  return status;
}

Status VolumeDevice::WriteBlocks(uint32_t block, uint16_t count, uint8_t* buffer) {
  return ConvertedTransfer(true, uint64_t{block} + partitionStart_, count, buffer);
}

Status VolumeDevice::WriteDeviceBlocks(uint64_t block, uint16_t count, uint8_t* buffer) {
  return ConvertedTransfer(true, block, count, buffer);
}

void VolumeDevice::SetOverlay(const std::vector<JournalBlock>& blocks) {
  overlay_.clear();
  for (const JournalBlock& block : blocks) overlay_[block.address] = block.bytes;
}

// Turns 512-byte blocks into device sectors. Whole sectors move straight between the
// device and the caller's buffer; a partial sector at either end passes through the bounce
// buffer (read, and for a write patched and written back).
Status VolumeDevice::ConvertedTransfer(bool write, uint64_t first, uint16_t count,
                                       uint8_t* buffer) {
  // A block address beyond 32 bits cannot be passed to the device.
  if (first > UINT32_MAX) return kBiosSectorNotFound;
  const auto d = static_cast<uint32_t>(first);
  const uint16_t sectorSize = BytesPerSector();
  auto deviceTransfer = [&](uint32_t sector, uint16_t sectors, uint8_t* data) {
    return write ? BlockDevice::WriteBlocks(sector, sectors, data)
                 : BlockDevice::ReadBlocks(sector, sectors, data);
  };
  // 512-byte sectors map one to one, so no conversion is needed.
  if (sectorSize == kBlockSize) return deviceTransfer(d, count, buffer);
  if (count == 0) return kStatusOk;
  if (sectorSize == 0 || !bounce_) return kBiosBadCommand;

  // With 2048-byte sectors k is 4, and block 10 lies in sector 2 at offset 2. A 7-block read takes
  // blocks 2 and 3 of sector 2 through the bounce buffer, then sector 3 whole, then block 0 of
  // sector 4 through the bounce buffer.
  const uint32_t k = sectorSize / kBlockSize;
  uint32_t s = d / k;
  const uint32_t o = d % k;
  uint32_t left = count;
  Status status = kStatusOk;

  // Moves `blocks` blocks between the caller's buffer and the bounce buffer at block `at`
  // of sector s.
  auto partialSector = [&](uint32_t at, uint32_t blocks) {
    // The whole sector is read first, so a write keeps the blocks of that sector that lie outside
    // the caller's range.
    status = BlockDevice::ReadBlocks(s, 1, bounce_.data());
    if (status != kStatusOk) return;
    uint8_t* inBounce = bounce_.data() + at * kBlockSize;
    if (write) {
      std::memcpy(inBounce, buffer, blocks * kBlockSize);
      status = BlockDevice::WriteBlocks(s, 1, bounce_.data());
    } else {
      std::memcpy(buffer, inBounce, blocks * kBlockSize);
    }
    buffer += blocks * kBlockSize;
    left -= blocks;
  };

  if (o != 0) {
    partialSector(o, std::min(k - o, left));
    ++s;
  }
  // Each later step runs only while status is still OK, so the first failure is the one returned.
  if (status == kStatusOk && left >= k) {
    const uint32_t sectors = left / k;
    status = deviceTransfer(s, static_cast<uint16_t>(sectors), buffer);
    buffer += sectors * sectorSize;
    s += sectors;
    left %= k;
  }
  if (status == kStatusOk && left > 0) partialSector(0, left);
  return status;
}

}  // namespace tessaport
