#include "cli/cli_context.h"

#include "disk/image/image_attach.h"

namespace tessaport {

void CliContext::Fail(const std::string& message) {
  err << "tessaport-cli: " << message << '\n';
  exitCode = kExitFailed;
}

void CliContext::UsageError(const std::string& message) {
  err << "tessaport-cli: " << message << '\n';
  exitCode = kExitUsage;
}

void CliContext::Note(const std::string& message) { err << "tessaport-cli: " << message << '\n'; }

namespace {

AttachResult AttachDevice(CliContext& context, const MachineDrives::Lookup& device,
                          bool allowDeviceWrites) {
  if (!device.drive) return {std::nullopt, device.error};
  return context.machine.Attach(context.disks.units, *device.drive, allowDeviceWrites);
}

}  // namespace

AttachResult AttachImageOrDevice(CliContext& context, const std::string& path,
                                 bool allowDeviceWrites) {
  const std::optional<MachineDrives::Lookup> device = context.machine.FindDevice(path);
  return device ? AttachDevice(context, *device, allowDeviceWrites)
                : AttachImage(context.disks, path);
}

bool AttachImages(CliContext& context, const std::vector<std::string>& paths, bool readOnly) {
  for (const bool devices : {true, false}) {
    for (const std::string& path : paths) {
      const std::optional<MachineDrives::Lookup> device = context.machine.FindDevice(path);
      if (device.has_value() != devices) continue;
      const AttachResult result = device ? AttachDevice(context, *device, false)
                                         : AttachImage(context.disks, path, readOnly);
      if (!result.unit) {
        context.Fail(result.error);
        return false;
      }
    }
  }
  return true;
}

}  // namespace tessaport
