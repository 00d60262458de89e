// Mounting (the MDB, the Allocation bitmap and both B-trees, checked before use), the
// transactions every change goes through, flushing, whole allocation block transfers and
// the allocation operations.
#include "hfs/mounted_volume.h"

#include <algorithm>
#include <cstring>

#include "hfs/mac_date.h"

namespace tessaport {

namespace {

constexpr uint32_t kFirstHandedOutId = 17;  // IDs below are reserved for the system
constexpr uint32_t kBitsPerBlock = kBlockSize * 8;
constexpr uint32_t kMaxBlocksPerAllocBlock = 0xFFFF;
// Long runs move in transfers of at most this many 512-byte blocks (a multiple of every
// supported device sector size, so no transfer but the first and last is partial).
constexpr uint32_t kMaxBlocksPerTransfer = 32768;
// The MDB fields that describe the tree files: the alternate MDB follows them.
constexpr size_t kTreeFieldsStart = mdb::kXTFlSize;
constexpr size_t kTreeFieldsEnd = mdb::kCTExtRec + kExtentRecordSize;

}  // namespace

MountedVolume::MountedVolume(VolumeDevice& device) : device_(device) {}

MountedVolume::~MountedVolume() { UnmountVolume(); }

void MountedVolume::Release() {
  folderCursor_ = {};
  catalog_.reset();
  extents_.reset();
  catalogFile_.reset();
  extentsFile_.reset();
  bitmap_.Unload();
  alternateMdb_.Release();
  mdb_.Unload();
  cache_.reset();
  journal_ = nullptr;
  ownJournal_.reset();
  mounted_ = false;
  readOnly_ = false;
  transactionDepth_ = 0;
  missingBytes_ = 0;
  readiness_.reset();
  wroteSinceMount_ = false;
}

// Only a mount that wrote marks the volume cleanly unmounted again: a volume found not
// cleanly unmounted stays so until something changes it, so that the damage a crash may
// have left is not hidden from the next program that mounts it.
void MountedVolume::UnmountVolume() {
  if (mounted_ && !readOnly_ &&
      (cache_->HasChanges() || (wroteSinceMount_ && !mdb_.View().CleanlyUnmounted()))) {
    (void)FlushVolume();
  }
  if (cache_) (void)cache_->SettleJournal();
  Release();
}

void MountedVolume::ReleaseWithoutFlush() {
  if (cache_) cache_->Rollback();
  Release();
}

// True when the MDB's layout fields can describe a volume: a usable allocation block size,
// a bitmap area before allocation block 0 large enough for every block, and tree files
// whose MDB extents lie within the volume and hold at least their header node.
bool MountedVolume::MdbDescribesVolume(const MdbView& mdb) const {
  const uint32_t blockSize = mdb.AllocBlockSize();
  const uint32_t bitmapStart = mdb.BitmapStart();
  const uint32_t allocStart = mdb.FirstAllocBlock();
  const uint32_t allocBlocks = mdb.AllocBlocks();
  if (blockSize == 0 || blockSize % kBlockSize != 0) return false;
  if (blockSize / kBlockSize > kMaxBlocksPerAllocBlock) return false;
  if (allocStart <= bitmapStart) return false;
  if ((allocStart - bitmapStart) * kBitsPerBlock < allocBlocks) return false;
  for (const uint8_t* record : {mdb.CatalogFileExtents(), mdb.ExtentsFileExtents()}) {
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

MountResult MountedVolume::MountVolume(MountMode mode) {
  UnmountVolume();
  currentFolder_ = kRootFolderId;
  journal_ = journalOverride_;
  if (journal_ == nullptr) {
    ownJournal_ = device_.OpenJournal();
    if (!ownJournal_) ownJournal_ = std::make_unique<MemoryJournalStore>();
    journal_ = ownJournal_.get();
  }
  // Before anything of the volume is read. A mount that is read-only by choice may hold no
  // write lock: the journal is then another program's, and only read.
  replay_ = ReplayJournal(device_, *journal_, mode != MountMode::kReadOnly);
  if (replay_ == ReplayOutcome::kUnreadable) {
    Release();
    return MountResult::kReadFailed;
  }
  cache_ = std::make_unique<NodeCache>(device_, *journal_);
  if (mdb_.Load(*cache_) != kStatusOk) {
    Release();
    return MountResult::kReadFailed;
  }
  const MdbView mdb = mdb_.View();
  if (!mdb.HasSignature() || !MdbDescribesVolume(mdb)) {
    Release();
    return MountResult::kNotHfs;
  }
  if (IsMacFloppyKind(device_.Kind())) device_.ProbeFloppyDensity();
  firstAllocBlock_ = mdb.FirstAllocBlock();
  allocBlockSize_ = mdb.AllocBlockSize();
  blocksPerAllocBlock_ = static_cast<uint16_t>(allocBlockSize_ / kBlockSize);
  // Without a journal that can be written, no commit could be made atomic.
  readOnly_ = device_.ReadOnly() || mdb.Locked() || mode == MountMode::kReadOnly ||
              device_.HasOverlay() || !journal_->Writable();
  MeasureTruncation();
  if (missingBytes_ != 0) readOnly_ = true;

  if (bitmap_.Load(*cache_, mdb.BitmapStart(), mdb.AllocBlocks()) != kStatusOk) {
    Release();
    return MountResult::kReadFailed;
  }
  extentsFile_ = std::make_unique<TreeFile>(false, mdb_, bitmap_, *cache_);
  catalogFile_ = std::make_unique<TreeFile>(true, mdb_, bitmap_, *cache_);
  extents_ = std::make_unique<BTree>(false, *cache_, *extentsFile_);
  catalogFile_->SetOverflowTree(extents_.get());
  catalog_ = std::make_unique<BTree>(true, *cache_, *catalogFile_);
  MountResult result = extents_->Open();
  if (result == MountResult::kOk) result = catalog_->Open();
  // A catalog holds at least the root folder and its thread.
  if (result == MountResult::kOk && catalog_->Root() == 0) result = MountResult::kDamaged;
  if (result != MountResult::kOk) {
    Release();
    return result;
  }
  LocateAlternateMdb();
  mounted_ = true;
  return MountResult::kOk;
}

// The alternate MDB lies in the second-to-last block of the volume's partition; it is kept
// in step only when it is found there, a copy of this volume's MDB.
void MountedVolume::LocateAlternateMdb() {
  const uint32_t blocks = device_.PartitionBlocks();
  const MdbView mdb = mdb_.View();
  const uint64_t volumeEnd = firstAllocBlock_ + uint64_t{mdb.AllocBlocks()} * blocksPerAllocBlock_;
  if (blocks < mdb::kAlternateFromEnd || blocks - mdb::kAlternateFromEnd < volumeEnd) return;
  NodeCache::Ref alternate;
  if (cache_->Read(blocks - mdb::kAlternateFromEnd, WriteOrder::kMdb, alternate) != kStatusOk) {
    return;
  }
  const MdbView view(alternate.Bytes());
  if (view.HasSignature() && view.CreateDate() == mdb.CreateDate() &&
      view.AllocBlockSize() == mdb.AllocBlockSize() && view.AllocBlocks() == mdb.AllocBlocks()) {
    alternateMdb_ = std::move(alternate);
  }
}

// Macintosh systems rewrite the alternate MDB when the tree files' extents or sizes change,
// so that a disk repair can find the trees from it: it becomes a copy of the MDB, marked
// cleanly unmounted.
void MountedVolume::SyncAlternateMdb() {
  if (!alternateMdb_) return;
  const uint8_t* current = mdb_.View().Bytes();
  if (std::equal(current + kTreeFieldsStart, current + kTreeFieldsEnd,
                 alternateMdb_.Bytes() + kTreeFieldsStart)) {
    return;
  }
  uint8_t* alternate = alternateMdb_.Edit();
  std::memcpy(alternate, current, kBlockSize);
  MdbEditor(alternate).SetCleanlyUnmounted(true);
}

MountedVolume::Transaction::Transaction(MountedVolume& volume) : volume_(volume) {
  if (!volume_.cache_) {
    open_ = false;
    return;
  }
  if (volume_.transactionDepth_ == 0) static_cast<void>(volume_.PrepareForChanges());
  savepoint_ = volume_.cache_->MakeSavepoint();
  ++volume_.transactionDepth_;
}

MountedVolume::Transaction::~Transaction() {
  if (!open_) return;
  volume_.cache_->RollbackTo(savepoint_);
  --volume_.transactionDepth_;
}

TreeResult MountedVolume::Transaction::Commit() {
  if (!open_) return TreeResult::kRefused;
  open_ = false;
  if (--volume_.transactionDepth_ > 0) {
    volume_.cache_->Release(savepoint_);
    return TreeResult::kDone;
  }
  return volume_.CommitChanges();
}

TreeResult MountedVolume::CommitChanges() {
  if (!cache_->HasChanges()) return TreeResult::kDone;
  if (readOnly_) {
    cache_->Rollback();
    return TreeResult::kReadOnly;
  }
  MdbEditor mdb = mdb_.Edit();
  // The first change to reach the disk is the MDB saying the volume is in use.
  const bool markedClean = mdb.CleanlyUnmounted();
  mdb.SetCleanlyUnmounted(false);
  mdb.SetModifyDate(MacDateNow());
  mdb.SetWriteCount(mdb.WriteCount() + 1);
  SyncAlternateMdb();
  const std::optional<uint32_t> lead =
      markedClean ? std::optional<uint32_t>(mdb::kBlock) : std::nullopt;
  wroteSinceMount_ = true;
  if (cache_->Commit(lead) != kStatusOk) return TreeResult::kWriteFailed;
  bitmap_.ReleaseHeld();
  return TreeResult::kDone;
}

Flag MountedVolume::FlushVolume() {
  if (!mounted_ || transactionDepth_ > 0) return Flag::kFalse;
  if (readOnly_) return ToFlag(!cache_->HasChanges());
  if (CommitChanges() != TreeResult::kDone) return Flag::kFalse;
  if (!mdb_.View().CleanlyUnmounted()) {
    mdb_.Edit().SetCleanlyUnmounted(true);
    if (cache_->Commit() != kStatusOk) return Flag::kFalse;
  }
  // The journal stays until the unmount: the next commit's flush comes before it is
  // replaced, and removing it here would cost a sync per group of a long copy.
  return Flag::kTrue;
}

Status MountedVolume::ReadAllocBlocks(uint16_t first, uint16_t count, uint8_t* buffer) {
  return TransferAllocBlocks(false, first, count, buffer);
}

Status MountedVolume::WriteAllocBlocks(uint16_t first, uint16_t count, uint8_t* buffer) {
  if (readOnly_) return kBiosWriteProtected;
  return TransferAllocBlocks(true, first, count, buffer);
}

// Allocation blocks past the volume's last are refused: they belong to whatever follows
// the volume on the disk.
Status MountedVolume::TransferAllocBlocks(bool write, uint16_t first, uint16_t count,
                                          uint8_t* buffer) {
  if (!mounted_) return kBiosBadCommand;
  if (uint32_t{first} + count > mdb_.View().AllocBlocks()) return kBiosSectorNotFound;
  uint32_t block = uint32_t{first} * blocksPerAllocBlock_ + firstAllocBlock_;
  uint64_t left = uint64_t{count} * blocksPerAllocBlock_;
  while (left > 0) {
    const auto part = static_cast<uint16_t>(std::min<uint64_t>(left, kMaxBlocksPerTransfer));
    const Status status =
        write ? device_.WriteBlocks(block, part, buffer) : device_.ReadBlocks(block, part, buffer);
    if (status != kStatusOk) return status;
    block += part;
    buffer += size_t{part} * kBlockSize;
    left -= part;
  }
  return kStatusOk;
}

// IDs below 17 are never handed out, whatever the MDB says.
uint32_t MountedVolume::NewCatalogId() {
  if (!mounted_ || readOnly_) return 0;
  MdbEditor mdb = mdb_.Edit();
  const uint32_t id = std::max(mdb.NextCatalogId(), kFirstHandedOutId);
  mdb.SetNextCatalogId(id + 1);
  return id;
}

uint64_t MountedVolume::FreeBytes() const {
  if (!mounted_) return 0;
  return uint64_t{mdb_.View().FreeBlocks()} * allocBlockSize_;
}

std::string MountedVolume::VolumeName() const {
  return mounted_ ? mdb_.View().VolumeName() : std::string();
}

VolumeInfo MountedVolume::Info() const {
  VolumeInfo info;
  info.fileSystem = FileSystemKind::kHfs;
  if (!mounted_) return info;
  const MdbView mdb = mdb_.View();
  info.name = mdb.VolumeName();
  info.allocBlockSize = mdb.AllocBlockSize();
  info.allocBlocks = mdb.AllocBlocks();
  info.freeBytes = FreeBytes();
  info.files = mdb.FileCount();
  info.folders = mdb.FolderCount();
  info.created = mdb.CreateDate();
  info.modified = mdb.ModifyDate();
  info.readOnly = readOnly_;
  return info;
}

uint16_t MountedVolume::FindFreeRun(uint16_t wanted, uint16_t& start) const {
  start = 0;
  return mounted_ ? bitmap_.FindFreeRun(wanted, start) : 0;
}

Flag MountedVolume::MarkBlocksUsed(uint16_t start, uint16_t count) {
  if (!mounted_ || readOnly_) return Flag::kFalse;
  return bitmap_.MarkBlocksUsed(start, count);
}

Flag MountedVolume::MarkBlocksFree(uint16_t start, uint16_t count) {
  if (!mounted_ || readOnly_) return Flag::kFalse;
  return bitmap_.MarkBlocksFree(start, count);
}

BTree* MountedVolume::Tree(int tree) {
  if (!mounted_) return nullptr;
  if (tree == btree::kCatalogTree) return catalog_.get();
  if (tree == btree::kExtentsTree) return extents_.get();
  return nullptr;
}

uint32_t MountedVolume::AllocTreeNode(int tree) {
  BTree* target = Tree(tree);
  if (target == nullptr || readOnly_) return kNoBlock;
  return target->AllocNode();
}

void MountedVolume::FreeTreeNode(int tree, uint32_t node) {
  BTree* target = Tree(tree);
  if (target != nullptr && !readOnly_) target->FreeNode(node);
}

}  // namespace tessaport
