/*
 * Reads an MFS volume without changing it. Mount reads the Master Directory Block, checks its
 * fields, unpacks the allocation map into map_ and reads the flat directory into files_, sorted by
 * name. ReadFolder, GetCatalogEntry and OpenFile search that list. OpenFile hands back an
 * MfsFileReader whose two MfsForkReaders resolve their chains through Chain and fetch data with
 * ReadAllocBlock. Mount must succeed before any other call, and each reader holds a reference to
 * the volume, so the volume must outlive it.
 */
#include "mfs/mfs_volume.h"

#include <algorithm>
#include <cstring>

#include "disk/big_endian.h"
#include "hfs/mac_name_order.h"
#include "mfs/mfs_layout.h"

namespace tessaport {

namespace {

// Allocation blocks beyond this size are taken as a damaged MDB (400K disks use 1024).
constexpr uint32_t kMaxAllocBlockSize = 64 * 1024;
// The map's 12-bit entries name at most this many blocks.
constexpr uint16_t kMaxAllocBlocks = 4094;
// A file directory longer than this is taken as a damaged MDB.
constexpr uint16_t kMaxDirectoryBlocks = 1024;

// Reads one fork a whole allocation block at a time, keeping the last block fetched. The chain is
// resolved once, here. When it cannot be resolved, Length still gives the directory's length, but
// any read of one byte or more answers kDamaged.
class MfsForkReader : public ForkReader {
 public:
  MfsForkReader(MfsVolume& volume, uint16_t first, uint32_t length)
      : volume_(volume), length_(length), chain_(volume.Chain(first, length)) {}

  uint64_t Length() const override { return length_; }

  Result<uint32_t> Read(uint8_t* buffer, uint32_t count) override {
    const uint32_t size = volume_.AllocBlockSize();
    // Clips the request to what is left. Seek never puts position_ past length_, so this cannot
    // wrap. Example: length 1500, position 1200, count 512 gives 300.
    count = std::min(count, length_ - position_);
    if (count > 0 && !chain_) return FileResult::kDamaged;
    for (uint32_t done = 0; done < count;) {
      // Example with 1024-byte blocks at position 2500: chain index 2, offset 452, so at most 572
      // bytes come from this block. The index stays inside the chain because position_ < length_
      // and the chain holds ceil(length / size) blocks.
      const uint32_t index = position_ / size;
      if (cached_ != index) {
        block_.resize(size);
        if (!volume_.ReadAllocBlock((*chain_)[index], block_.data())) {
          // Forgets the cache so that a partly filled buffer is never taken for this block on a
          // later read.
          cached_ = kNone;
          return FileResult::kDamaged;
        }
        cached_ = index;
      }
      const uint32_t within = position_ % size;
      const uint32_t piece = std::min(count - done, size - within);
      std::memcpy(buffer + done, block_.data() + within, piece);
      done += piece;
      position_ += piece;
    }
    return count;
  }

  // A position equal to the length is allowed; Read then answers 0 bytes.
  FileResult Seek(uint64_t position) override {
    if (position > length_) return FileResult::kFailed;
    position_ = static_cast<uint32_t>(position);
    return FileResult::kOk;
  }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;

  MfsVolume& volume_;
  uint32_t length_;
  std::optional<std::vector<uint16_t>> chain_;
  uint32_t position_ = 0;
  uint32_t cached_ = kNone;
  std::vector<uint8_t> block_;
};

// Copies the directory entry, so Entry does not depend on files_ after opening.
class MfsFileReader : public MacFileReader {
 public:
  MfsFileReader(MfsVolume& volume, const MfsVolume::File& file)
      : entry_(file.entry),
        data_(volume, file.dataStart, file.entry.dataLength),
        resource_(volume, file.resourceStart, file.entry.resourceLength) {}
  const CatalogEntry& Entry() const override { return entry_; }
  ForkReader& Fork(MacFork fork) override { return fork == MacFork::kData ? data_ : resource_; }

