#include "cli/volume_session.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "hfs/mac_roman.h"

namespace tessaport {

bool SelectImageVolume(CliContext& context, const std::string& image, int index,
                       VolumeDevice& device, bool readOnly) {
  if (!AttachImages(context, {image}, readOnly)) return false;
  if (device.ScanVolumes() == 0) {
    context.Fail("the disk layer is not usable (no transfer buffers)");
    return false;
  }
  const int count = device.VolumeCount();
  if (count == 0) {
    context.Fail(fmt::format("'{}' holds no Macintosh HFS volume", image));
    return false;
  }
  if (index < 0 || index >= count) {
    context.Fail(fmt::format("'{}' has no volume {} (it has {})", image, index, count));
    return false;
  }
  if (device.SelectVolume(static_cast<int16_t>(index)) == kKindNone) {
    context.Fail(fmt::format("cannot reach volume {} of '{}'", index, image));
    return false;
  }
  return true;
}

bool MountImageVolume(CliContext& context, const std::string& image, int index,
                      MountedVolume& volume) {
  if (!SelectImageVolume(context, image, index, volume)) return false;
  switch (volume.MountVolume()) {
    case kMountOk:
      return true;
    case kMountReadFailed:
      context.Fail(fmt::format("cannot read the volume on '{}'", image));
      return false;
    case kMountNoMemory:
      context.Fail(fmt::format("not enough memory to mount the volume on '{}'", image));
      return false;
    default:
      context.Fail(fmt::format("'{}' is not a valid Macintosh HFS volume", image));
      return false;
  }
}

std::optional<std::string> MacPathArgument(CliContext& context, const std::string& utf8) {
  std::optional<std::string> macPath = Utf8ToMacRoman(utf8);
  if (!macPath) {
    context.UsageError(fmt::format("'{}' holds a character that Macintosh names cannot hold", utf8));
  }
  return macPath;
}

void AddVolumeOption(CLI::App& command, int& index) {
  command.add_option("--volume", index, "Entry of the Volume list to open (default 0)")
      ->check(CLI::NonNegativeNumber);
}

}  // namespace tessaport
