// format IMAGE NAME [--medium 720K|1440K|2880K]: one whole-disk HFS volume.
// format IMAGE NAME:MB [NAME:MB ...]: an Apple partition map with one volume per argument.
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

#include "cli/commands.h"
#include "cli/device_writes.h"
#include "disk/block_device.h"
#include "disk/image/image_attach.h"
#include "format/disk_format.h"
#include "format/floppy_format.h"
#include "format/volume_name.h"
#include "hfs/mac_roman.h"
#include "ui/format_status_text.h"

namespace tessaport {

namespace {

// volumes holds either one plain NAME or NAME:MB items. medium is the raw --medium text, empty
// when the option is not given.
struct FormatArguments {
  std::string image;
  std::vector<std::string> volumes;
  std::string medium;
  bool allowDeviceWrites = false;
};

// The medium index of --medium, or nullopt.
std::optional<uint16_t> ParseMedium(std::string text) {
  // Upper-cased first so that "1440k" matches too; passing unsigned char keeps toupper defined for
  // bytes above 127.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (text == "720K") return kMedium720K;
  if (text == "1440K") return kMedium1440K;
  if (text == "2880K") return kMedium2880K;
  return std::nullopt;
}

// A volume name from the command line in Macintosh characters, or a usage error.
std::optional<std::string> ParseName(CliContext& context, const std::string& utf8) {
  // The name is converted to Mac Roman first, and the validity check runs on the converted text.
  const std::optional<std::string> mac = Utf8ToMacRoman(utf8);
  if (!mac) {
    context.UsageError("'" + utf8 + "' has characters that a Macintosh name cannot hold");
    return std::nullopt;
  }
  if (!IsValidVolumeName(*mac)) {
    context.UsageError(fmt::format("'{}' is not a volume name: it must have 1 to {} characters, "
                                   "no blanks and no colon",
                                   utf8, kMaxFormatNameLength));
    return std::nullopt;
  }
  return mac;
}

// NAME:MB arguments as partition rows, or a usage error.
std::optional<std::vector<PartitionRow>> ParseRows(CliContext& context,
                                                   const std::vector<std::string>& volumes) {
  // The count is checked before any row is parsed, so too many partitions is reported even when a
  // row is also malformed.
  if (volumes.size() > kMaxPartitions) {
    context.UsageError(fmt::format("at most {} partitions", kMaxPartitions));
    return std::nullopt;
  }
  std::vector<PartitionRow> rows;
  for (const std::string& volume : volumes) {
    // The last colon splits off the size, so everything before it is the name. E.g. "Work:40"
    // gives the name "Work" and the size "40".
    const size_t colon = volume.rfind(':');
    if (colon == std::string::npos) {
      context.UsageError("give every partition as NAME:MB ('" + volume + "' has no size)");
      return std::nullopt;
    }
    const std::optional<std::string> name = ParseName(context, volume.substr(0, colon));
    if (!name) return std::nullopt;
    const std::string sizeText = volume.substr(colon + 1);
    uint32_t megabytes = 0;
    const char* end = sizeText.data() + sizeText.size();
    const auto [stop, error] = std::from_chars(sizeText.data(), end, megabytes);
    // from_chars must consume the whole text. "40MB" stops early, " 40" fails at once, and a value
    // past uint32_t gives an error; 0 is refused separately.
    if (sizeText.empty() || error != std::errc() || stop != end || megabytes == 0) {
      context.UsageError("'" + volume + "': the size must be a whole number of megabytes, "
                         "at least 1");
      return std::nullopt;
    }
    rows.push_back({*name, megabytes});
  }
  return rows;
}

void Report(CliContext& context, const FormatArguments& arguments, FormatStatus status,
            const BlockDevice& disk, const std::vector<PartitionRow>& rows) {
  if (status == kFormatOk) return;
  std::string why = FormatStatusText(status);
  // Only this status gets a tailored text, comparing the requested total with the disk's size.
  // E.g. rows of 100 and 60 MB on a disk of 262144 sectors of 512 bytes: 160 MB against 128 MB.
  if (status == kFormatTableTooLarge) {
    uint64_t total = 0;
    for (const PartitionRow& row : rows) total += row.size;
    why = fmt::format("the partitions ({} MB) do not fit on the disk ({} MB)", total,
                      uint64_t{disk.TotalSectors()} * disk.BytesPerSector() / 1048576);
  }
  context.Fail("cannot format '" + arguments.image + "': " + why);
}

void RunFormat(CliContext& context, const FormatArguments& arguments) {
  // A single argument containing a colon makes the whole command partitioned; ParseRows then
  // requires a colon in every argument.
  const bool partitioned = std::any_of(arguments.volumes.begin(), arguments.volumes.end(),
                                       [](const std::string& v) { return v.find(':') != v.npos; });
  // Without any colon, exactly one NAME is allowed; two plain names are a usage error.
  if (!partitioned && arguments.volumes.size() != 1) {
    context.UsageError("give one NAME for a whole-disk volume, or NAME:MB for each partition");
    return;
  }
  std::optional<uint16_t> medium;
  if (!arguments.medium.empty()) {
    medium = ParseMedium(arguments.medium);
    if (!medium) {
      context.UsageError("--medium takes 720K, 1440K or 2880K");
      return;
    }
    // The value is parsed before this conflict check, so a bad --medium is reported ahead of a
    // --medium used with partitions.
    if (partitioned) {
      context.UsageError("--medium is for a whole-disk volume on a floppy image");
      return;
    }
  }
  // Only one of rows and name is filled. Report reads rows only for the table-too-large text.
  std::vector<PartitionRow> rows;
  std::optional<std::string> name;
  if (partitioned) {
    auto parsed = ParseRows(context, arguments.volumes);
    if (!parsed) return;
    rows = std::move(*parsed);
  } else {
    name = ParseName(context, arguments.volumes.front());
    if (!name) return;
  }

  // All arguments are checked before this point, so a usage error never attaches or locks
  // anything.
  const CliAttachResult attached =
      AttachImageOrDevice(context, arguments.image, arguments.allowDeviceWrites);
  if (!attached.unit) {
    context.Fail(attached.error);
    return;
  }
  const uint16_t unit = *attached.unit;
  BlockDevice disk(context.disks);
  // A failed selection gives kKindNone rather than ending the run here.
  const uint16_t kind = disk.SelectDevice(unit).ValueOr(kKindNone);
  const std::string& image = arguments.image;

  // Checked before the branches by kind, so a drive without consent is refused even when its kind
  // would be rejected anyway.
  if (!ConfirmDeviceWrite(context, disk, image, arguments.allowDeviceWrites)) return;
  if (kind == kKindCdRom) {
    context.Fail("cannot format '" + image + "': a CD image cannot be written");
  } else if (IsMacFloppyKind(kind)) {
    if (partitioned) {
      context.Fail("cannot format '" + image + "': a floppy image holds one volume (give NAME, "
                   "not NAME:MB)");
      return;
    }
    // Without --medium, the floppy keeps the medium its kind implies.
    const uint16_t index = medium.value_or(FloppyMediumOfKind(kind)->index);
    Report(context, arguments, FormatFloppy(context.disks, unit, kind, *name, index), disk, rows);
  } else if (medium) {
    // The kind comes from the attached unit, so --medium on a non-floppy is found only after
    // attaching.
    context.UsageError("--medium is for floppy images ('" + image + "' is not one)");
  } else if (partitioned) {
    Report(context, arguments, PartitionHardDisk(context.disks, unit, kind, rows), disk, rows);
  } else {
    Report(context, arguments, InitializeWholeDisk(context.disks, unit, *name), disk, rows);
  }
}

}  // namespace

void AddFormatCommand(CLI::App& app, CliContext& context) {
  auto* command = app.add_subcommand(
      "format",
      "Make a disk image one HFS volume (NAME), or partition it (NAME:MB for each volume)");
  // CLI11 writes the parsed values after this function returns, so they live in a shared_ptr that
  // the callback copies.
  auto arguments = std::make_shared<FormatArguments>();
  command->add_option("IMAGE", arguments->image, "The disk image (or drive: /dev/sdb) to format")
      ->required();
  command->add_option("VOLUME", arguments->volumes,
                      "NAME for one whole-disk volume, or NAME:MB for each partition, in order")
      ->required();
  command->add_option("--medium", arguments->medium,
                      "Floppies: format as 720K, 1440K or 2880K (default: the image's or drive's)");
  AddDeviceWritesFlag(*command, arguments->allowDeviceWrites);
  AddWaitOption(*command, context);
  command->callback([&context, arguments] { RunFormat(context, *arguments); });
}

}  // namespace tessaport