 private:
  CatalogEntry entry_;
  MfsForkReader data_;
  MfsForkReader resource_;
};

}  // namespace

MountResult MfsVolume::Mount() {
  // Cleared first so that a failed or repeated mount leaves no files from an earlier mount.
  files_.clear();
  std::vector<uint8_t> mdb(kBlockSize);
  if (device_.ReadBlocks(mfs::kMdbBlock, 1, mdb.data()) != kStatusOk) return MountResult::kReadFailed;
  if (GetU16(mdb.data() + mfs::kSigWord) != mfs::kSignature) return MountResult::kNotHfs;
  allocBlockSize_ = GetU32(mdb.data() + mfs::kAlBlkSiz);
  allocBlocks_ = GetU16(mdb.data() + mfs::kNmAlBlks);
  firstBlock_ = GetU16(mdb.data() + mfs::kAlBlSt);
  freeBlocks_ = GetU16(mdb.data() + mfs::kFreeBks);
  const uint16_t directoryStart = GetU16(mdb.data() + mfs::kDirSt);
  const uint16_t directoryBlocks = GetU16(mdb.data() + mfs::kBlLen);
  const uint8_t nameLength = mdb[mfs::kVN];
  // Refuses fields no volume can have: a block size that is not a multiple of 512 or is above 64K,
  // more blocks than the map can name, more free blocks than blocks, an empty or too long name, an
  // empty or oversized directory, or a directory that starts at or before the MDB.
  if (allocBlockSize_ == 0 || allocBlockSize_ % kBlockSize != 0 ||
      allocBlockSize_ > kMaxAllocBlockSize || allocBlocks_ > kMaxAllocBlocks ||
      freeBlocks_ > allocBlocks_ || nameLength == 0 || nameLength > mfs::kMaxNameLength ||
      directoryBlocks == 0 || directoryBlocks > kMaxDirectoryBlocks ||
      directoryStart <= mfs::kMdbBlock) {
    return MountResult::kDamaged;
  }
  // The volume name is a length byte followed by that many bytes.
  name_.assign(reinterpret_cast<const char*>(mdb.data() + mfs::kVN + 1), nameLength);
  created_ = GetU32(mdb.data() + mfs::kCrDate);
  modified_ = GetU32(mdb.data() + mfs::kLsBkUp);

  // The map follows the MDB's fields and may run on into the next blocks.
  const size_t mapBytes = mfs::kMap + (size_t{allocBlocks_} * 3 + 1) / 2;
  const auto mapBlocks = static_cast<uint16_t>((mapBytes + kBlockSize - 1) / kBlockSize);
  std::vector<uint8_t> map(size_t{mapBlocks} * kBlockSize);
  if (device_.ReadBlocks(mfs::kMdbBlock, mapBlocks, map.data()) != kStatusOk) {
    return MountResult::kReadFailed;
  }
  map_.resize(allocBlocks_);
  for (size_t i = 0; i < allocBlocks_; ++i) {
    const uint8_t* at = map.data() + mfs::kMap + i * 3 / 2;
    // Two entries share three bytes. Even i takes the first byte and the high nibble of the next;
    // odd i takes the low nibble and the next byte. Example: bytes AB CD EF give 0xABC for i = 0
    // and 0xDEF for i = 1.
    map_[i] = (i % 2 == 0) ? static_cast<uint16_t>((at[0] << 4) | (at[1] >> 4))
                           : static_cast<uint16_t>(((at[0] & 0x0F) << 8) | at[1]);
  }

  // Where the last allocation block ends, in 64 bits so that it cannot overflow. Example:
  // firstBlock_ 10 and 100 blocks of 1024 bytes end at 5120 + 102400 = 107520; on a 200-block
  // partition (102400 bytes), 5120 bytes are missing.
  const uint64_t volumeEnd =
      uint64_t{firstBlock_} * kBlockSize + uint64_t{allocBlocks_} * allocBlockSize_;
  const uint64_t diskBytes = uint64_t{device_.PartitionBlocks()} * kBlockSize;
  missingBytes_ = volumeEnd > diskBytes ? volumeEnd - diskBytes : 0;
  if (!ReadDirectory(directoryStart, directoryBlocks)) return MountResult::kDamaged;
  return MountResult::kOk;
}

// Entries one after another in each block; a zero flags byte ends the block's entries.
bool MfsVolume::ReadDirectory(uint16_t first, uint16_t blocks) {
  std::vector<uint8_t> block(kBlockSize);
  for (uint16_t b = 0; b < blocks; ++b) {
    if (device_.ReadBlocks(uint32_t{first} + b, 1, block.data()) != kStatusOk) return false;
    // Stops the block when an entry's fixed part would not fit.
    for (size_t at = 0; at + mfs::kEntryFixedSize <= kBlockSize;) {
      const uint8_t* entry = block.data() + at;
      if ((entry[mfs::kFlFlags] & mfs::kEntryUsed) == 0) break;
      const uint8_t nameLength = entry[mfs::kFlNam];
      const size_t size = mfs::EntrySize(nameLength);
      // A nameless entry, or one that runs past the block, makes the whole directory damaged, and
      // Mount answers kDamaged.
      if (nameLength == 0 || at + size > kBlockSize) return false;
      File file;
      CatalogEntry& e = file.entry;
      // MFS has no folders: every file is placed in the root.
      e.parentId = kRootFolderId;
      e.kind = CatalogKind::kFile;
      e.name.assign(reinterpret_cast<const char*>(entry + mfs::kFlNam + 1), nameLength);
      e.id = GetU32(entry + mfs::kFlFlNum);
      e.created = GetU32(entry + mfs::kFlCrDat);
      e.modified = GetU32(entry + mfs::kFlMdDat);
      std::memcpy(e.type.data(), entry + mfs::kFdType, 4);
      std::memcpy(e.creator.data(), entry + mfs::kFdCreator, 4);
      e.finderFlags = GetU16(entry + mfs::kFdFlags);
      // Of the entry's flags, only the locked bit is carried over.
      e.fileFlags = (entry[mfs::kFlFlags] & mfs::kFileLocked) != 0 ? kLockedFileFlag : 0;
      e.dataLength = GetU32(entry + mfs::kFlLgLen);
      e.dataPhysicalLength = GetU32(entry + mfs::kFlPyLen);
      e.resourceLength = GetU32(entry + mfs::kFlRLgLen);
      e.resourcePhysicalLength = GetU32(entry + mfs::kFlRPyLen);
      file.dataStart = GetU16(entry + mfs::kFlStBlk);
      file.resourceStart = GetU16(entry + mfs::kFlRStBlk);
      files_.push_back(std::move(file));
      at += size;
    }
  }
  // stable_sort keeps directory order among names that compare equal, so Find returns the first of
  // them.
  std::stable_sort(files_.begin(), files_.end(), [](const File& a, const File& b) {
    return CompareMacNames(a.entry.name, b.entry.name) < 0;
  });
  return true;
}

// Walks the map from `first` until it has ceil(length / size) blocks. Example: 2500 bytes with
// 1024-byte blocks need 3. A chain that runs longer is cut at that count. An empty fork gives an
// empty chain, not nothing, so reading it still works.
std::optional<std::vector<uint16_t>> MfsVolume::Chain(uint16_t first, uint32_t length) const {
  std::vector<uint16_t> chain;
  if (length == 0) return chain;
  const uint64_t wanted = (uint64_t{length} + allocBlockSize_ - 1) / allocBlockSize_;
  std::vector<bool> seen(allocBlocks_);
  uint16_t block = first;
  while (chain.size() < wanted) {
    // A chain holds each block once: one that comes back loops.
    if (block < mfs::kFirstAllocBlock || block - mfs::kFirstAllocBlock >= allocBlocks_ ||
        seen[block - mfs::kFirstAllocBlock]) {
      return std::nullopt;
    }
    seen[block - mfs::kFirstAllocBlock] = true;
    chain.push_back(block);
    block = map_[block - mfs::kFirstAllocBlock];
    if (block == mfs::kMapFree) return std::nullopt;
    if (block == mfs::kMapLast) break;
  }
  if (chain.size() < wanted) return std::nullopt;
  return chain;
}

bool MfsVolume::ReadAllocBlock(uint16_t block, uint8_t* buffer) {
  // Example: firstBlock_ 10 and 1024-byte blocks give per = 2, so block 5 is read from device
  // blocks 16 and 17. `block` must be at least mfs::kFirstAllocBlock, which Chain ensures.
  const uint32_t per = allocBlockSize_ / kBlockSize;
  const uint32_t start = firstBlock_ + static_cast<uint32_t>(block - mfs::kFirstAllocBlock) * per;
  return device_.ReadBlocks(start, static_cast<uint16_t>(per), buffer) == kStatusOk;
}

VolumeInfo MfsVolume::Info() const {
  VolumeInfo info;
  info.name = name_;
  info.allocBlockSize = allocBlockSize_;
  info.allocBlocks = allocBlocks_;
  info.freeBytes = FreeBytes();
  info.files = static_cast<uint32_t>(files_.size());
  info.folders = 0;
  info.created = created_;
  info.modified = modified_;
  info.readOnly = true;
  info.fileSystem = FileSystemKind::kMfs;
  return info;
}

FileResult MfsVolume::ReadFolder(uint32_t folderId, std::vector<CatalogEntry>& entries) {
  // Cleared before the folder check so that the caller never keeps entries from an earlier
  // listing.
  entries.clear();
  if (folderId != kRootFolderId) return FileResult::kNotAFolder;
  entries.reserve(files_.size());
  for (const File& file : files_) entries.push_back(file.entry);
  return FileResult::kOk;
}

// A linear search that matches names by CompareMacNames, not by their bytes.
const MfsVolume::File* MfsVolume::Find(uint32_t parentId, std::string_view name) const {
  if (parentId != kRootFolderId) return nullptr;
  for (const File& file : files_) {
    if (CompareMacNames(file.entry.name, name) == 0) return &file;
  }
  return nullptr;
}

FileResult MfsVolume::GetCatalogEntry(uint32_t parentId, std::string_view name,
                                      CatalogEntry& entry) {
  const File* file = Find(parentId, name);
  if (file == nullptr) return FileResult::kNotFound;
  entry = file->entry;
  return FileResult::kOk;
}

Result<std::unique_ptr<MacFileReader>> MfsVolume::OpenFile(uint32_t parentId,
                                                           std::string_view name) {
  const File* file = Find(parentId, name);
  if (file == nullptr) return FileResult::kNotFound;
  // The reader keeps a reference to this volume.
  return std::unique_ptr<MacFileReader>(std::make_unique<MfsFileReader>(*this, *file));
}


}  // namespace tessaport
