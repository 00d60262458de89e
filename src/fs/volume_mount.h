// What mounting a volume answers: the result, what was done with a journal a crash left
// (said even when the mount fails), and the mounted volume.
#pragma once

#include <memory>

#include "disk/journal_replay.h"
#include "fs/mac_volume.h"
#include "fs/volume_results.h"

namespace tessaport {

struct VolumeMount {
  MountResult result = MountResult::kNotHfs;
  ReplayOutcome replay = ReplayOutcome::kNothing;
  std::unique_ptr<MacVolume> volume;  // only when result is kOk
};

}  // namespace tessaport
