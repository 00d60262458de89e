// check IMAGE: verifies a volume's structures without changing anything. One summary line
// when they are consistent; otherwise one line per problem and exit code 1.
#include <fmt/format.h>

#include "cli/commands.h"
#include "cli/volume_session.h"
#include "hfs/volume_check.h"

namespace tessaport {

namespace {

void RunCheck(CliContext& context, const std::string& image, int index) {
  VolumeDevice device(context.disks);
  if (!SelectImageVolume(context, image, index, device, true) ||
      !SettleJournalForReading(context, image, device)) {
    return;
  }
  // The partition's size places the alternate MDB of a volume that does not start the disk.
  const VerifyResult result = VerifyVolume(device, {device.PartitionBlocks()});
  if (result.Clean()) {
    const VerifiedCounts& c = result.counts;
    context.out << fmt::format(
        "{}: consistent: {} files, {} folders, {} B-tree nodes, {} allocation blocks ({} in use)\n",
        result.volumeName, c.files, c.folders, c.treeNodes, c.allocationBlocks, c.usedBlocks);
    return;
  }
  for (const VerifyFinding& finding : result.findings) context.out << finding.text << '\n';
  if (result.unlisted > 0) {
    context.out << fmt::format("... and {} more problems\n", result.unlisted);
  }
  context.exitCode = kExitFailed;
}

}  // namespace

void AddCheckCommand(CLI::App& app, CliContext& context) {
  auto* command = app.add_subcommand(
      "check", "Verify a volume's structures (reports problems, changes nothing)");
  auto image = std::make_shared<std::string>();
  auto index = std::make_shared<int>(0);
  command->add_option("IMAGE", *image, "Disk image file")->required();
  AddVolumeOption(*command, *index);
  AddWaitOption(*command, context);
  command->callback([&context, image, index] { RunCheck(context, *image, *index); });
}

}  // namespace tessaport
