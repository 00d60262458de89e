// Settling a drive's redo journal before a volume on it is read: a whole journal is
// written in place (then flushed, then removed), or, when the drive or the journal cannot
// be written, laid over the device's reads for this session; a journal cut short is
// discarded, for nothing of its commit reached the device.
#pragma once

#include <cstdint>

#include "disk/journal_store.h"
#include "disk/volume_device.h"

namespace tessaport {

enum class ReplayOutcome : uint8_t {
  kNothing,           // no journal
  kReplayed,          // a whole commit was written in place and its journal removed
  kReplayedInMemory,  // reads see the commit; the device holds it only once replayed
  kDiscarded,         // a journal cut short or damaged: the device is used as it is
  kUnreadable,        // the journal could not be read
};

// `mayWrite` is false when this program holds no write lock on the drive: another program
// may be in the middle of a commit, so its journal is neither written in place nor removed.
[[nodiscard]] ReplayOutcome ReplayJournal(VolumeDevice& device, JournalStore& store,
                                          bool mayWrite = true);

// Removes the selected unit's journal unread: formatting replaces everything on the disk,
// and a journal a crash left would otherwise be replayed over the new volumes.
void DiscardJournal(BlockDevice& device);

}  // namespace tessaport
