/*
 * Reads an HFS+ volume, bare or inside an HFS wrapper. Mount finds the volume header, checks its
 * sizes, opens the extents overflow and catalog B-trees, and names the volume from the root
 * folder's thread; every other call relies on a successful Mount. Lookups go through FindRecord,
 * an exact key search, and WalkFolder, a scan of one parent's records. ItemOf turns a folder or
 * file record into a CatalogEntry, following hard links to their indirect node file. File reads
 * use CompleteFork's extents through a per-fork reader that caches one 64K chunk.
 */
#include "hfsplus/hfsplus_volume.h"

#include <algorithm>
#include <cstring>

#include "disk/big_endian.h"
#include "hfsplus/hfsplus_layout.h"

namespace tessaport {

using namespace hfsplus;

namespace {

// Allocation blocks larger than this are taken as a damaged header (real volumes use 512
// bytes to 64K).
constexpr uint32_t kMaxBlockSize = 1u << 20;
// File data read from the disk at a time.
constexpr uint32_t kChunkSectors = 128;

bool PowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

std::u16string KeyName(std::span<const uint8_t> key) {
  std::u16string name;
  if (key.size() < kKeyName) return name;
  // The key span includes its 2-byte length, so the name starts at byte 8. A name length larger
  // than the key holds is clamped, so a 20-byte key yields at most 6 code units.
  const size_t length = std::min<size_t>(GetU16(key.data() + kKeyNameLength), (key.size() - kKeyName) / 2);
  name.reserve(length);
  for (size_t i = 0; i < length; ++i) name += static_cast<char16_t>(GetU16(key.data() + kKeyName + 2 * i));
  return name;
}

uint32_t KeyParent(std::span<const uint8_t> key) {
  // A key too short to hold a parent reads as parent 0, which never matches a real folder.
  return key.size() >= kKeyName ? GetU32(key.data() + kKeyParentId) : 0;
}

// A thread record's name.
std::u16string ThreadName(std::span<const uint8_t> data) {
  std::u16string name;
  if (data.size() < kThreadMinSize) return name;
  // The name's length sits at byte 8, after the record type and parent ID. It is clamped to the
  // code units that fit after byte 10.
  const size_t length =
      std::min<size_t>(GetU16(data.data() + kThreadName), (data.size() - kThreadMinSize) / 2);
  for (size_t i = 0; i < length; ++i) {
    name += static_cast<char16_t>(GetU16(data.data() + kThreadName + 2 + 2 * i));
  }
  return name;
}

uint32_t Clamp32(uint64_t v) { return static_cast<uint32_t>(std::min<uint64_t>(v, UINT32_MAX)); }

class HfsPlusForkReader : public ForkReader {
 public:
  HfsPlusForkReader(VolumeReader& reader, std::optional<ForkPlace> place, uint64_t length)
      : reader_(reader), place_(std::move(place)), length_(length) {}

  uint64_t Length() const override { return length_; }

  Result<uint32_t> Read(uint8_t* buffer, uint32_t count) override {
    // Reads stop at the fork's end, where they return 0 rather than failing. A fork whose extents
    // could not be completed fails only once there is something to read.
    count = static_cast<uint32_t>(std::min<uint64_t>(count, length_ - position_));
    if (count > 0 && !place_) return FileResult::kDamaged;
    constexpr uint64_t kChunk = uint64_t{kChunkSectors} * kBlockSize;
    for (uint32_t done = 0; done < count;) {
      const uint64_t index = position_ / kChunk;
      if (cached_ != index) {
        const uint64_t left = length_ - index * kChunk;
        const auto sectors =
            static_cast<uint32_t>(std::min<uint64_t>(kChunkSectors, (left + kBlockSize - 1) / kBlockSize));
        chunk_.resize(kChunk);
        if (!reader_.ReadSectors(*place_, index * kChunkSectors, sectors, chunk_.data())) {
          // A failed read may have overwritten part of the buffer, so no chunk stays marked as
          // cached.
          cached_ = kNone;
          return FileResult::kDamaged;
        }
        cached_ = index;
      }
      const auto within = static_cast<uint32_t>(position_ % kChunk);
      // A piece never crosses a chunk boundary; the loop loads the next chunk for the rest.
      const uint32_t piece = std::min<uint32_t>(count - done, static_cast<uint32_t>(kChunk) - within);
      std::memcpy(buffer + done, chunk_.data() + within, piece);
      done += piece;
      position_ += piece;
    }
    return count;
  }

