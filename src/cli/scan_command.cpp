// scan [IMAGE...]: the Volume list, one tab-separated line per volume; without IMAGE, of the
// machine's drives.
#include <fmt/format.h>

#include "cli/commands.h"
#include "disk/volume_device.h"
#include "mount/volume_scan.h"
#include "hfs/mac_roman.h"
#include "ui/drive_texts.h"

namespace tessaport {

namespace {

// With no IMAGE, every drive of the machine is attached and each skipped drive only adds a note,
// so the scan goes on with the rest. With IMAGE, AttachImages is asked for read-only attachment,
// and a failure there ends the command.
void RunScan(CliContext& context, const std::vector<std::string>& images) {
  if (images.empty()) {
    const MachineDrives::Attached attached = context.machine.AttachAll(context.disks.units, false);
    for (const DriveProblem& skipped : attached.skipped) context.Note(SkippedDriveNote(skipped));
  } else if (!AttachImages(context, images, true)) {
    return;
  }
  VolumeDevice device(context.disks);
  // ScanVolumes fills the Volume list on `device`, and its only failure is reported as missing
  // transfer buffers.
  if (!ScanVolumes(device)) {
    context.Fail("the disk layer is not usable (no transfer buffers)");
    return;
  }
  if (device.VolumeCount() == 0) context.Note("No Mac HFS volumes found!");
  for (int16_t i = 0; i < device.VolumeCount(); ++i) {
    const VolumeEntry& entry = device.Volumes()[i];
    // A separate BlockDevice probes each entry's unit, so the selection on `device` is not
    // touched. A unit that no longer answers prints kKindNone instead of failing the line.
    BlockDevice probe(context.disks);
    const uint16_t kind = probe.SelectDevice(entry.unit).ValueOr(kKindNone);
    // The columns are list index, unit, kind, partition start, and the volume name converted from
    // Mac Roman to UTF-8.
    context.out << fmt::format("{}\t{}\t{}\t{}\t{}\n", i, entry.unit, kind, entry.partitionStart,
                               MacRomanToUtf8(entry.name));
  }
}

}  // namespace

void AddScanCommand(CLI::App& app, CliContext& context) {
  auto* command = app.add_subcommand(
      "scan", "List the HFS volumes on disk images, or on this machine's drives without IMAGE");
  // The vector is shared so that it outlives AddScanCommand. The callback holds it by value and
  // `context` by reference, so the context must outlive the app.
  auto images = std::make_shared<std::vector<std::string>>();
  command->add_option("IMAGE", *images, "Disk image files or drives (/dev/sdb)");
  AddWaitOption(*command, context);
  command->callback([&context, images] { RunScan(context, *images); });
}

}  // namespace tessaport
