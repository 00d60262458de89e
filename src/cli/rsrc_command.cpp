// rsrc IMAGE MACPATH [--extract N FILE]: the resources of a file's resource fork, one row
// each in map order, or row N's data written to a PC file.
#include <fmt/format.h>

#include <algorithm>

#include "cli/commands.h"
#include "cli/volume_session.h"
#include "hfs/mac_roman.h"
#include "transfer/resource_fork_reader.h"
#include "transfer/resource_map.h"

namespace tessaport {

namespace {

// extract is either empty or holds exactly the two values N and FILE, as expected(2) requires.
struct RsrcOptions {
  std::string image;
  std::string path;
  int volumeIndex = 0;
  std::vector<std::string> extract;  // N FILE
};

// Only a missing fork and a read error get their own messages. Every other status is reported as a
// damaged map.
std::string MapFailure(TransferStatus status, const std::string& path) {
  switch (status) {
    case TransferStatus::kNoResources:
      return "The selected Macintosh file has no resources!";
    case TransferStatus::kSourceReadError:
      return fmt::format("cannot read the resource fork of '{}': the volume is damaged or unreadable", path);
    default:
      return fmt::format("the resource map of '{}' is damaged", path);
  }
}

// Columns: type, id, row within its type, size ("?" when unknown), attributes, then the name,
// empty when the resource has none.
void ListResources(CliContext& context, const ResourceMap& map) {
  for (const ResourceEntry& entry : map.Entries()) {
    // The type is four raw bytes, viewed as chars so they can be converted as Mac Roman.
    const std::string type = MacRomanToUtf8({reinterpret_cast<const char*>(entry.type.data()), 4});
    context.out << fmt::format("{}\t{}\t{}\t{}\t{}\t{}\n", type, entry.id, entry.indexInType,
                               entry.size ? std::to_string(*entry.size) : "?", entry.attributes,
                               MacRomanToUtf8(entry.name.value_or("")));
  }
}

void ExtractResource(CliContext& context, const RsrcOptions& options, const ResourceMap& map,
                     ResourceForkReader& fork) {
  size_t row = 0;
  const std::string& rowText = options.extract[0];
  // Only plain digits, at most nine of them, so stoul cannot overflow (999999999 fits any unsigned
  // long). Text stoul would accept, such as "-1", "+1" or " 1", is refused here.
  if (rowText.empty() || rowText.size() > 9 ||
      !std::all_of(rowText.begin(), rowText.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    context.UsageError(fmt::format("--extract: '{}' is not a row number", rowText));
    return;
  }
  row = std::stoul(rowText);
  // Rows count from 0: with three entries, row 3 is refused.
  if (row >= map.Entries().size()) {
    context.Fail(fmt::format("'{}' has no resource row {} (it has {})", options.path, row,
                             map.Entries().size()));
    return;
  }
  const std::string& target = options.extract[1];
  // The PC file is created only after the row is validated, so a bad row number leaves nothing
  // behind.
  PcFileSink sink(target);
  if (!sink.IsOpen()) {
    context.Fail(fmt::format("cannot create '{}'", target));
    return;
  }
  const TransferStatus copied = ResourceMap::CopyData(fork, map.Entries()[row], sink);
  // Close runs even when the copy failed, and both results are judged together below.
  const bool closed = sink.Close();
  // A read error points at the Macintosh side. Any other copy failure, or a failed close, is
  // reported as a write failure.
  if (copied == TransferStatus::kSourceReadError) {
    context.Fail(fmt::format("cannot read resource row {} of '{}': its data lies outside the fork "
                             "or the volume is unreadable", row, options.path));
  } else if (copied != TransferStatus::kOk || !closed) {
    context.Fail(fmt::format("cannot write '{}'", target));
  }
}

void RunRsrc(CliContext& context, const RsrcOptions& options) {
  VolumeSession session(context.disks);
  // session is declared first, so it is destroyed after the file reader that depends on its
  // mounted volume.
  const std::unique_ptr<MacFileReader> file =
      OpenFileArgument(context, options.image, options.volumeIndex, options.path, session);
  if (!file) return;
  ResourceForkReader fork(file->Fork(MacFork::kResource));
  ResourceMap map;
  // The map is read once. Both the listing and --extract use the entries in the same order, so row
  // N here is row N of a listing.
  const TransferStatus status = map.Read(fork);
  if (status != TransferStatus::kOk) {
    context.Fail(MapFailure(status, options.path));
  } else if (options.extract.empty()) {
    ListResources(context, map);
  } else {
    ExtractResource(context, options, map, fork);
  }
}

}  // namespace

void AddRsrcCommand(CLI::App& app, CliContext& context) {
  auto* command = app.add_subcommand(
      "rsrc",
      "List the resources of a file, one row each in map order: type, id, row within its type, "
      "size, attributes, name (tab-separated)");
  auto options = std::make_shared<RsrcOptions>();
  command->add_option("IMAGE", options->image, "Disk image file")->required();
  command->add_option("MACPATH", options->path, "File, in colon syntax from the root")->required();
  // expected(2) makes CLI11 take exactly two values after --extract, which ExtractResource reads
  // as extract[0] and extract[1].
  command->add_option("--extract", options->extract,
                      "Write the data of row N of the listing (counting from 0) to FILE, "
                      "without its length word")
      ->expected(2)
      ->type_name("N FILE");
  AddVolumeOption(*command, options->volumeIndex);
  AddWaitOption(*command, context);
  command->callback([&context, options] { RunRsrc(context, *options); });
}

}  // namespace tessaport
