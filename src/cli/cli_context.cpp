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

AttachResult AttachImageOrDevice(CliContext& context, const std::string& path,
                                 bool allowDeviceWrites) {
  const std::optional<MachineDrives::Lookup> device = context.machine.FindDevice(path);
  if (!device) return AttachImage(context.disks, path);
  if (!device->drive) return {std::nullopt, device->error};
  return context.machine.Attach(context.disks.units, *device->drive, allowDeviceWrites);
}

bool AttachImages(CliContext& context, const std::vector<std::string>& paths) {
  for (const bool devices : {true, false}) {
    for (const std::string& path : paths) {
      if (context.machine.FindDevice(path).has_value() != devices) continue;
      const AttachResult result = AttachImageOrDevice(context, path);
      if (!result.unit) {
        context.Fail(result.error);
        return false;
      }
    }
  }
  return true;
}

}  // namespace tessaport