  FileResult Seek(uint64_t position) override {
    // Seeking to the length itself is allowed; a read from there returns 0.
    if (position > length_) return FileResult::kFailed;
    position_ = position;
    return FileResult::kOk;
  }

 private:
  static constexpr uint64_t kNone = UINT64_MAX;

  VolumeReader& reader_;
  std::optional<ForkPlace> place_;
  uint64_t length_;
  uint64_t position_ = 0;
  uint64_t cached_ = kNone;
  std::vector<uint8_t> chunk_;
};

class HfsPlusFileReader : public MacFileReader {
 public:
  // Both forks are completed once, when the file is opened. For a hard link, item.forkFileId is
  // the indirect node's ID, so the overflow extents are looked up under that ID.
  HfsPlusFileReader(HfsPlusVolume& volume, const HfsPlusVolume::Item& item)
      : entry_(item.entry),
        data_(volume.Reader(), volume.CompleteFork(item.data, item.forkFileId, kDataForkType),
              item.data.length),
        resource_(volume.Reader(),
                  volume.CompleteFork(item.resource, item.forkFileId, kResourceForkType),
                  item.resource.length) {}
  const CatalogEntry& Entry() const override { return entry_; }
  ForkReader& Fork(MacFork fork) override { return fork == MacFork::kData ? data_ : resource_; }

