// What keeps changes out of a volume that cannot take them safely: a volume cut short by
// the end of its disk, and one whose structures are damaged where a change would build on
// the damage (a node the map calls free is handed out again and overwritten, a block the
// bitmap calls free goes to a second file, a bad key sends an insertion astray).
#include <algorithm>

#include "hfs/mounted_volume.h"
#include "hfs/volume_check.h"

namespace tessaport {

namespace {

// Findings that leave every structure a change walks or allocates from sound: counts that
// are only reported, names, the alternate MDB, and the mild findings.
bool SpreadsOnWrite(VerifyProblem problem) {
  if (IsMildProblem(problem)) return false;
  switch (problem) {
    case VerifyProblem::kVolumeCounts:
    case VerifyProblem::kRecordCount:
    case VerifyProblem::kAlternateMdb:
    case VerifyProblem::kVolumeName:
    case VerifyProblem::kVolumeAttributes:
      return false;
    default:
      return true;
  }
}

}  // namespace

void MountedVolume::MeasureTruncation() {
  missingBytes_ = 0;
  const uint64_t deviceBlocks =
      uint64_t{device_.TotalSectors()} * device_.BytesPerSector() / kBlockSize;
  if (deviceBlocks == 0) return;  // a drive that does not tell its size
  const uint64_t deviceRoom =
      deviceBlocks > device_.PartitionStart() ? deviceBlocks - device_.PartitionStart() : 0;
  const uint64_t room = device_.PartitionBlocks() != 0
                            ? std::min<uint64_t>(device_.PartitionBlocks(), deviceRoom)
                            : deviceRoom;
  // The allocation blocks, then the alternate MDB and the last reserved block.
  const uint64_t needed = firstAllocBlock_ +
                          uint64_t{mdb_.View().AllocBlocks()} * blocksPerAllocBlock_ +
                          mdb::kAlternateFromEnd;
  if (needed > room) missingBytes_ = (needed - room) * kBlockSize;
}

WriteReadiness MountedVolume::PrepareForChanges() {
  if (!mounted_) return WriteReadiness::kReadOnly;
  if (readiness_) return *readiness_;
  if (missingBytes_ != 0) {
    readiness_ = WriteReadiness::kTruncated;
  } else if (readOnly_) {
    readiness_ = WriteReadiness::kReadOnly;
  } else {
    const VerifyResult checked = VerifyVolume(device_, {device_.PartitionBlocks()});
    const bool damaged =
        std::any_of(checked.findings.begin(), checked.findings.end(),
                    [](const VerifyFinding& finding) { return SpreadsOnWrite(finding.problem); });
    readiness_ = damaged ? WriteReadiness::kDamaged : WriteReadiness::kReady;
    if (damaged) readOnly_ = true;
  }
  return *readiness_;
}

WriteReadiness MountedVolume::PrepareForRepair() {
  if (!mounted_) return WriteReadiness::kReadOnly;
  if (!readiness_ && missingBytes_ == 0 && !readOnly_) readiness_ = WriteReadiness::kReady;
  return PrepareForChanges();
}

}  // namespace tessaport
