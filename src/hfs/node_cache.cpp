#include "hfs/node_cache.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "disk/block_journal.h"
#include "disk/journal_store.h"
#include "disk/volume_device.h"

namespace tessaport {

namespace {
// Neighbouring dirty blocks are written together, up to this many per transfer.
constexpr size_t kMaxRunBlocks = 64;
}  // namespace

NodeCache::Ref::Ref(Ref&& other) noexcept
    : cache_(std::exchange(other.cache_, nullptr)), entry_(std::exchange(other.entry_, nullptr)) {}

NodeCache::Ref& NodeCache::Ref::operator=(Ref&& other) noexcept {
  if (this != &other) {
    Release();
    cache_ = std::exchange(other.cache_, nullptr);
    entry_ = std::exchange(other.entry_, nullptr);
  }
  return *this;
}

void NodeCache::Ref::Release() {
  if (entry_ != nullptr) cache_->Unpin(*entry_);
  cache_ = nullptr;
  entry_ = nullptr;
}

uint32_t NodeCache::Ref::Block() const { return entry_->block; }

uint8_t* NodeCache::Ref::Edit() {
  cache_->Journal(*entry_);
  entry_->checked = false;
  return entry_->bytes.data();
}

bool NodeCache::Ref::Dirty() const { return entry_->dirty; }

bool NodeCache::Ref::Checked() const { return entry_->checked; }

void NodeCache::Ref::MarkChecked() { entry_->checked = true; }

NodeCache::NodeCache(VolumeDevice& device, JournalStore& journal, size_t cleanLimit)
    : device_(device), store_(journal), cleanLimit_(cleanLimit) {}

NodeCache::~NodeCache() = default;

Status NodeCache::Read(uint32_t block, WriteOrder order, Ref& out) {
  out.Release();
  auto found = entries_.find(block);
  if (found == entries_.end()) {
    auto entry = std::make_unique<Entry>();
    entry->block = block;
    const Status status = device_.ReadBlocks(block, 1, entry->bytes.data());
    if (status != kStatusOk) return status;
    found = entries_.emplace(block, std::move(entry)).first;
  }
  Entry& entry = *found->second;
  if (!entry.dirty) entry.order = order;
  Pin(entry);
  out = Ref(this, &entry);
  TrimClean();
  return kStatusOk;
}

void NodeCache::Pin(Entry& entry) {
  if (entry.idle) Unlink(entry);
  ++entry.pins;
}

void NodeCache::Unpin(Entry& entry) {
  if (--entry.pins == 0) MakeIdle(entry);
}

// An entry no one pins and that holds no change joins the idle list.
void NodeCache::MakeIdle(Entry& entry) {
  if (entry.pins != 0 || entry.dirty || entry.idle) return;
  entry.idle = true;
  entry.newer = nullptr;
  entry.older = newestIdle_;
  if (newestIdle_ != nullptr) newestIdle_->newer = &entry;
  newestIdle_ = &entry;
  if (oldestIdle_ == nullptr) oldestIdle_ = &entry;
  ++idleCount_;
  TrimClean();
}

void NodeCache::Unlink(Entry& entry) {
  (entry.newer != nullptr ? entry.newer->older : newestIdle_) = entry.older;
  (entry.older != nullptr ? entry.older->newer : oldestIdle_) = entry.newer;
  entry.newer = nullptr;
  entry.older = nullptr;
  entry.idle = false;
  --idleCount_;
}

void NodeCache::TrimClean() {
  while (idleCount_ > cleanLimit_) {
    Entry* oldest = oldestIdle_;
    Unlink(*oldest);
    entries_.erase(oldest->block);
  }
}

void NodeCache::Journal(Entry& entry) {
  if (entry.journalSerial == serial_) return;
  journal_.push_back({&entry, entry.bytes, entry.journalSerial, entry.dirty});
  entry.journalSerial = serial_;
  entry.dirty = true;
}

NodeCache::Savepoint NodeCache::MakeSavepoint() {
  const Savepoint savepoint{journal_.size(), serial_};
  serial_ = ++serialCounter_;
  return savepoint;
}

void NodeCache::RollbackTo(const Savepoint& savepoint) {
  serial_ = savepoint.outerSerial;
  if (journal_.size() <= savepoint.journalSize) return;
  while (journal_.size() > savepoint.journalSize) {
    JournalRecord& record = journal_.back();
    Entry& entry = *record.entry;
    entry.bytes = record.before;
    entry.checked = false;
    entry.journalSerial = record.previousSerial;
    entry.dirty = record.wasDirty;
    journal_.pop_back();
    MakeIdle(entry);
  }
  ++generation_;
}

// A record of a block that the level around already journaled is dropped: that level's
// own record holds the older bytes. The others become records of the level around.
void NodeCache::Release(const Savepoint& savepoint) {
  size_t kept = savepoint.journalSize;
  for (size_t i = savepoint.journalSize; i < journal_.size(); ++i) {
    JournalRecord& record = journal_[i];
    record.entry->journalSerial = savepoint.outerSerial;
    if (record.previousSerial == savepoint.outerSerial) continue;
    if (kept != i) journal_[kept] = std::move(record);
    ++kept;
  }
  journal_.resize(kept);
  serial_ = savepoint.outerSerial;
}

void NodeCache::FinishTransaction() {
  std::vector<Entry*> touched;
  for (const JournalRecord& record : journal_) touched.push_back(record.entry);
  journal_.clear();
  serial_ = ++serialCounter_;
  for (Entry* entry : touched) {
    entry->dirty = false;
    MakeIdle(*entry);
  }
}

Status NodeCache::WriteRun(const std::vector<Entry*>& run) {
  std::vector<uint8_t> bytes(run.size() * kBlockSize);
  for (size_t i = 0; i < run.size(); ++i) {
    std::memcpy(bytes.data() + i * kBlockSize, run[i]->bytes.data(), kBlockSize);
  }
  ++deviceWrites_;
  return device_.WriteBlocks(run.front()->block, static_cast<uint16_t>(run.size()), bytes.data());
}

Status NodeCache::Commit(std::optional<uint32_t> leadBlock) {
  if (journal_.empty()) return kStatusOk;
  // The bytes each dirty block had when the transaction began: its first journal record.
  std::unordered_map<Entry*, const std::array<uint8_t, 512>*> before;
  std::vector<Entry*> dirty;
  for (const JournalRecord& record : journal_) {
    if (before.emplace(record.entry, &record.before).second) dirty.push_back(record.entry);
  }
  std::sort(dirty.begin(), dirty.end(), [](const Entry* a, const Entry* b) {
    return a->order != b->order ? a->order < b->order : a->block < b->block;
  });

  // Runs of neighbouring blocks of one write class, the lead block alone in front (it is
  // written again in its place).
  std::vector<std::vector<Entry*>> runs;
  size_t firstMergeable = 0;
  if (leadBlock) {
    const auto lead = std::find_if(dirty.begin(), dirty.end(),
                                   [&](const Entry* e) { return e->block == *leadBlock; });
    if (lead != dirty.end()) {
      runs.push_back({*lead});
      firstMergeable = 1;
    }
  }
  for (Entry* entry : dirty) {
    if (runs.size() > firstMergeable) {
      std::vector<Entry*>& last = runs.back();
      if (last.back()->order == entry->order && last.back()->block + 1 == entry->block &&
          last.size() < kMaxRunBlocks) {
        last.push_back(entry);
        continue;
      }
    }
    runs.push_back({entry});
  }

  if (stuck_) {
    Rollback();
    return kBiosMediaError;
  }
  // Ordered: what this commit's records point to (fork data in free blocks, new tree-file
  // space) reaches the medium first, and so do the previous commit's in-place writes,
  // whose journal the next Store replaces.
  Status status = device_.Flush();
  if (status == kStatusOk) {
    std::vector<JournalBlock> blocks(dirty.size());
    for (size_t i = 0; i < dirty.size(); ++i) {
      blocks[i].address = uint64_t{device_.PartitionStart()} + dirty[i]->block;
      blocks[i].bytes = dirty[i]->bytes;
    }
    status = store_.Store(EncodeJournal(device_.DeviceBlocks(), blocks));
  }
  if (status != kStatusOk) {
    // Nothing of the transaction reached the volume.
    Rollback();
    return status;
  }
  journalStored_ = true;

  std::vector<Entry*> written;
  status = WriteInPlace(runs, written);
  if (status == kStatusOk) {
    FinishTransaction();
    return kStatusOk;
  }

  // Take the transaction back: earlier bytes to the disk for what was written (newest
  // first), and to memory for everything. Until the journal is removed, a crash replays
  // the whole commit instead.
  bool restored = true;
  for (auto it = written.rbegin(); it != written.rend(); ++it) {
    Entry* entry = *it;
    std::array<uint8_t, 512> earlier = *before.at(entry);
    ++deviceWrites_;
    if (device_.WriteBlocks(entry->block, 1, earlier.data()) != kStatusOk) restored = false;
  }
  if (restored && device_.Flush() == kStatusOk && store_.Clear() == kStatusOk) {
    journalStored_ = false;
  } else {
    stuck_ = true;
  }
  Rollback();
  return status;
}

Status NodeCache::WriteInPlace(const std::vector<std::vector<Entry*>>& runs,
                               std::vector<Entry*>& written) {
  // A run that fails may have reached the disk in part: it counts as written.
  for (const std::vector<Entry*>& run : runs) {
    written.insert(written.end(), run.begin(), run.end());
    const Status status = WriteRun(run);
    if (status != kStatusOk) return status;
  }
  return kStatusOk;
}

Status NodeCache::SettleJournal() {
  if (!journalStored_) return kStatusOk;
  if (stuck_) return kBiosMediaError;
  Status status = device_.Flush();
  if (status == kStatusOk) status = store_.Clear();
  if (status == kStatusOk) journalStored_ = false;
  return status;
}

Status NodeCache::WriteThrough(uint32_t block, uint16_t count, const uint8_t* data) {
  std::vector<uint8_t> copy(data, data + size_t{count} * kBlockSize);
  ++deviceWrites_;
  const Status status = device_.WriteBlocks(block, count, copy.data());
  if (status != kStatusOk) return status;
  for (uint32_t i = 0; i < count; ++i) {
    const auto found = entries_.find(block + i);
    if (found != entries_.end() && !found->second->dirty) {
      std::memcpy(found->second->bytes.data(), data + size_t{i} * kBlockSize, kBlockSize);
      found->second->checked = false;
    }
  }
  return kStatusOk;
}

}  // namespace tessaport
