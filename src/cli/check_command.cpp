// check IMAGE: verifies a volume's structures without changing anything. One summary line
// when they are consistent; otherwise one line per problem and exit code 1.
//
// check --repair IMAGE: the same check, then the repair of what it found (one line per
// repair) and the check again. Damage the repair cannot set right safely is listed and the
// volume left as it was, exit code 1.
#include <fmt/format.h>

#include "cli/cli_context.h"
#include "cli/commands.h"
#include "cli/volume_session.h"
#include "disk/image/image_drive.h"
#include "hfs/volume_check.h"
#include "hfs/volume_repair.h"
#include "mount/file_systems.h"

namespace tessaport {

namespace {

// The check knows HFS only: another file system's volume is refused before it is read (an
// HFS+ volume in an HFS wrapper is an HFS volume too, which a repair must not touch).
bool CheckableVolume(CliContext& context, const std::string& image, const VolumeDevice& device) {
  const FileSystemKind kind = device.SelectedFileSystem();
  if (kind == FileSystemKind::kHfs || kind == FileSystemKind::kUnknown) return true;
  context.Fail(fmt::format("the volume on '{}' is an {} volume: check reads HFS volumes only",
                           image, FileSystemName(kind)));
  return false;
}

VerifyResult CheckSelectedVolume(VolumeDevice& device) {
  // The partition's size places the alternate MDB of a volume that does not start the disk.
  return VerifyVolume(device, {device.PartitionBlocks()});
}

std::string Summary(const VerifyResult& result) {
  const VerifiedCounts& c = result.counts;
  return fmt::format(
      "{}: consistent: {} files, {} folders, {} B-tree nodes, {} allocation blocks ({} in use)\n",
      result.volumeName, c.files, c.folders, c.treeNodes, c.allocationBlocks, c.usedBlocks);
}

void ListFindings(CliContext& context, const std::vector<VerifyFinding>& findings,
                  uint32_t unlisted) {
  for (const VerifyFinding& finding : findings) context.out << finding.text << '\n';
  if (unlisted > 0) context.out << fmt::format("... and {} more problems\n", unlisted);
}

// The summary of a clean result; the findings of another, and exit code 1.
void Report(CliContext& context, const VerifyResult& result) {
  if (result.Clean()) {
    context.out << Summary(result);
    return;
  }
  ListFindings(context, result.findings, result.unlisted);
  context.exitCode = kExitFailed;
}

// What a checksum covers: "data fork", "blkx table 2", "master".
std::string ChecksumScopeText(const ImageChecksumReport& report) {
  switch (report.scope) {
    case ChecksumScope::kDataFork: return "data fork";
    case ChecksumScope::kTable: return fmt::format("blkx table {}", report.table);
    case ChecksumScope::kMaster: return "master";
  }
  return "checksum";
}

// The checksums an image format keeps of its data (a UDIF image's data fork, blkx tables and
// master checksum): a line each. One that does not match, or whose bytes cannot be read,
// makes the exit code 1; one of a kind this program does not compute is named as such.
void ReportImageChecksums(CliContext& context, const std::string& image,
                          const VolumeDevice& device) {
  const auto drive =
      std::dynamic_pointer_cast<ImageDrive>(context.disks.units.Find(device.Unit()));
  if (!drive) return;
  for (const ImageChecksumReport& report : drive->Store().VerifyChecksums()) {
    const std::string what = ChecksumScopeText(report);
    switch (report.state) {
      case ChecksumState::kMatches:
        context.out << fmt::format("{}: {} CRC-32 matches ({:08X})\n", image, what,
                                   report.computed);
        break;
      case ChecksumState::kDoesNotMatch:
        context.out << fmt::format(
            "{}: {} CRC-32 does not match: the image says {:08X}, its data gives {:08X}\n", image,
            what, report.stored, report.computed);
        context.exitCode = kExitFailed;
        break;
      case ChecksumState::kUnreadable:
        context.out << fmt::format("{}: {} CRC-32 could not be checked: its data cannot be read\n",
                                   image, what);
        context.exitCode = kExitFailed;
        break;
      case ChecksumState::kNone:
        context.out << fmt::format("{}: {} has no checksum\n", image, what);
        break;
      case ChecksumState::kNotComputed:
        context.out << fmt::format(
            "{}: {} checksum is of type {} ({} bits), which this program does not compute: "
            "not checked\n",
            image, what, report.type, report.bits);
        break;
    }
  }
}

void RunCheck(CliContext& context, const std::string& image, int index) {
  VolumeDevice device(context.disks);
  if (!SelectImageVolume(context, image, index, device, true)) return;
  // The image's own checksums whatever the volume inside (an HFS+ volume is not checked).
  ReportImageChecksums(context, image, device);
  if (!CheckableVolume(context, image, device) || !SettleJournalForReading(context, image, device)) {
    return;
  }
  const int exitCode = context.exitCode;
  Report(context, CheckSelectedVolume(device));
  if (exitCode != kExitOk) context.exitCode = exitCode;
}

const char* RepairFailure(RepairStatus status) {
  switch (status) {
    case RepairStatus::kReadOnly:
      return "the volume is locked or cannot be written";
    case RepairStatus::kWriteFailed:
      return "the repairs could not be written";
    default:
      return "the volume is not as its check found it";
  }
}

// The image is attached for writing, and the volume mounted only once its check holds
// nothing the repair refuses: a refused volume is read and never written.
void RunRepair(CliContext& context, const std::string& image, int index) {
  VolumeSession session(context.disks);
  // A journal a crash left is settled in place first: the repair starts from the volume as
  // its last commit left it.
  if (!SelectImageVolume(context, image, index, session.device) ||
      !CheckableVolume(context, image, session.device) ||
      !SettleJournalForReading(context, image, session.device)) {
    return;
  }
  const VerifyResult before = CheckSelectedVolume(session.device);
  const RepairPlan plan = PlanRepair(before);
  if (plan.Refused()) {
    ListFindings(context, plan.refused, plan.unlisted);
    context.Fail(
        fmt::format("'{}': the volume has damage that no repair can set right safely "
                    "(listed above): nothing was changed",
                    image));
    return;
  }
  if (plan.repairs.empty()) {
    context.out << Summary(before) << "nothing to repair: nothing was changed\n";
    return;
  }
  if (!MountVolumeForRepair(context, image, session)) return;
  std::vector<std::string> done;
  const RepairStatus status = RepairVolume(*session.volume, plan, done);
  for (const std::string& line : done) context.out << "repaired: " << line << '\n';
  if (status != RepairStatus::kRepaired) {
    session.volume->ReleaseWithoutFlush();
    context.Fail(fmt::format("'{}' could not be repaired: {}{}", image, RepairFailure(status),
                             done.empty() ? ": nothing was changed" : ""));
    return;
  }
  session.volume->Unmount();
  context.out << "checked again after the repair:\n";
  Report(context, CheckSelectedVolume(session.device));
}

}  // namespace

void AddCheckCommand(CLI::App& app, CliContext& context) {
  auto* command = app.add_subcommand(
      "check", "Verify a volume's structures (reports problems, changes nothing without --repair)");
  auto image = std::make_shared<std::string>();
  auto index = std::make_shared<int>(0);
  auto repair = std::make_shared<bool>(false);
  command->add_option("IMAGE", *image, "Disk image file")->required();
  command->add_flag("--repair", *repair,
                    "Set right what an interrupted write left (counts, bitmap and node map "
                    "bits, missing threads, the cleanly-unmounted bit); refuses other damage");
  AddVolumeOption(*command, *index);
  AddWaitOption(*command, context);
  command->callback([&context, image, index, repair] {
    if (*repair) {
      RunRepair(context, *image, *index);
    } else {
      RunCheck(context, *image, *index);
    }
  });
}

}  // namespace tessaport
