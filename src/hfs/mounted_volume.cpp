// Mounting: the MDB, the Allocation bitmap and both B-tree header nodes into memory, the
// floppy density probe, flushing them back, and whole allocation block transfers.
#include "hfs/mounted_volume.h"

#include <algorithm>

#include "disk/big_endian.h"
#include "hfs/mdb_layout.h"

namespace tessaport {

namespace {

constexpr uint32_t kFirstHandedOutId = 17;  // IDs below are reserved for the system
constexpr uint32_t kBitsPerBlock = kBlockSize * 8;
constexpr uint32_t kMaxBlocksPerAllocBlock = 0xFFFF;
// Long runs move in transfers of at most this many 512-byte blocks (a multiple of every
// supported device sector size, so no transfer but the first and last is partial).
constexpr uint32_t kMaxBlocksPerTransfer = 32768;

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

void MountedVolume::Unmount() {
  mdb_ = TransferBuffer();
  bitmap_ = TransferBuffer();
  catalogHeader_ = TransferBuffer();
  extentsHeader_ = TransferBuffer();
  treeOverflow_ = {};
  search_ = {};
  mounted_ = 0;
}

// Settles the sectors per track and track order of a floppy by reading the last block of
// the first track under each candidate geometry, densest first.
void MountedVolume::ProbeFloppyDensity() {
  uint8_t* area = ScratchArea(1);
  for (const ProbeStep& step : kProbeSteps) {
    SetTrackLayout(step.sectorsPerTrack, step.trackOrder);
    if (ReadBlocks(step.sectorsPerTrack - 1u, 1, area) == kStatusOk) return;
  }
  SetTrackLayout(kProbeFallback.sectorsPerTrack, kProbeFallback.trackOrder);
}

// True when the MDB's layout fields can describe a volume: a usable allocation block size,
// a bitmap area before allocation block 0 large enough for every block, and tree files
// whose MDB extents lie within the volume and hold at least their header node.
bool MountedVolume::MdbDescribesVolume() const {
  const uint8_t* m = mdb_.data();
  const uint32_t blockSize = GetU32(m + mdb::kAlBlkSiz);
  const uint32_t bitmapStart = GetU16(m + mdb::kVBMSt);
  const uint32_t allocStart = GetU16(m + mdb::kAlBlSt);
  const uint32_t allocBlocks = GetU16(m + mdb::kNmAlBlks);
  if (blockSize == 0 || blockSize % kBlockSize != 0) return false;
  if (blockSize / kBlockSize > kMaxBlocksPerAllocBlock) return false;
  if (allocStart <= bitmapStart) return false;
  if ((allocStart - bitmapStart) * kBitsPerBlock < allocBlocks) return false;
  for (int tree : {btree::kCatalogTree, btree::kExtentsTree}) {
    const uint8_t* record = m + TreeExtentRecordOffset(tree);
    bool holdsNodes = false;
    for (size_t i = 0; i < kExtentsPerRecord; ++i) {
      const ExtentDescriptor extent = ExtentAt(record, i);
      if (extent.count == 0) continue;
      if (uint32_t{extent.start} + extent.count > allocBlocks) return false;
      holdsNodes = true;
    }
    if (!holdsNodes) return false;
  }
  return true;
}

int16_t MountedVolume::MountVolume() {
  Unmount();
  currentFolder_ = kRootFolderId;
  mdb_ = TransferBuffer(kBlockSize);
  if (!mdb_) return kMountNoMemory;
  if (ReadBlocks(mdb::kBlock, 1, mdb_.data()) != kStatusOk) {
    Unmount();
    return kMountReadFailed;
  }
  uint8_t* m = mdb_.data();
  if (GetU16(m + mdb::kSigWord) != mdb::kSignature || !MdbDescribesVolume()) {
    Unmount();
    return kMountNotHfs;
  }
  if (IsMacFloppyKind(Kind())) ProbeFloppyDensity();
  if (GetU32(m + mdb::kNxtCNID) < kFirstHandedOutId) PutU32(m + mdb::kNxtCNID, kFirstHandedOutId);

  firstAllocBlock_ = GetU16(m + mdb::kAlBlSt);
  allocBlockSize_ = GetU32(m + mdb::kAlBlkSiz);
  blocksPerAllocBlock_ = static_cast<uint16_t>(allocBlockSize_ / kBlockSize);

  const auto bitmapBlocks = static_cast<uint16_t>(firstAllocBlock_ - GetU16(m + mdb::kVBMSt));
  bitmap_ = TransferBuffer(size_t{bitmapBlocks} * kBlockSize);
  catalogHeader_ = TransferBuffer(kBlockSize);
  extentsHeader_ = TransferBuffer(kBlockSize);
  if (!bitmap_ || !catalogHeader_ || !extentsHeader_) {
    Unmount();
    return kMountNoMemory;
  }
  const bool read =
      ReadBlocks(GetU16(m + mdb::kVBMSt), bitmapBlocks, bitmap_.data()) == kStatusOk &&
      ReadBlocks(MapTreeNode(btree::kCatalogTree, 0), 1, catalogHeader_.data()) == kStatusOk &&
      ReadBlocks(MapTreeNode(btree::kExtentsTree, 0), 1, extentsHeader_.data()) == kStatusOk;
  if (!read) {
    Unmount();
    return kMountReadFailed;
  }
  mounted_ = kTrue;
  return kMountOk;
}

// Writes the MDB, then the bitmap and both header nodes. A failed MDB write stops it; a
// failed write of the others does not stop the rest, but the flush is not reported done.
int16_t MountedVolume::FlushVolume() {
  if (!IsMounted()) return kFalse;
  uint8_t* m = mdb_.data();
  if (WriteBlocks(mdb::kBlock, 1, m) != kStatusOk) return kFalse;
  const auto bitmapBlocks = static_cast<uint16_t>(bitmap_.size() / kBlockSize);
  const bool bitmap =
      WriteBlocks(GetU16(m + mdb::kVBMSt), bitmapBlocks, bitmap_.data()) == kStatusOk;
  const bool catalog =
      WriteBlocks(MapTreeNode(btree::kCatalogTree, 0), 1, catalogHeader_.data()) == kStatusOk;
  const bool extents =
      WriteBlocks(MapTreeNode(btree::kExtentsTree, 0), 1, extentsHeader_.data()) == kStatusOk;
  return BoolResult(bitmap && catalog && extents);
}

Status MountedVolume::ReadAllocBlocks(uint16_t first, uint16_t count, uint8_t* buffer) {
  return TransferAllocBlocks(false, first, count, buffer);
}

Status MountedVolume::WriteAllocBlocks(uint16_t first, uint16_t count, uint8_t* buffer) {
  return TransferAllocBlocks(true, first, count, buffer);
}

// Allocation blocks past the volume's last are refused: they belong to whatever follows
// the volume on the disk.
Status MountedVolume::TransferAllocBlocks(bool write, uint16_t first, uint16_t count,
                                          uint8_t* buffer) {
  if (!IsMounted()) return kBiosBadCommand;
  if (uint32_t{first} + count > GetU16(mdb_.data() + mdb::kNmAlBlks)) return kBiosSectorNotFound;
  uint32_t block = uint32_t{first} * blocksPerAllocBlock_ + firstAllocBlock_;
  uint64_t left = uint64_t{count} * blocksPerAllocBlock_;
  while (left > 0) {
    const auto part = static_cast<uint16_t>(std::min<uint64_t>(left, kMaxBlocksPerTransfer));
    const Status status =
        write ? WriteBlocks(block, part, buffer) : ReadBlocks(block, part, buffer);
    if (status != kStatusOk) return status;
    block += part;
    buffer += size_t{part} * kBlockSize;
    left -= part;
  }
  return kStatusOk;
}

uint32_t MountedVolume::NewCatalogId() {
  if (!IsMounted()) return 0;
  uint8_t* field = mdb_.data() + mdb::kNxtCNID;
  const uint32_t id = GetU32(field);
  PutU32(field, id + 1);
  return id;
}

uint64_t MountedVolume::FreeBytes() const {
  if (!IsMounted()) return 0;
  return uint64_t{GetU16(mdb_.data() + mdb::kFreeBks)} * allocBlockSize_;
}

std::string MountedVolume::VolumeName() const {
  if (!IsMounted()) return {};
  const uint8_t* name = mdb_.data() + mdb::kVN;
  const size_t length = std::min<size_t>(name[0], mdb::kMaxNameLength);
  return {reinterpret_cast<const char*>(name + 1), length};
}

}  // namespace tessaport