 private:
  CatalogEntry entry_;
  HfsPlusForkReader data_;
  HfsPlusForkReader resource_;
};

}  // namespace

MountResult HfsPlusVolume::Mount() {
  std::vector<uint8_t> block(kBlockSize);
  // The volume header and an HFS wrapper's MDB both sit at 512-byte block 2, so one read tells
  // them apart.
  if (device_.ReadBlocks(kHeaderBlock, 1, block.data()) != kStatusOk) return MountResult::kReadFailed;
  uint64_t base = 0;
  uint64_t embeddedSectors = 0;
  if (GetU16(block.data()) == kHfsSignature) {
    // An HFS wrapper: the HFS+ volume lies in the wrapper's allocation blocks.
    if (GetU16(block.data() + kMdbEmbedSigWord) != kSignaturePlus) return MountResult::kNotHfs;
    const uint32_t wrapperBlock = GetU32(block.data() + kMdbAlBlkSiz);
    if (wrapperBlock == 0 || wrapperBlock % kBlockSize != 0) return MountResult::kDamaged;
    const uint32_t per = wrapperBlock / kBlockSize;
    // With 4096-byte wrapper blocks, allocation blocks starting at sector 16 and an embedded start
    // of 2, the HFS+ volume begins at sector 32 and its header is read from sector 34.
    base = GetU16(block.data() + kMdbAlBlSt) + uint64_t{GetU16(block.data() + kMdbEmbedStart)} * per;
    embeddedSectors = uint64_t{GetU16(block.data() + kMdbEmbedCount)} * per;
    if (base + kHeaderBlock >= UINT32_MAX) return MountResult::kDamaged;
    if (device_.ReadBlocks(static_cast<uint32_t>(base + kHeaderBlock), 1, block.data()) != kStatusOk) {
      return MountResult::kReadFailed;
    }
    wrapped_ = true;
  }
  const uint8_t* header = block.data();
  const uint16_t signature = GetU16(header + kSignature);
  if (signature != kSignaturePlus && signature != kSignatureX) {
    // A wrapper that names an embedded HFS+ volume without holding its header is damage, not
    // another file system.
    return wrapped_ ? MountResult::kDamaged : MountResult::kNotHfs;
  }
  blockSize_ = GetU32(header + kHeaderBlockSize);
  totalBlocks_ = GetU32(header + kTotalBlocks);
  freeBlocks_ = GetU32(header + kFreeBlocks);
  const uint64_t volumeSectors = uint64_t{totalBlocks_} * (blockSize_ / kBlockSize);
  // These bounds make blockSize_ a whole number of sectors for VolumeReader and keep an embedded
  // volume inside the wrapper's blocks.
  if (!PowerOfTwo(blockSize_) || blockSize_ < kBlockSize || blockSize_ > kMaxBlockSize ||
      totalBlocks_ == 0 || freeBlocks_ > totalBlocks_ ||
      (wrapped_ && volumeSectors > embeddedSectors)) {
    return MountResult::kDamaged;
  }
  journaled_ = (GetU32(header + kAttributes) & kAttrJournaled) != 0;
  files_ = GetU32(header + kFileCount);
  folders_ = GetU32(header + kFolderCount);
  created_ = GetU32(header + kCreateDate);
  modified_ = GetU32(header + kModifyDate);
  // This is measured only when the partition size is known. A volume of 1000 sectors at base 32 in
  // a 1024-sector partition lacks 8 sectors, so missingBytes_ is 4096.
  if (partitionBlocks_ != 0 && base + volumeSectors > partitionBlocks_) {
    missingBytes_ = (base + volumeSectors - partitionBlocks_) * kBlockSize;
  }
  reader_ = std::make_unique<VolumeReader>(device_, base, blockSize_, totalBlocks_);

  const ForkPlace extents = ParseForkData(header + kExtentsFork);
  if (!reader_->Holds(extents)) return MountResult::kDamaged;
  // With no overflow file, extents_ stays null, and CompleteFork then fails for any fork that its
  // record's own extents do not cover.
  if (extents.length > 0) {
    extents_ = std::make_unique<BTree>(*reader_, extents);
    if (!extents_->Open()) return MountResult::kDamaged;
  }
  const std::optional<ForkPlace> catalog =
      CompleteFork(ParseForkData(header + kCatalogFork), kCatalogFileId, kDataForkType);
  if (!catalog) return MountResult::kDamaged;
  catalog_ = std::make_unique<BTree>(*reader_, *catalog);
  if (!catalog_->Open()) return MountResult::kDamaged;
  // Binary name order is used only on an HX volume whose catalog asks for it.
  binaryNames_ = signature == kSignatureX && catalog_->KeyCompareType() == kBinaryCompare;

  // The root folder's thread names the volume.
  std::vector<uint8_t> thread;
  // The root's thread is the record keyed by the root's ID and an empty name. Without it the
  // volume has no name and its catalog cannot be trusted.
  if (FindRecord(kRootFolderId, u"", thread) != FileResult::kOk || thread.size() < kThreadMinSize ||
      GetU16(thread.data()) != kFolderThreadRecord) {
    return MountResult::kDamaged;
  }
  const std::u16string volumeName = ThreadName(thread);
  name_ = names_.ToUtf8(volumeName);
  macRomanName_ = names_.ToMacRoman(volumeName);
  return MountResult::kOk;
}

std::optional<ForkPlace> HfsPlusVolume::CompleteFork(const ForkPlace& fork, uint32_t fileId,
                                                     uint8_t forkType) {
  ForkPlace place = fork;
  // Each overflow record adds at least one block, so the loop ends.
  for (uint64_t blocks = place.Blocks(); blocks * blockSize_ < place.length;
       blocks = place.Blocks()) {
    // Without an overflow file, or once the extents already claim more blocks than the volume has,
    // the missing extents cannot be found.
    if (!extents_ || blocks > totalBlocks_) return std::nullopt;
    const auto start = static_cast<uint32_t>(blocks);
    // Overflow keys order by file ID, then fork type, then the first fork block the record places.
    // The record sought starts right after the blocks already known, for example at block 120 when
    // the extents found so far hold 120 blocks.
    const BTree::Found found = extents_->Find([&](std::span<const uint8_t> key) {
      if (key.size() < 2 + kExtentKeyLength) return -1;
      const uint32_t id = GetU32(key.data() + kExtentKeyFileId);
      if (id != fileId) return id < fileId ? -1 : 1;
      const uint8_t type = key[kExtentKeyForkType];
      if (type != forkType) return type < forkType ? -1 : 1;
      const uint32_t first = GetU32(key.data() + kExtentKeyStartBlock);
      return first == start ? 0 : (first < start ? -1 : 1);
    });
    if (found.damaged || !found.at) return std::nullopt;
    const BTree::Node::Record& record = found.at->node->records[found.at->record];
    // Find returns the nearest key at or below the one sought, so an exact match is required; any
    // other key means the chain of records is broken.
    if (record.key.size() < 2 + kExtentKeyLength ||
        GetU32(record.key.data() + kExtentKeyFileId) != fileId ||
        record.key[kExtentKeyForkType] != forkType ||
        GetU32(record.key.data() + kExtentKeyStartBlock) != start ||
        record.data.size() < kExtentsPerRecord * kExtentSize) {
      return std::nullopt;
    }
    const size_t before = place.extents.size();
    for (size_t i = 0; i < kExtentsPerRecord; ++i) {
      const uint8_t* e = record.data.data() + i * kExtentSize;
      const Extent extent{GetU32(e), GetU32(e + 4)};
      if (extent.count == 0) break;
      place.extents.push_back(extent);
    }
    if (place.extents.size() == before) return std::nullopt;
  }
  // The completed extents must lie inside the volume and hold the fork's length before readers use
  // them.
  if (!reader_->Holds(place)) return std::nullopt;
  return place;
}

FileResult HfsPlusVolume::FindRecord(uint32_t parentId, std::u16string_view name,
                                     std::vector<uint8_t>& record, std::u16string* diskName) {
  const BTree::Found found = catalog_->Find([&](std::span<const uint8_t> key) {
    const uint32_t parent = KeyParent(key);
    if (parent != parentId) return parent < parentId ? -1 : 1;
    return CompareNames(KeyName(key), name, binaryNames_);
  });
  if (found.damaged) return FileResult::kDamaged;
  if (!found.at) return FileResult::kNotFound;
  const BTree::Node::Record& r = found.at->node->records[found.at->record];
  // Find returns the nearest key at or below the one sought, so the match is confirmed. diskName
  // receives the disk's own spelling of the name.
  if (KeyParent(r.key) != parentId || CompareNames(KeyName(r.key), name, binaryNames_) != 0) {
    return FileResult::kNotFound;
  }
  record.assign(r.data.begin(), r.data.end());
  if (diskName != nullptr) *diskName = KeyName(r.key);
  return FileResult::kOk;
}

uint32_t HfsPlusVolume::PrivateFolderId() {
  // The result is kept after the first call, including 0 when no such folder exists, so the
  // catalog is searched only once.
  if (!privateFolder_) {
    privateFolder_ = 0;
    // The name is built in UTF-16 with four NUL code units ahead of the text.
    std::u16string name(4, u'\0');
    for (const char c : std::string_view(kPrivateFolderName)) name += static_cast<char16_t>(c);
    std::vector<uint8_t> record;
    if (FindRecord(kRootFolderId, name, record) == FileResult::kOk &&
        record.size() >= kFolderRecordSize && GetU16(record.data()) == kFolderRecord) {
      privateFolder_ = GetU32(record.data() + kRecId);
    }
  }
  return *privateFolder_;
}

bool HfsPlusVolume::ItemOf(uint32_t parentId, std::u16string_view name,
                           std::span<const uint8_t> record, Item& item) {
  CatalogEntry& e = item.entry;
  e = CatalogEntry{};
  e.parentId = parentId;
  e.name = names_.ToUtf8(name);
  const uint8_t* r = record.data();
  const uint16_t type = record.size() >= 2 ? GetU16(r) : 0;
  std::vector<uint8_t> target;  // a hard link's file record: `r` points into it below
  if (type == kFolderRecord && record.size() >= kFolderRecordSize) {
    e.kind = CatalogKind::kFolder;
    e.id = GetU32(r + kRecId);
    // The valence is clamped to 65535 to fit the entry's 16-bit field.
    e.valence = static_cast<uint16_t>(std::min<uint32_t>(GetU32(r + kRecValence), UINT16_MAX));
    e.folderFlags = GetU16(r + kRecFolderFinderFlags);
  } else if (type == kFileRecord && record.size() >= kFileRecordSize) {
    e.kind = CatalogKind::kFile;
    e.id = GetU32(r + kRecId);
    e.fileFlags = (GetU16(r + kRecFlags) & kFileLocked) != 0 ? kLockedFileFlag : 0;
    // Only a file typed and created as a hard link is followed, and only on a volume with a
    // private folder.
    if (std::memcmp(r + kRecFinderInfo, kHardLinkType, 4) == 0 &&
        std::memcmp(r + kRecFinderInfo + 4, kHardLinkCreator, 4) == 0 && PrivateFolderId() != 0) {
      // A hard link: the file is the indirect node that the link's number names.
      std::u16string node;
      for (const char c : std::string(kIndirectNodePrefix) + std::to_string(GetU32(r + kRecSpecial))) {
        node += static_cast<char16_t>(c);
      }
      if (FindRecord(PrivateFolderId(), node, target) == FileResult::kOk &&
          target.size() >= kFileRecordSize && GetU16(target.data()) == kFileRecord) {
        // From here on, the type, creator, Finder flags, forks and dates come from the indirect
        // node. The ID, name and locked flag stay the link's own. When the node is not found, the
        // link's record is used for everything.
        r = target.data();
      }
    }
    std::memcpy(e.type.data(), r + kRecFinderInfo, 4);
    std::memcpy(e.creator.data(), r + kRecFinderInfo + 4, 4);
    e.finderFlags = GetU16(r + kRecFinderFlags);
    item.forkFileId = GetU32(r + kRecId);
    item.data = ParseForkData(r + kRecDataFork);
    item.resource = ParseForkData(r + kRecResourceFork);
    e.dataLength = Clamp32(item.data.length);
    // Physical lengths count whole allocation blocks of the extents in the fork record itself,
    // clamped to 32 bits like the logical lengths.
    e.dataPhysicalLength = Clamp32(item.data.Blocks() * blockSize_);
    e.resourceLength = Clamp32(item.resource.length);
    e.resourcePhysicalLength = Clamp32(item.resource.Blocks() * blockSize_);
  } else {
    return false;
  }
  e.created = GetU32(r + kRecCreateDate);
  e.modified = GetU32(r + kRecModifyDate);
  e.backedUp = GetU32(r + kRecBackupDate);
  return true;
}

FileResult HfsPlusVolume::WalkFolder(uint32_t folderId, std::vector<Item>* items,
                                     std::u16string_view wanted, Item* found) {
  // In the root, the private folder is hidden from listings and lookups.
  const uint32_t hidden = folderId == kRootFolderId ? PrivateFolderId() : 0;
  const auto parentIs = [folderId](const BTree::Position& p) {
    return KeyParent(p.node->records[p.record].key) == folderId;
  };
  // Keys of this folder that carry a name compare above the sought key. Find therefore lands on
  // the folder's thread, whose name is empty, or on the last record of a lower parent when there
  // is no thread.
  const BTree::Found start = catalog_->Find([&](std::span<const uint8_t> key) {
    const uint32_t parent = KeyParent(key);
    if (parent != folderId) return parent < folderId ? -1 : 1;
    return KeyName(key).empty() ? 0 : 1;
  });
  if (start.damaged) return FileResult::kDamaged;
  bool damaged = false;
  uint32_t visited = 0;
  std::optional<BTree::Position> at = start.after;
  // When every key is above, after is the first candidate. When at belongs to a lower parent, the
  // record after it is the candidate.
  if (start.at) at = parentIs(*start.at) ? start.at : catalog_->Next(*start.at, damaged, visited);
  // The folder's thread comes first: without it the ID names no folder.
  if (damaged) return FileResult::kDamaged;
  if (!at || !parentIs(*at)) return FileResult::kNotAFolder;
  {
    const auto& data = at->node->records[at->record].data;
    if (data.size() < 2 || GetU16(data.data()) != kFolderThreadRecord) return FileResult::kNotAFolder;
  }
  // Records sort by parent first, so this folder's records are contiguous. The loop ends at the
  // first record of another parent or at the tree's end.
  for (; at && parentIs(*at); at = catalog_->Next(*at, damaged, visited)) {
    const BTree::Node::Record& record = at->node->records[at->record];
    if (record.data.size() < 2) return FileResult::kDamaged;
    const uint16_t type = GetU16(record.data.data());
    // Threads are skipped; only folder and file records become items.
    if (type == kFolderThreadRecord || type == kFileThreadRecord) continue;
    Item item;
    if (!ItemOf(folderId, KeyName(record.key), record.data, item)) return FileResult::kDamaged;
    if (hidden != 0 && item.entry.IsFolder() && item.entry.id == hidden) continue;
    if (found != nullptr) {
      // The name as shown, which is what the user had to go by.
      const std::optional<std::u16string> shown = names_.FromUtf8(item.entry.name);
      if (shown && CompareNames(*shown, wanted, binaryNames_) == 0) {
        *found = std::move(item);
        return FileResult::kOk;
      }
      continue;
    }
    if (items != nullptr) items->push_back(std::move(item));
  }
  // A walk cut short by damage reports it, even though the items gathered so far stay in items.
  if (damaged) return FileResult::kDamaged;
  return found != nullptr ? FileResult::kNotFound : FileResult::kOk;
}

FileResult HfsPlusVolume::FindItem(uint32_t parentId, std::string_view name, Item& item) {
  const std::optional<std::u16string> key = names_.FromUtf8(name);
  // An empty name, or one that does not convert to UTF-16, cannot match any item.
  if (name.empty() || !key) return FileResult::kNotFound;
  std::vector<uint8_t> record;
  std::u16string diskName;
  const FileResult exact = FindRecord(parentId, *key, record, &diskName);
  if (exact == FileResult::kDamaged) return exact;
  // The private folder found by its exact name falls through to the walk, which hides it, so the
  // lookup ends as kNotFound.
  if (exact == FileResult::kOk && ItemOf(parentId, diskName, record, item) &&
      !(parentId == kRootFolderId && item.entry.IsFolder() && item.entry.id == PrivateFolderId())) {
    // The name as the disk spells it (its case).
    return FileResult::kOk;
  }
  // A name shown with substitutes, or ordered where this program's folding does not place
  // it: the folder's items one by one.
  const FileResult walked = WalkFolder(parentId, nullptr, *key, &item);
  // A parent ID that names no folder is reported as a missing item.
  return walked == FileResult::kNotAFolder ? FileResult::kNotFound : walked;
}

VolumeInfo HfsPlusVolume::Info() const {
  VolumeInfo info;
  info.name = name_;
  info.allocBlockSize = blockSize_;
  info.allocBlocks = totalBlocks_;
  info.freeBytes = FreeBytes();
  info.files = files_;
  info.folders = folders_;
  info.created = created_;
  info.modified = modified_;
  // The volume is reported read-only whatever Mount found.
  info.readOnly = true;
  info.fileSystem = FileSystemKind::kHfsPlus;
  return info;
}

FileResult HfsPlusVolume::ReadFolder(uint32_t folderId, std::vector<CatalogEntry>& entries) {
  entries.clear();
  std::vector<Item> items;
  const FileResult result = WalkFolder(folderId, &items, {}, nullptr);
  entries.reserve(items.size());
  // On damage, the entries read before it are still returned along with the error.
  for (Item& item : items) entries.push_back(std::move(item.entry));
  return result;
}

FileResult HfsPlusVolume::GetCatalogEntry(uint32_t parentId, std::string_view name,
                                          CatalogEntry& entry) {
  // An empty name asks for the thread of parentId itself, the record keyed by that ID and no name.
  // The thread gives that item's own parent and name.
  if (name.empty()) {
    std::vector<uint8_t> thread;
    const FileResult found = FindRecord(parentId, u"", thread);
    if (found != FileResult::kOk) return found;
    const uint16_t type = thread.size() >= kThreadMinSize ? GetU16(thread.data()) : 0;
    if (type != kFolderThreadRecord && type != kFileThreadRecord) return FileResult::kDamaged;
    entry = CatalogEntry{};
    entry.parentId = parentId;
    entry.kind = type == kFolderThreadRecord ? CatalogKind::kFolderThread : CatalogKind::kFileThread;
    entry.threadParentId = GetU32(thread.data() + kThreadParentId);
    entry.threadName = names_.ToUtf8(ThreadName(thread));
    return FileResult::kOk;
  }
  Item item;
  const FileResult found = FindItem(parentId, name, item);
  if (found == FileResult::kOk) entry = std::move(item.entry);
  return found;
}

Result<std::unique_ptr<MacFileReader>> HfsPlusVolume::OpenFile(uint32_t parentId,
                                                               std::string_view name) {
  Item item;
  const FileResult found = FindItem(parentId, name, item);
  if (found != FileResult::kOk) return found;
  // An item found under the name that is a folder is refused.
  if (!item.entry.IsFile()) return FileResult::kNotAFile;
  return std::unique_ptr<MacFileReader>(std::make_unique<HfsPlusFileReader>(*this, item));
}


}  // namespace tessaport
