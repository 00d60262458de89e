// The mounted volume's cache of metadata blocks: the MDB, the Allocation bitmap and the
// nodes of both B-trees, each a 512-byte volume block. Every change to metadata is made in
// this cache and journaled, so that a failed operation can be taken back and a commit can
// write everything that changed together:
//
// - Read pins a block (reading it on a miss) for as long as its Ref lives; Ref::Edit
//   journals the block's bytes the first time it changes after the latest savepoint and
//   marks it dirty. Dirty blocks stay in memory until the commit or the rollback.
// - A savepoint marks the journal; RollbackTo puts back every block changed since, in
//   memory.
// - Commit makes the change atomic on the disk through the drive's redo journal (a
//   JournalStore, docs/crash-safety.md): the device is flushed (fork data written to free
//   blocks is then on the medium), every dirty block goes with its device address into
//   the journal, closed by a commit record and made durable; then the blocks are written
//   in place (in a safe order, coalescing neighbours). The journal is removed by
//   SettleJournal once a flush has put those blocks on the medium; until then a crash is
//   undone by replaying it, and the next commit's flush comes before its own journal
//   replaces it.
// - If the journal cannot be stored, nothing reached the volume: the memory copies are put
//   back and the failure is reported. If an in-place write fails, the blocks already
//   written get their earlier bytes back and the journal is removed: the volume is as it
//   was. When even that fails, the journal stays, to be replayed at the next mount, and
//   this cache refuses every further commit.
// - Clean blocks that no one pins are kept up to a bound and dropped oldest first.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "disk/status.h"

namespace tessaport {

class JournalStore;
class VolumeDevice;

// The order in which dirty blocks reach the disk, first to last.
enum class WriteOrder : uint8_t {
  kNewNode = 0,  // a node taken in this transaction: nothing on the disk points to it yet
  kNode = 1,     // an index or leaf node already in the tree
  kHeader = 2,   // header and map nodes
  kBitmap = 3,
  kMdb = 4,
};

class NodeCache {
  struct Entry;

 public:
  // Enough for every node an operation revisits (the paths from the roots, the bitmap,
  // the MDB) and for the whole catalog of a floppy disk. A walk across a large folder
  // passes each leaf once, so keeping more only costs memory, and the first touch of each
  // new page of it is a page fault; a block read again comes from the image's page cache.
  static constexpr size_t kDefaultCleanLimit = 128;

  // A pinned block. Its bytes stay where they are while the Ref lives.
  class Ref {
   public:
    Ref() = default;
    ~Ref() { Release(); }
    Ref(Ref&& other) noexcept;
    Ref& operator=(Ref&& other) noexcept;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    explicit operator bool() const { return entry_ != nullptr; }
    uint32_t Block() const;
    const uint8_t* Bytes() const;  // inline below: searches call it for every byte they read
    // The bytes to change: journaled and marked dirty first.
    uint8_t* Edit();
    bool Dirty() const;
    // Whether the bytes were found sound (see MarkChecked) and have not changed since.
    bool Checked() const;
    // Notes that the tree found the bytes as read sound, so that later reads need not check
    // them again; any change to the block clears the note.
    void MarkChecked();
    void Release();

   private:
    friend class NodeCache;
    Ref(NodeCache* cache, Entry* entry) : cache_(cache), entry_(entry) {}
    NodeCache* cache_ = nullptr;
    Entry* entry_ = nullptr;
  };

  struct Savepoint {
    size_t journalSize = 0;
    uint64_t outerSerial = 0;  // the journal level the savepoint was made at
  };

  NodeCache(VolumeDevice& device, JournalStore& journal, size_t cleanLimit = kDefaultCleanLimit);
  ~NodeCache();
  NodeCache(const NodeCache&) = delete;
  NodeCache& operator=(const NodeCache&) = delete;

  // Pins `block`, reading it on a miss. `order` places the block in the commit's write
  // order when it becomes dirty.
  [[nodiscard]] Status Read(uint32_t block, WriteOrder order, Ref& out);

  // Starts a journal level: a block changed after it is journaled again, so that the
  // changes since can be taken back alone.
  Savepoint MakeSavepoint();
  // Puts back, in memory, every block changed since the savepoint.
  void RollbackTo(const Savepoint& savepoint);
  // Keeps the changes since the savepoint as part of the level around it, so that a block
  // changed again there is not journaled again (a long transaction's journal holds each
  // block about once).
  void Release(const Savepoint& savepoint);
  // Puts back every change not yet committed.
  void Rollback() { RollbackTo({0, serial_}); }
  bool HasChanges() const { return !journal_.empty(); }
  // Writes every dirty block; `leadBlock`, when given and dirty, is written once before all
  // the others as well. On failure nothing of the transaction remains, on the disk or in
  // memory, as far as the device lets the earlier bytes be written back.
  [[nodiscard]] Status Commit(std::optional<uint32_t> leadBlock = std::nullopt);
  // Flushes the device and removes the journal of the last commit, whose blocks are then
  // on the medium. Nothing to do when no journal was stored since.
  [[nodiscard]] Status SettleJournal();
  // Counts rollbacks: state derived from cached blocks is stale when it changes.
  uint64_t Generation() const { return generation_; }

  // Writes blocks straight to the device, outside the journal (the zeros of new tree-file
  // space, which nothing references yet); clean cached copies follow.
  [[nodiscard]] Status WriteThrough(uint32_t block, uint16_t count, const uint8_t* data);

  // Counts for tests and benchmarks.
  size_t CachedBlocks() const { return entries_.size(); }
  uint64_t DeviceWrites() const { return deviceWrites_; }

 private:
  struct Entry {
    uint32_t block = 0;
    std::array<uint8_t, 512> bytes{};
    int pins = 0;
    bool dirty = false;
    bool checked = false;  // found sound since its bytes last changed
    WriteOrder order = WriteOrder::kNode;
    uint64_t journalSerial = 0;  // the savepoint serial of its latest journal record
    // Idle clean entries form a list, most recently used first.
    bool idle = false;
    Entry* newer = nullptr;
    Entry* older = nullptr;
  };
  struct JournalRecord {
    Entry* entry;
    std::array<uint8_t, 512> before;
    uint64_t previousSerial;
    bool wasDirty;
  };

  void Pin(Entry& entry);
  void Unpin(Entry& entry);
  void Journal(Entry& entry);
  void MakeIdle(Entry& entry);
  void Unlink(Entry& entry);
  void TrimClean();
  void FinishTransaction();
  Status WriteRun(const std::vector<Entry*>& run);

  Status WriteInPlace(const std::vector<std::vector<Entry*>>& runs, std::vector<Entry*>& written);

  VolumeDevice& device_;
  JournalStore& store_;
  bool journalStored_ = false;  // a journal is stored whose blocks may not be on the medium
  bool stuck_ = false;          // a commit's journal could be neither applied nor taken back
  size_t cleanLimit_;
  std::unordered_map<uint32_t, std::unique_ptr<Entry>> entries_;
  Entry* newestIdle_ = nullptr;
  Entry* oldestIdle_ = nullptr;
  size_t idleCount_ = 0;
  std::vector<JournalRecord> journal_;
  uint64_t serial_ = 1;  // journal level: a block is journaled once per level
  uint64_t serialCounter_ = 1;
  uint64_t generation_ = 0;
  uint64_t deviceWrites_ = 0;
};

inline const uint8_t* NodeCache::Ref::Bytes() const { return entry_->bytes.data(); }

}  // namespace tessaport
