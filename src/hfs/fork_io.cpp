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

bool IsOpen(const MacFile& file) {
  return file.tag == kMacFileTag && file.data.buffer && file.resource.buffer;
}

// File allocation block numbers are 16-bit: a position beyond them has no block.
std::optional<uint16_t> FileBlockNumber(uint32_t block) {
  if (block > UINT16_MAX) return std::nullopt;
  return static_cast<uint16_t>(block);
}

void Release(MacFile& file) {
  file.data = ForkState{};
  file.resource = ForkState{};
  file.tag = 0;
}

}  // namespace

// Opens an existing file for reading. Opening for writing, creating and truncating come
// with the write side of the engine; until then such flags are refused.
int16_t MountedVolume::OpenMacFile(std::string_view path, uint8_t flags, MacFile& file) {
  Release(file);
  if (!IsMounted() || (flags & (kOpenWrite | kOpenTruncate | kOpenCreate)) != 0) {
    return kFileFailed;
  }
  // One allocation block per fork; a transfer buffer holds at most 65535 bytes, so volumes
  // with allocation blocks of 64 KiB or more cannot have fork buffers.
  file.data.buffer = TransferBuffer(allocBlockSize_);
  file.resource.buffer = TransferBuffer(allocBlockSize_);
  if (!file.data.buffer || !file.resource.buffer) {
    Release(file);
    return kNoMemory;
  }
  file.tag = kMacFileTag;

  const MacPathParts parts = SplitMacPath(path);
  KeyBuffer key{};
  RecordBuffer record{};
  int16_t result = kFileOk;
  if (parts.parentId < kRootFolderId ||
      SearchRecord(btree::kCatalogTree, SearchKey::Catalog(parts.parentId, parts.name), key,
                   record) != kSearchFound) {
    result = kFileNotFound;
  } else if (record[catalog::kRecordType] != catalog::kFileRecord) {
    result = kNotAFile;
  }
  if (result != kFileOk) {
    Release(file);
    return result;
  }
  file.parentId = parts.parentId;
  file.name = parts.name;
  file.key = key;
  std::memcpy(file.record.data(), record.data() + kRecordImageOffset, kRecordImageSize);
  file.access = static_cast<int16_t>(flags & (kOpenRead | kOpenWrite));
  BuildForkMap(file, kDataForkLayout);
  BuildForkMap(file, kResourceForkLayout);
  return kFileOk;
}

int64_t MountedVolume::ReadDataFork(MacFile& file, uint8_t* buffer, uint32_t count) {
  return ReadFork(file, kDataForkLayout, buffer, count);
}

int64_t MountedVolume::ReadResourceFork(MacFile& file, uint8_t* buffer, uint32_t count) {
  return ReadFork(file, kResourceForkLayout, buffer, count);
}

int64_t MountedVolume::SeekDataFork(MacFile& file, int64_t offset, int origin) {
  return SeekFork(file, kDataForkLayout, offset, origin);
}

int64_t MountedVolume::SeekResourceFork(MacFile& file, int64_t offset, int origin) {
  return SeekFork(file, kResourceForkLayout, offset, origin);
}

int16_t MountedVolume::CloseMacFile(MacFile& file) {
  if (!IsOpen(file)) return kFileFailed;
  // A file opened for reading only gives back its memory; nothing reaches the volume.
  Release(file);
  return kFileOk;
}

// Writes a dirty buffer back to its block; true when there was nothing to write or the
// write succeeded.
bool MountedVolume::FlushForkBuffer(ForkState& fork) {
  if (fork.bufferState != kBufferDirty) return true;
  uint16_t volumeBlock = 0;
  uint16_t run = 0;
  MapForkBlock(fork.map, fork.bufferBlock, volumeBlock, run);
  if (run == 0 || WriteAllocBlocks(volumeBlock, 1, fork.buffer.data()) != kStatusOk) return false;
  fork.bufferState = kBufferClean;
  return true;
}

// Brings file block `fileBlock` into the fork's buffer.
bool MountedVolume::FillForkBuffer(ForkState& fork, uint16_t fileBlock) {
  if (fork.bufferState != kBufferEmpty && fork.bufferBlock == fileBlock) return true;
  if (!FlushForkBuffer(fork)) return false;
  uint16_t volumeBlock = 0;
  uint16_t run = 0;
  MapForkBlock(fork.map, fileBlock, volumeBlock, run);
  fork.bufferState = kBufferEmpty;
  if (run == 0 || ReadAllocBlocks(volumeBlock, 1, fork.buffer.data()) != kStatusOk) return false;
  fork.bufferState = kBufferClean;
  fork.bufferBlock = fileBlock;
  return true;
}

// Reads up to `count` bytes from the position, never past the logical length. A block
// inside the length that no extent maps, or that cannot be read, ends the read with -1
// and leaves the position where it was.
int64_t MountedVolume::ReadFork(MacFile& file, const ForkLayout& layout, uint8_t* buffer,
                                uint32_t count) {
  if (!IsOpen(file)) return kFileFailed;
  ForkState& fork = layout.State(file);
  const uint32_t length = GetU32(layout.ImageField(file, layout.logicalLength));
  if (fork.position >= length) return 0;
  count = std::min(count, length - fork.position);
  if ((file.access & kOpenRead) == 0) return kWrongDirection;

  const uint32_t blockSize = allocBlockSize_;
  uint32_t block = fork.position / blockSize;
  const uint32_t offset = fork.position % blockSize;
  uint32_t done = 0;

  if (offset != 0) {
    const uint32_t part = std::min(blockSize - offset, count);
    const auto b = FileBlockNumber(block);
    if (!b || !FillForkBuffer(fork, *b)) return kFileFailed;
    std::memcpy(buffer, fork.buffer.data() + offset, part);
    done = part;
    ++block;
  }
  uint32_t whole = (count - done) / blockSize;
  while (whole > 0) {
    uint16_t volumeBlock = 0;
    uint16_t run = 0;
    const auto b = FileBlockNumber(block);
    if (b) MapForkBlock(fork.map, *b, volumeBlock, run);
    if (run == 0) return kFileFailed;
    run = static_cast<uint16_t>(std::min<uint32_t>(run, whole));
    // A buffered block about to be read from the volume goes back first if it changed.
    if (fork.bufferState == kBufferDirty && fork.bufferBlock >= block &&
        fork.bufferBlock < block + run && !FlushForkBuffer(fork)) {
      return kFileFailed;
    }
    if (ReadAllocBlocks(volumeBlock, run, buffer + done) != kStatusOk) return kFileFailed;
    done += run * blockSize;
    block += run;
    whole -= run;
  }
  if (done < count) {
    const auto b = FileBlockNumber(block);
    if (!b || !FillForkBuffer(fork, *b)) return kFileFailed;
    std::memcpy(buffer + done, fork.buffer.data(), count - done);
  }
  fork.position += count;
  return count;
}

int64_t MountedVolume::SeekFork(MacFile& file, const ForkLayout& layout, int64_t offset,
                                int origin) {
  if (!IsOpen(file)) return kFileFailed;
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
  if (position < 0 || position > UINT32_MAX) return kFileFailed;
  fork.position = static_cast<uint32_t>(position);
  return position;
}

}  // namespace tessaport
