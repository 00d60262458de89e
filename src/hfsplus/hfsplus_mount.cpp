/*
 * Recognises and mounts HFS+ volumes. The probe checks the signature in the raw first blocks, then
 * mounts a throwaway volume only to read the name from the catalog. The mount keeps the volume it
 * built only when mounting succeeds.
 */
#include "hfsplus/hfsplus_mount.h"

#include "disk/big_endian.h"
#include "hfsplus/hfsplus_layout.h"
#include "hfsplus/hfsplus_volume.h"

namespace tessaport {

namespace {

constexpr char kUnnamed[] = "Untitled";
constexpr size_t kMdbVolumeName = 36;  // length byte + at most 27 characters
constexpr size_t kMaxMdbNameLength = 27;

}  // namespace

std::optional<std::string> ProbeHfsPlusVolume(std::span<const uint8_t> firstBlocks,
                                              BlockDevice& partition) {
  const size_t at = size_t{hfsplus::kHeaderBlock} * kBlockSize;
  // Block 2 must lie inside the bytes given.
  if (firstBlocks.size() < at + kBlockSize) return std::nullopt;
  const uint8_t* block = firstBlocks.data() + at;
  const uint16_t signature = GetU16(block);
  std::string fallback = kUnnamed;
  if (signature == hfsplus::kHfsSignature) {
    if (GetU16(block + hfsplus::kMdbEmbedSigWord) != hfsplus::kSignaturePlus) return std::nullopt;
    const size_t length = std::min<size_t>(block[kMdbVolumeName], kMaxMdbNameLength);
    // The wrapper's own name, at most 27 bytes, stands in if the catalog cannot be read.
    if (length > 0) fallback.assign(reinterpret_cast<const char*>(block + kMdbVolumeName + 1), length);
  } else if (signature != hfsplus::kSignaturePlus && signature != hfsplus::kSignatureX) {
    return std::nullopt;
  }
  // A partition size of 0 skips the truncation measure, which the probe does not need.
  HfsPlusVolume volume(partition, 0);
  if (volume.Mount() != MountResult::kOk) return fallback;
  return volume.MacRomanVolumeName();
}

VolumeMount MountHfsPlusVolume(VolumeDevice& device, MountMode) {
  // The partition size lets Mount record how much of the volume lies past the partition's end.
  auto volume = std::make_unique<HfsPlusVolume>(device, device.PartitionBlocks());
  VolumeMount mount;
  mount.result = volume->Mount();
  if (mount.result == MountResult::kOk) mount.volume = std::move(volume);
  return mount;
}

}  // namespace tessaport
