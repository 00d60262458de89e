// Opening Macintosh files and reading their forks. The data and resource operations are
// one implementation applied to the fields of one fork (ForkLayout). Partial allocation
// blocks pass through the fork's one-block buffer; runs of whole blocks move straight
// between the volume and the caller's buffer.
#include <algorithm>
#include <cstring>
#include <optional>

#include "disk/big_endian.h"
#include "hfs/fork_layout.h"
#include "hfs/mounted_volume.h"

namespace tessaport {

namespace {

// File allocation block numbers are 16-bit: a position beyond them has no block.
std::optional<uint16_t> FileBlockNumber(uint32_t block) {
  if (block > UINT16_MAX) return std::nullopt;
  return static_cast<uint16_t>(block);
}

void ReleaseFile(MacFile& file) {
  file.data = ForkState{};
  file.resource = ForkState{};
  file.recordPlace = {};
  file.tag = 0;
}

}  // namespace

// Opens a file; with kOpenCreate a missing one is created (one transaction: its record and
// the parent's valence), with kOpenTruncate an existing one loses both forks' blocks at
// once (committed with its emptied record, so that no freed block stays referenced).
FileResult MountedVolume::OpenMacFile(std::string_view path, uint8_t flags, MacFile& file) {
  if (!IsMounted()) {
    ReleaseFile(file);
    return FileResult::kFailed;
  }
  return OpenMacFile(SplitMacPath(path), flags, file);
}

FileResult MountedVolume::OpenMacFile(const MacPathParts& parts, uint8_t flags, MacFile& file) {
  ReleaseFile(file);
  if (!IsMounted()) return FileResult::kFailed;
  const bool changes = (flags & (kOpenWrite | kOpenTruncate | kOpenCreate)) != 0;
  if (changes && PrepareForChanges() != WriteReadiness::kReady) {
    return FileResultOf(PrepareForChanges());
  }
  if (parts.parentId < kRootFolderId) return FileResult::kNotFound;
  // A path that ends with a colon names a folder, never a file.
  if (parts.name.empty()) {
    return (flags & kOpenCreate) != 0 ? FileResult::kFailed : FileResult::kNotFound;
  }
  KeyBuffer key{};
  RecordBuffer record{};
  TreeCursor cursor;
  const SearchResult found = SearchRecord(
      btree::kCatalogTree, SearchKey::Catalog(parts.parentId, parts.name), cursor, key, record);
  if (found == SearchResult::kDamaged) return FileResult::kDamaged;
  const bool existed = found == SearchResult::kFound;
  if (existed) {
    if (record[catalog::kRecordType] != catalog::kFileRecord) return FileResult::kNotAFile;
    if ((flags & (kOpenCreate | kOpenTruncate)) == kOpenCreate) return FileResult::kExists;
    if (changes && (flags & kOpenIgnoreLock) == 0 &&
        (record[catalog::kFileFlags] & catalog::kFileLockedFlag) != 0) {
      return FileResult::kLocked;
    }
  } else {
    if ((flags & kOpenCreate) == 0) return FileResult::kNotFound;
    const FileResult created = CreateFileRecord(parts, key, record, cursor);
    if (created != FileResult::kOk) return created;
  }

  file.parentId = parts.parentId;
  file.name = parts.name;
  file.key = key;
  file.recordPlace = cursor;
  std::memcpy(file.record.data(), record.data() + kRecordImageOffset, kRecordImageSize);
  file.access = static_cast<int16_t>(flags & (kOpenRead | kOpenWrite));
  // The catalog record's extents cover each fork from file block 0 (the record's old
  // first-block field is not a file block and is not used); overflow records follow.
  const uint32_t fileId = GetU32(record.data() + catalog::kFileId);
  for (const ForkLayout* layout : {&kDataForkLayout, &kResourceForkLayout}) {
    ForkState& fork = layout->State(file);
    fork.extents = FileExtents(layout->forkType, fileId);
    if (fork.extents.Load(record.data() + layout->extentRecord, extents_.get()) !=
        TreeResult::kDone) {
      ReleaseFile(file);
      return FileResult::kDamaged;
    }
  }
  file.tag = kMacFileTag;
  // A file made just now has nothing to cut.
  if ((flags & kOpenTruncate) != 0 && existed) {
    const FileResult truncated = TruncateFile(file);
    if (truncated != FileResult::kOk) {
      ReleaseFile(file);
      return truncated;
    }
  }
  return FileResult::kOk;
}

Result<uint32_t> MountedVolume::ReadDataFork(MacFile& file, uint8_t* buffer, uint32_t count) {
  return ReadFork(file, kDataForkLayout, buffer, count);
}

Result<uint32_t> MountedVolume::ReadResourceFork(MacFile& file, uint8_t* buffer, uint32_t count) {
  return ReadFork(file, kResourceForkLayout, buffer, count);
}

Result<uint32_t> MountedVolume::SeekDataFork(MacFile& file, int64_t offset, int origin) {
  return SeekFork(file, kDataForkLayout, offset, origin);
}

Result<uint32_t> MountedVolume::SeekResourceFork(MacFile& file, int64_t offset, int origin) {
  return SeekFork(file, kResourceForkLayout, offset, origin);
}

Result<uint32_t> MountedVolume::WriteDataFork(MacFile& file, const uint8_t* buffer, uint32_t count) {
  return WriteFork(file, kDataForkLayout, buffer, count);
}

Result<uint32_t> MountedVolume::WriteResourceFork(MacFile& file, const uint8_t* buffer, uint32_t count) {
  return WriteFork(file, kResourceForkLayout, buffer, count);
}

FileResult MountedVolume::CloseMacFile(MacFile& file) {
  if (!IsOpenMacFile(file)) return FileResult::kFailed;
  // A file opened for reading only gives back its memory; nothing reaches the volume.
  const FileResult result =
      (file.access & kOpenWrite) != 0 ? FinishWrites(file) : FileResult::kOk;
  ReleaseFile(file);
  return result;
}

// Writes a dirty buffer back to its block; true when there was nothing to write or the
// write succeeded.
bool MountedVolume::FlushForkBuffer(ForkState& fork) {
  if (fork.bufferState != kBufferDirty) return true;
  uint32_t volumeBlock = 0;
  uint32_t run = 0;
  if (!fork.extents.MapBlock(fork.bufferBlock, volumeBlock, run) ||
      WriteAllocBlocks(static_cast<uint16_t>(volumeBlock), 1, fork.buffer.data()) != kStatusOk) {
    return false;
  }
  fork.bufferState = kBufferClean;
  return true;
}

// Brings file block `fileBlock` into the fork's buffer.
bool MountedVolume::FillForkBuffer(ForkState& fork, uint16_t fileBlock) {
  if (fork.bufferState != kBufferEmpty && fork.bufferBlock == fileBlock) return true;
  if (!FlushForkBuffer(fork)) return false;
  uint32_t volumeBlock = 0;
  uint32_t run = 0;
  fork.bufferState = kBufferEmpty;
  if (fork.buffer.empty()) fork.buffer.resize(allocBlockSize_);  // made at its first use
  if (!fork.extents.MapBlock(fileBlock, volumeBlock, run) ||
      ReadAllocBlocks(static_cast<uint16_t>(volumeBlock), 1, fork.buffer.data()) != kStatusOk) {
    return false;
  }
  fork.bufferState = kBufferClean;
  fork.bufferBlock = fileBlock;
  return true;
}

// Reads up to `count` bytes from the position, never past the logical length. A block
// inside the length that no extent maps, or that cannot be read, ends the read with -1
// and leaves the position where it was.
Result<uint32_t> MountedVolume::ReadFork(MacFile& file, const ForkLayout& layout, uint8_t* buffer,
                                uint32_t count) {
  constexpr FileResult kFailed = FileResult::kFailed;
  if (!IsOpenMacFile(file)) return kFailed;
  ForkState& fork = layout.State(file);
  const uint32_t length = GetU32(layout.ImageField(file, layout.logicalLength));
  if (fork.position >= length) return 0;
  count = std::min(count, length - fork.position);
  if ((file.access & kOpenRead) == 0) return FileResult::kWrongDirection;

  const uint32_t blockSize = allocBlockSize_;
  uint32_t block = fork.position / blockSize;
  const uint32_t offset = fork.position % blockSize;
  uint32_t done = 0;

  if (offset != 0) {
    const uint32_t part = std::min(blockSize - offset, count);
    const auto b = FileBlockNumber(block);
    if (!b || !FillForkBuffer(fork, *b)) return kFailed;
    std::memcpy(buffer, fork.buffer.data() + offset, part);
    done = part;
    ++block;
  }
  uint32_t whole = (count - done) / blockSize;
  while (whole > 0) {
    uint32_t volumeBlock = 0;
    uint32_t run = 0;
    const auto b = FileBlockNumber(block);
    if (!b || !fork.extents.MapBlock(*b, volumeBlock, run) || volumeBlock > UINT16_MAX) {
      return kFailed;
    }
    run = std::min({run, whole, uint32_t{UINT16_MAX}});
    // A buffered block about to be read from the volume goes back first if it changed.
    if (fork.bufferState == kBufferDirty && fork.bufferBlock >= block &&
        fork.bufferBlock < block + run && !FlushForkBuffer(fork)) {
      return kFailed;
    }
    if (ReadAllocBlocks(static_cast<uint16_t>(volumeBlock), static_cast<uint16_t>(run),
                        buffer + done) != kStatusOk) {
      return kFailed;
    }
    done += run * blockSize;
    block += run;
    whole -= run;
  }
  if (done < count) {
    const auto b = FileBlockNumber(block);
    if (!b || !FillForkBuffer(fork, *b)) return kFailed;
    std::memcpy(buffer + done, fork.buffer.data(), count - done);
  }
  fork.position += count;
  return count;
}

Result<uint32_t> MountedVolume::SeekFork(MacFile& file, const ForkLayout& layout, int64_t offset,
                                int origin) {
  constexpr FileResult kFailed = FileResult::kFailed;
  if (!IsOpenMacFile(file)) return kFailed;
  ForkState& fork = layout.State(file);
  int64_t position = fork.position;
  switch (origin) {
    case 0:
      position = offset;
      break;
    case 1:
      position += offset;
      break;
    case 2:  // the offset counts back from the end
      position = int64_t{GetU32(layout.ImageField(file, layout.logicalLength))} - offset;
      break;
    default:
      return fork.position;
  }
  if (position < 0 || position > UINT32_MAX) return kFailed;
  fork.position = static_cast<uint32_t>(position);
  return fork.position;
}

}  // namespace tessaport
