// devices: this machine's drives as units, one tab-separated line each: unit, kind, size in
// bytes, rw or ro, name. A drive that cannot be written says why on stderr.
#include <fmt/format.h>

#include "cli/commands.h"
#include "disk/block_device.h"
#include "ui/drive_texts.h"

namespace tessaport {

namespace {

void RunDevices(CliContext& context) {
  // Attaching opens for reading only; writes would be allowed, so that what is read-only
  // shows the drive's own state.
  const MachineDrives::Attached attached = context.machine.AttachAll(context.disks.units, true);
  for (const DriveProblem& skipped : attached.skipped) context.Note(SkippedDriveNote(skipped));
  if (attached.drives.empty()) context.Note("no drives found");
  for (const MachineDrives::AttachedDrive& drive : attached.drives) {
    const uint16_t unit = drive.unit;
    BlockDevice device(context.disks);
    const DiskResult<uint16_t> kind = device.SelectDevice(unit);
    if (!kind || !device.Host()) continue;
    const HostDrive& host = *device.Host();
    context.out << fmt::format("{}\t{}\t{}\t{}\t{}\n", unit, *kind, host.bytes,
                               device.ReadOnly() ? "ro" : "rw", device.Name());
    if (device.ReadOnly()) context.Note(host.path + " is read-only: " + ReadOnlyReasonText(host));
  }
}

}  // namespace

void AddDevicesCommand(CLI::App& app, CliContext& context) {
  auto* command = app.add_subcommand("devices", "List this machine's drives as units");
  command->callback([&context] { RunDevices(context); });
}

}  // namespace tessaport
