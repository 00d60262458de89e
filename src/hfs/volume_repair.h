// The volume repair: sets right what a write that stopped part-way (a kill, a crash, a
// power cut) can leave, where the right value follows from the rest of the volume and
// setting it loses nothing: the MDB's counts, free block count and next catalog ID, folder
// valences, the B-tree headers' leaf record and free node counts, the bits of the
// Allocation bitmap and of the node maps against what uses them, missing threads (rebuilt
// from the records they belong to) and the cleanly-unmounted attribute.
//
// It acts on the findings of VerifyVolume and on nothing else. Any finding beyond those
// (broken links, bad keys, keys out of order, blocks in two files, extents past the
// volume's end, a thread with no record, ...) puts the volume's structure itself in doubt:
// the repair then refuses the whole volume and writes nothing.
//
// Every repair goes into one transaction, committed as every change is; the flush after it
// marks the volume cleanly unmounted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fs/volume_results.h"
#include "hfs/volume_check.h"

namespace tessaport {

class MacVolume;

enum class [[nodiscard]] RepairStatus : uint8_t {
  kRepaired,
  kNothingToRepair,
  kRefused,      // damage no repair can prove: nothing was written
  kReadOnly,     // the volume is locked or its disk cannot be written: nothing was written
  kFailed,       // the volume is not as its check found it: nothing was written
  kWriteFailed,  // the commit failed: nothing of it remains
};

// Whether a repair can set the problem right from the rest of the volume.
bool IsRepairable(VerifyProblem problem);

// A check's findings, sorted into what the repair sets right and what it refuses.
struct RepairPlan {
  std::vector<VerifyFinding> repairs;
  std::vector<VerifyFinding> refused;
  uint32_t unlisted = 0;  // findings the check counted but did not list

  bool Refused() const { return !refused.empty() || unlisted > 0; }
};

RepairPlan PlanRepair(const VerifyResult& result);

// Readies a mounted HFS volume for the repair (MountedVolume::PrepareForRepair); a volume
// of another file system answers kReadOnly.
WriteReadiness PrepareForRepair(MacVolume& volume);

// Carries out a plan that refuses nothing on `volume`, an HFS volume mounted for writing on
// the device that was checked and not changed since, and appends one line per repair to
// `done`. A volume of another file system answers kReadOnly.
RepairStatus RepairVolume(MacVolume& volume, const RepairPlan& plan,
                          std::vector<std::string>& done);

}  // namespace tessaport
