// info IMAGE: the mounted volume's name, allocation block size and count, free space, and
// its file and folder counts.
#include <fmt/format.h>

#include "cli/commands.h"
#include "cli/volume_session.h"
#include "disk/big_endian.h"
#include "hfs/mac_roman.h"
#include "hfs/mdb_layout.h"

namespace tessaport {

namespace {

void RunInfo(CliContext& context, const std::string& image, int index) {
  MountedVolume volume(context.disks);
  if (!MountImageVolume(context, image, index, volume)) return;
  const uint8_t* m = volume.Mdb();
  context.out << fmt::format(
      "name: {}\nallocation block size: {}\nallocation blocks: {}\nfree bytes: {}\n"
      "files: {}\nfolders: {}\n",
      MacRomanToUtf8(volume.VolumeName()), volume.AllocBlockSize(), GetU16(m + mdb::kNmAlBlks),
      volume.FreeBytes(), GetU32(m + mdb::kFilCnt), GetU32(m + mdb::kDirCnt));
}

}  // namespace

void AddInfoCommand(CLI::App& app, CliContext& context) {
  auto* command = app.add_subcommand("info", "Show a volume's name, size, free space and counts");
  auto image = std::make_shared<std::string>();
  auto index = std::make_shared<int>(0);
  command->add_option("IMAGE", *image, "Disk image file")->required();
  AddVolumeOption(*command, *index);
  command->callback([&context, image, index] { RunInfo(context, *image, *index); });
}

}  // namespace tessaport
