// Writing forks: creating and truncating files, growing forks, and closing files that
// were written. The data and resource operations are one implementation applied to the
// fields of one fork (ForkLayout).
//
// The catalog and the bitmap never describe what is not on the disk: a fork grows in a
// transaction of its own that takes the blocks and rewrites the file's record with its new
// extents and physical length (the logical length stays at what was written), and only
// then are the bytes written into the new blocks. Close writes the buffers back, gives back
// blocks taken ahead that the fork did not use, and stores the record with its lengths.
#include <algorithm>
#include <cstring>

#include "disk/big_endian.h"
#include "hfs/fork_layout.h"
#include "hfs/mac_date.h"
#include "hfs/mounted_volume.h"

namespace tessaport {

namespace {

// A fork that has blocks and grows by fewer than this takes this many when one free run
// holds them: a fork written in small pieces keeps few extents. Close gives back the rest.
// A fork's first growth takes what it needs: a file written in one piece takes no more.
constexpr uint32_t kGrowAheadBytes = 256 * 1024;
// File allocation block numbers are 16-bit (an overflow record's key holds one).
constexpr uint64_t kMaxForkBlocks = 0xFFFF;

uint64_t BlocksFor(uint64_t bytes, uint32_t blockSize) {
  return (bytes + blockSize - 1) / blockSize;
}

// The clump size of a new file: three allocation blocks, within its 16-bit field.
uint16_t NewFileClump(uint32_t blockSize) {
  uint32_t clump = 3 * blockSize;
  while (clump > 0xFFFF && clump >= blockSize) clump -= blockSize;
  return static_cast<uint16_t>(clump > 0xFFFF ? 0 : clump);
}

}  // namespace

FileResult MountedVolume::CreateFileRecord(const MacPathParts& parts, KeyBuffer& keyOut,
                                           RecordBuffer& recordOut, TreeCursor& placed) {
  Transaction transaction(*this);
  const uint32_t id = NewCatalogId();
  if (id == 0) return FileResult::kFailed;
  std::vector<uint8_t> record = FileRecord(id, MacDateNow());
  PutU16(record.data() + catalog::kFileClumpSize, NewFileClump(allocBlockSize_));
  const std::vector<uint8_t> key = CatalogLeafKey(parts.parentId, parts.name);
  const TreeResult inserted = InsertRecord(btree::kCatalogTree, key, record, &placed);
  if (inserted != TreeResult::kDone) {
    return inserted == TreeResult::kReadOnly ? FileResult::kReadOnly : FileResult::kInsertFailed;
  }
  if (AdjustValence(parts.parentId, 1) != Flag::kTrue) return FileResult::kInsertFailed;
  const FileResult committed = FileResultOf(transaction.Commit());
  if (committed != FileResult::kOk) return committed;
  // The key and record as the tree now holds them (a key's pad byte is zero).
  keyOut.fill(0);
  recordOut.fill(0);
  std::copy(key.begin(), key.end(), keyOut.begin());
  std::copy(record.begin(), record.end(), recordOut.begin());
  return FileResult::kOk;
}

// Writes the image, with both forks' first extent records and physical lengths, over the
// file's catalog record. Part of the caller's transaction.
FileResult MountedVolume::StoreFileRecord(MacFile& file) {
  for (const ForkLayout* layout : {&kDataForkLayout, &kResourceForkLayout}) {
    const ForkState& fork = layout->State(file);
    fork.extents.StoreFirstRecord(layout->ImageField(file, layout->extentRecord));
    PutU32(layout->ImageField(file, layout->physicalLength),
           fork.extents.AllocatedBlocks() * allocBlockSize_);
  }
  KeyBuffer key{};
  RecordBuffer record{};
  TreeCursor& cursor = file.recordPlace;
  BTree* catalog = Tree(btree::kCatalogTree);
  SearchResult found = SearchResult::kFound;
  if (catalog == nullptr || catalog->Current(cursor, key, record) != WalkResult::kRecord) {
    found = SearchRecord(btree::kCatalogTree, SearchKey::Catalog(file.parentId, file.name), cursor,
                         key, record);
  }
  if (found == SearchResult::kDamaged) return FileResult::kDamaged;
  if (found != SearchResult::kFound || record[catalog::kRecordType] != catalog::kFileRecord ||
      GetU32(record.data() + catalog::kFileId) != FileId(file)) {
    return FileResult::kFailed;  // the file is gone, or another took its name
  }
  std::memcpy(record.data() + kRecordImageOffset, file.record.data(), kRecordImageSize);
  return FileResultOf(ReplaceRecord(btree::kCatalogTree, cursor,
                                    std::span(record.data(), catalog::kFileRecordSize)));
}

// Both forks lose every block, overflow records included, and the emptied record is
// committed with them.
FileResult MountedVolume::TruncateFile(MacFile& file) {
  Transaction transaction(*this);
  for (const ForkLayout* layout : {&kDataForkLayout, &kResourceForkLayout}) {
    ForkState& fork = layout->State(file);
    const TreeResult truncated = fork.extents.Truncate(0, bitmap_, extents_.get());
    if (truncated != TreeResult::kDone) return FileResultOf(truncated);
    PutU32(layout->ImageField(file, layout->logicalLength), 0);
  }
  const FileResult stored = StoreFileRecord(file);
  if (stored != FileResult::kOk) return stored;
  return FileResultOf(transaction.Commit());
}

// Adds at least `blocks` allocation blocks to the fork and commits them with the record.
// On failure the fork, its record and the bitmap are as they were.
FileResult MountedVolume::GrowFork(MacFile& file, const ForkLayout& layout, uint32_t blocks) {
  // What the buffers hold reaches the disk before a record that covers it is committed.
  if (!FlushForkBuffer(file.data) || !FlushForkBuffer(file.resource)) {
    return FileResult::kWriteFailed;
  }
  ForkState& fork = layout.State(file);
  uint32_t wanted = blocks;
  const uint32_t ahead = std::max<uint32_t>(kGrowAheadBytes / allocBlockSize_, 1);
  if (blocks < ahead && fork.extents.AllocatedBlocks() > 0) {
    uint16_t start = 0;
    const uint16_t run = bitmap_.FindFreeRun(static_cast<uint16_t>(ahead), start);
    if (run >= blocks) {
      wanted = std::min<uint32_t>(run, kMaxForkBlocks - fork.extents.AllocatedBlocks());
    }
  }
  const FileExtents before = fork.extents;
  const std::array<uint8_t, kRecordImageSize> imageBefore = file.record;
  Transaction transaction(*this);
  uint32_t added = 0;
  FileResult result =
      FileResultOf(fork.extents.Extend(wanted, blocks, bitmap_, extents_.get(), added));
  if (result == FileResult::kOk) result = StoreFileRecord(file);
  if (result == FileResult::kOk) result = FileResultOf(transaction.Commit());
  if (result != FileResult::kOk) {
    fork.extents = before;
    file.record = imageBefore;
    return result;
  }
  fork.grown = true;
  return FileResult::kOk;
}

// Writes `count` bytes at the position: the fork grows first when they reach past its
// blocks. A write either completes (the count) or answers a failure and leaves the
// position and the logical length as they were: -7 without write access, -8 when the
// volume (or the fork's block numbers) cannot hold it, -12 when a block write fails.
Result<uint32_t> MountedVolume::WriteFork(MacFile& file, const ForkLayout& layout, const uint8_t* buffer,
                                 uint32_t count) {
  if (!IsOpenMacFile(file)) return FileResult::kFailed;
  if (count == 0) return 0;
  if ((file.access & kOpenWrite) == 0) return FileResult::kWrongDirection;
  if (readOnly_) return FileResult::kReadOnly;
  ForkState& fork = layout.State(file);
  const uint32_t blockSize = allocBlockSize_;
  const uint64_t end = uint64_t{fork.position} + count;
  const uint64_t neededBlocks = BlocksFor(end, blockSize);
  if (end > UINT32_MAX || neededBlocks > kMaxForkBlocks) return FileResult::kVolumeFull;
  const uint32_t allocated = fork.extents.AllocatedBlocks();
  if (neededBlocks > allocated) {
    const FileResult grown =
        GrowFork(file, layout, static_cast<uint32_t>(neededBlocks - allocated));
    if (grown != FileResult::kOk) return grown;
  }

  const uint32_t length = GetU32(layout.ImageField(file, layout.logicalLength));
  // A block that starts at or past the logical length holds nothing of the fork yet: it is
  // started from zeros instead of being read.
  auto bufferBlock = [&](uint32_t fileBlock) {
    if (fork.bufferState != kBufferEmpty && fork.bufferBlock == fileBlock) return true;
    if (uint64_t{fileBlock} * blockSize < length) {
      return FillForkBuffer(fork, static_cast<uint16_t>(fileBlock));
    }
    if (!FlushForkBuffer(fork)) return false;
    if (fork.buffer.empty()) fork.buffer.resize(allocBlockSize_);
    std::fill(fork.buffer.begin(), fork.buffer.end(), 0);
    fork.bufferState = kBufferClean;
    fork.bufferBlock = static_cast<uint16_t>(fileBlock);
    return true;
  };
  uint32_t block = fork.position / blockSize;
  const uint32_t offset = fork.position % blockSize;
  uint32_t done = 0;
  if (offset != 0) {
    const uint32_t part = std::min(blockSize - offset, count);
    if (!bufferBlock(block)) return FileResult::kWriteFailed;
    std::memcpy(fork.buffer.data() + offset, buffer, part);
    fork.bufferState = kBufferDirty;
    done = part;
    ++block;
  }
  uint32_t whole = (count - done) / blockSize;
  while (whole > 0) {
    uint32_t volumeBlock = 0;
    uint32_t run = 0;
    if (!fork.extents.MapBlock(block, volumeBlock, run) || volumeBlock > UINT16_MAX) {
      return FileResult::kVolumeFull;
    }
    run = std::min({run, whole, uint32_t{UINT16_MAX}});
    // The run replaces a buffered block it covers.
    if (fork.bufferState != kBufferEmpty && fork.bufferBlock >= block &&
        fork.bufferBlock < block + run) {
      fork.bufferState = kBufferEmpty;
    }
    // The device only reads from the buffer it is given to write.
    if (WriteAllocBlocks(static_cast<uint16_t>(volumeBlock), static_cast<uint16_t>(run),
                         const_cast<uint8_t*>(buffer + done)) != kStatusOk) {
      return FileResult::kWriteFailed;
    }
    done += run * blockSize;
    block += run;
    whole -= run;
  }
  if (done < count) {
    if (!bufferBlock(block)) return FileResult::kWriteFailed;
    std::memcpy(fork.buffer.data(), buffer + done, count - done);
    fork.bufferState = kBufferDirty;
  }
  fork.position = static_cast<uint32_t>(end);
  if (end > length) PutU32(layout.ImageField(file, layout.logicalLength), fork.position);
  return count;
}

// The close of a file opened for writing. A buffer that cannot be written back pulls its
// fork's logical length back to the bytes before it (and the close answers -12); blocks a
// grown fork took ahead go back to the bitmap; the record follows in the same commit.
FileResult MountedVolume::FinishWrites(MacFile& file) {
  if (readOnly_) return FileResult::kReadOnly;
  FileResult result = FileResult::kOk;
  for (const ForkLayout* layout : {&kDataForkLayout, &kResourceForkLayout}) {
    ForkState& fork = layout->State(file);
    if (FlushForkBuffer(fork)) continue;
    uint8_t* length = layout->ImageField(file, layout->logicalLength);
    PutU32(length, std::min(GetU32(length), uint32_t{fork.bufferBlock} * allocBlockSize_));
    result = FileResult::kWriteFailed;
  }
  // Blocks past the logical length lie past every length the file had since the last
  // commit, so no rollback gives their bytes back: they are free for the next file at once.
  // A failed buffer pulled a length back, and then they wait for the commit.
  const FreedBlocks trimmedBlocks =
      result == FileResult::kOk ? FreedBlocks::kUnused : FreedBlocks::kHeld;
  {
    Transaction transaction(*this);
    for (const ForkLayout* layout : {&kDataForkLayout, &kResourceForkLayout}) {
      ForkState& fork = layout->State(file);
      if (!fork.grown) continue;
      const uint64_t keep =
          BlocksFor(GetU32(layout->ImageField(file, layout->logicalLength)), allocBlockSize_);
      const TreeResult trimmed = fork.extents.Truncate(static_cast<uint32_t>(keep), bitmap_,
                                                       extents_.get(), trimmedBlocks);
      if (trimmed != TreeResult::kDone) return FileResultOf(trimmed);
    }
    const FileResult stored = StoreFileRecord(file);
    if (stored != FileResult::kOk) return stored;
    const FileResult committed = FileResultOf(transaction.Commit());
    if (committed != FileResult::kOk) return committed;
  }
  (void)FlushVolume();
  return result;
}

FileResult MountedVolume::FreeOverflowExtents(uint32_t fileId) {
  if (!IsMounted()) return FileResult::kFailed;
  if (readOnly_) return FileResult::kReadOnly;
  Transaction transaction(*this);
  const uint8_t noExtents[kExtentRecordSize] = {};
  for (const uint8_t forkType : {extents::kDataFork, extents::kResourceFork}) {
    FileExtents fork(forkType, fileId);
    TreeResult result = fork.Load(noExtents, extents_.get());
    if (result == TreeResult::kDone) result = fork.Truncate(0, bitmap_, extents_.get());
    if (result != TreeResult::kDone) return FileResultOf(result);
  }
  return FileResultOf(transaction.Commit());
}

}  // namespace tessaport
