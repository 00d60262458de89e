#include "disk/journal_replay.h"

#include <memory>
#include <vector>

namespace tessaport {

namespace {

// Writes the blocks in their order (a later copy of a block wins), then flushes.
bool WriteInPlace(VolumeDevice& device, std::vector<JournalBlock>& blocks) {
  for (JournalBlock& block : blocks) {
    if (device.WriteDeviceBlocks(block.address, 1, block.bytes.data()) != kStatusOk) return false;
  }
  return device.Flush() == kStatusOk;
}

}  // namespace

ReplayOutcome ReplayJournal(VolumeDevice& device, JournalStore& store, bool mayWrite) {
  device.SetOverlay({});
  std::vector<uint8_t> bytes;
  if (store.Load(bytes) != kStatusOk) return ReplayOutcome::kUnreadable;
  std::vector<JournalBlock> blocks;
  const bool writable = mayWrite && !device.ReadOnly() && store.Writable();
  switch (ParseJournal(bytes, device.DeviceBlocks(), blocks)) {
    case JournalState::kEmpty:
      return ReplayOutcome::kNothing;
    case JournalState::kUnusable:
      // Its commit record never reached the disk, so neither did any of its blocks.
      if (writable) (void)store.Clear();
      return ReplayOutcome::kDiscarded;
    case JournalState::kComplete:
      break;
  }
  // A journal that stays after its blocks were written would be replayed again over later
  // changes: the volume is then used from memory, read-only, as when it cannot be written.
  if (writable && WriteInPlace(device, blocks) && store.Clear() == kStatusOk) {
    return ReplayOutcome::kReplayed;
  }
  device.SetOverlay(blocks);
  return ReplayOutcome::kReplayedInMemory;
}

void DiscardJournal(BlockDevice& device) {
  if (std::unique_ptr<JournalStore> journal = device.OpenJournal()) (void)journal->Clear();
}

}  // namespace tessaport
