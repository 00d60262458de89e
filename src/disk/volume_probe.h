// What the volume scan asks of the file systems above the disk layer: whether the first
// blocks of a partition (or of a whole device) hold a volume, of which file system, and
// its name. The disk layer walks devices and partition maps; it knows no file system.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tessaport {

class BlockDevice;

// The file system of a Volume list entry. kUnknown: not read yet (a drive whose medium may
// change), found out when the volume is mounted.
enum class FileSystemKind : uint8_t { kUnknown, kHfs, kMfs, kHfsPlus };

struct ProbedVolume {
  FileSystemKind kind = FileSystemKind::kUnknown;
  std::string name;  // Macintosh characters
};

class VolumeProbe {
 public:
  // How many 512-byte blocks from the partition's start a probe is given.
  static constexpr uint16_t kBlocks = 3;

  virtual ~VolumeProbe() = default;
  // `firstBlocks` holds kBlocks blocks; nothing when no file system recognises them. A file
  // system whose volume name lies deeper (HFS+: in its catalog) reads it through
  // `partition`, whose 512-byte blocks count from the partition's start.
  virtual std::optional<ProbedVolume> Probe(std::span<const uint8_t> firstBlocks,
                                            BlockDevice& partition) const = 0;
};

}  // namespace tessaport
