// The file systems this program reads, one entry each: how to recognise a volume from a
// partition's first blocks, and how to mount it. A new file system is one entry here and
// its own folder beside src/hfs.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "disk/volume_device.h"
#include "disk/volume_probe.h"
#include "fs/volume_mount.h"

namespace tessaport {

struct FileSystem {
  FileSystemKind kind;
  const char* name;  // "HFS"
  // The volume's name when `firstBlocks` (VolumeProbe::kBlocks blocks) hold one; `partition`
  // reads further blocks from the partition's start.
  std::optional<std::string> (*probe)(std::span<const uint8_t> firstBlocks, BlockDevice& partition);
  // Mounts the volume selected on the device; the device must outlive it.
  VolumeMount (*mount)(VolumeDevice& device, MountMode mode);
};

std::span<const FileSystem> FileSystems();
// "HFS", "HFS+", "MFS"; "" for kUnknown.
const char* FileSystemName(FileSystemKind kind);
// Null for kUnknown.
const FileSystem* FindFileSystem(FileSystemKind kind);

// The scan's probe: the first file system that recognises the blocks.
class FileSystemProbe : public VolumeProbe {
 public:
  std::optional<ProbedVolume> Probe(std::span<const uint8_t> firstBlocks,
                                    BlockDevice& partition) const override;
};

// Mounts the volume selected on the device as a volume of `kind`; kUnknown reads its first
// blocks to find out (kNotHfs when no file system knows them).
VolumeMount MountVolume(VolumeDevice& device, FileSystemKind kind,
                        MountMode mode = MountMode::kAsTheDiskAllows);

// Mounts the volume selected with VolumeDevice::SelectVolume, of its entry's file system.
VolumeMount MountSelectedVolume(VolumeDevice& device, MountMode mode = MountMode::kAsTheDiskAllows);

}  // namespace tessaport
