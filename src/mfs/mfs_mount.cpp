/*
 * Recognizes and mounts MFS volumes. ProbeMfsVolume checks the Master Directory Block's signature
 * and returns the volume name; MountMfsVolume builds an MfsVolume and hands it out only when its
 * Mount succeeds.
 */
#include "mfs/mfs_mount.h"

#include "disk/big_endian.h"
#include "mfs/mfs_layout.h"
#include "mfs/mfs_volume.h"

namespace tessaport {

std::optional<std::string> ProbeMfsVolume(std::span<const uint8_t> firstBlocks) {
  const size_t at = size_t{mfs::kMdbBlock} * kBlockSize;
  // Input too short to hold the whole Master Directory Block is not taken as MFS.
  if (firstBlocks.size() < at + kBlockSize) return std::nullopt;
  const uint8_t* mdb = firstBlocks.data() + at;
  if (GetU16(mdb + mfs::kSigWord) != mfs::kSignature) return std::nullopt;
  // An oversized length byte is clamped to 27, keeping the read inside the name field.
  const size_t length = std::min<size_t>(mdb[mfs::kVN], mfs::kMaxNameLength);
  return std::string(reinterpret_cast<const char*>(mdb + mfs::kVN + 1), length);
}

VolumeMount MountMfsVolume(VolumeDevice& device, MountMode) {
  auto volume = std::make_unique<MfsVolume>(device);
  VolumeMount mount;
  mount.result = volume->Mount();
  // On failure the volume is destroyed and only the result is returned.
  if (mount.result == MountResult::kOk) mount.volume = std::move(volume);
  return mount;
}

}  // namespace tessaport
