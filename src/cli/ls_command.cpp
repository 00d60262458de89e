// ls [-l] [-a] [-R] IMAGE [MACPATH]: a folder as the Macintosh list shows it, folders
// first and then files, each in catalog order.
#include <fmt/format.h>
#include <time.h>

#include <array>
#include <set>
#include <vector>

#include "cli/commands.h"
#include "cli/volume_session.h"
#include "hfs/mac_date.h"
#include "hfs/mac_name_text.h"
#include "hfs/mac_roman.h"

namespace tessaport {

namespace {

// Folders nested deeper than this are not listed: only a damaged catalog goes so deep.
constexpr size_t kMaxListingDepth = 100;

struct LsOptions {
  std::string image;
  std::string path;
  int volumeIndex = 0;
  bool longFormat = false;
  bool all = false;
  bool recursive = false;
};

// Returns a four-byte type or creator code as UTF-8, reading its bytes as Mac Roman.
std::string FourChars(const std::array<char, 4>& chars) {
  return MacRomanToUtf8({chars.data(), chars.size()});
}

// Converts a Mac date through UnixFromMacDate and shows it in local time, e.g.
// "2001-02-03T04:05:06". The buffer starts empty, so if localtime_r fails the date column is an
// empty string rather than garbage.
std::string IsoDate(uint32_t macDate) {
  const auto unixTime = static_cast<time_t>(UnixFromMacDate(macDate));
  struct tm local {};
  char text[32] = "";
  if (localtime_r(&unixTime, &local) != nullptr) {
    strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  }
  return text;
}

// A folder line leaves the type, creator and both length columns empty (five tabs after "folder"),
// so its date and name fall in the same tab-separated columns as a file's.
std::string LongLine(const CatalogEntry& entry, const std::string& name) {
  if (entry.IsFolder()) {
    return fmt::format("folder\t\t\t\t\t{}\t{}", IsoDate(entry.modified), name);
  }
  return fmt::format("file\t{}\t{}\t{}\t{}\t{}\t{}", FourChars(entry.type),
                     FourChars(entry.creator), entry.dataLength, entry.resourceLength,
                     IsoDate(entry.modified), name);
}

// Holds references to the context, volume and options, which must outlive it. visited_ spans the
// whole recursive walk, so a folder id met twice anywhere is caught.
class Lister {
 public:
  Lister(CliContext& context, MacVolume& volume, const LsOptions& options)
      : context_(context), volume_(volume), options_(options) {}

  // Lists one folder, then (with -R) each folder inside it under its path; the lines are
  // written in one piece.
  bool ListFolder(uint32_t folderId, const std::string& path, size_t depth) {
    // insert() reports false when this folder id was already listed; descending again would
    // recurse forever on a catalog that loops.
    if (depth > kMaxListingDepth || !visited_.insert(folderId).second) {
      context_.Fail(fmt::format("the catalog is damaged: folder '{}' is nested in itself "
                                "or too deeply", Shown(path)));
      return false;
    }
    std::string folderLines;
    std::string fileLines;
    std::vector<std::pair<uint32_t, std::string>> subfolders;
    // The callback returns true to keep visiting. Folders are always listed, even invisible ones.
    // Files are hidden when invisible unless -a is given. Entries that are neither are skipped.
    const FileResult listed = volume_.VisitFolder(folderId, [&](const CatalogEntry& entry) {
      if (entry.IsFolder()) {
        AppendLine(entry, folderLines);
        // Subfolders are only recorded here, in catalog order, and descended into after this
        // folder's own lines are written.
        if (options_.recursive) subfolders.emplace_back(entry.id, entry.name);
      } else if (entry.IsFile() && (options_.all || !entry.Invisible())) {
        AppendLine(entry, fileLines);
      }
      return true;
    });
    // On a failed visit nothing of this folder is written, since the lines are still only
    // buffered.
    if (listed != FileResult::kOk) {
      context_.Fail(fmt::format("cannot list '{}': the catalog is damaged",
                                path.empty() ? ":" : Shown(path)));
      return false;
    }
    // Folders first, then files, each group in catalog order.
    folderLines += fileLines;
    context_.out.write(folderLines.data(), static_cast<std::streamsize>(folderLines.size()));
    for (const auto& [id, name] : subfolders) {
      // At the top level the path is empty, so a child's path is its bare name. Deeper children
      // are joined with one colon, e.g. "Docs" and "Old" become "Docs:Old".
      const std::string childPath = path.empty() ? name : path + ":" + name;
      context_.out << '\n' << Shown(childPath) << ":\n";
      // A failure anywhere below stops the whole listing, including sibling folders not yet
      // reached.
      if (!ListFolder(id, childPath, depth + 1)) return false;
    }
    return true;
  }

  // Writes the single line for a path that names a file rather than a folder.
  void Print(const CatalogEntry& entry) {
    std::string line;
    AppendLine(entry, line);
    context_.out << line;
  }

 private:
  // Converts a catalog name from the volume's name encoding to UTF-8 for display.
  std::string Shown(std::string_view name) const {
    return NameAsUtf8(volume_.NameEncoding(), name);
  }

  void AppendLine(const CatalogEntry& entry, std::string& lines) const {
    if (options_.longFormat) {
      lines += LongLine(entry, Shown(entry.name));
    } else {
      lines += Shown(entry.name);
    }
    lines += '\n';
  }

  CliContext& context_;
  MacVolume& volume_;
  const LsOptions& options_;
  std::set<uint32_t> visited_;
};

void RunLs(CliContext& context, const LsOptions& options) {
  VolumeSession session(context.disks);
  if (!MountImageVolume(context, options.image, options.volumeIndex, session)) return;
  MacVolume& volume = *session.volume;
  const std::optional<std::string> path =
      MacPathArgument(context, options.path, volume.NameEncoding());
  if (!path) return;
  Lister lister(context, volume, options);
  // Values of kRootFolderId and above are folder ids. Anything lower means the path names no
  // folder.
  const uint32_t folderId = FolderIdOfPath(volume, *path);
  if (folderId >= kRootFolderId) {
    // Trailing colons are dropped so subfolder headings join with one colon, e.g. "Docs:" becomes
    // "Docs" and its child becomes "Docs:Old".
    std::string shownPath = *path;
    while (!shownPath.empty() && shownPath.back() == ':') shownPath.pop_back();
    lister.ListFolder(folderId, shownPath, 0);
    return;
  }
  // A path that names a file lists that file.
  const MacPathParts parts = ResolvePath(volume, *path);
  CatalogEntry entry;
  // GetCatalogEntry is only tried when the parent folder resolved. A path naming neither a folder
  // nor a file falls through to the error.
  if (parts.parentId >= kRootFolderId &&
      volume.GetCatalogEntry(parts.parentId, parts.name, entry) == FileResult::kOk &&
      entry.IsFile()) {
    lister.Print(entry);
    return;
  }
  context.Fail(fmt::format("no folder or file '{}' on the volume", options.path));
}

}  // namespace

// The options live in a shared_ptr captured by the callback. CLI11 writes the parsed values into
// them before the callback runs, and they stay alive after this function returns.
void AddLsCommand(CLI::App& app, CliContext& context) {
  auto* command = app.add_subcommand("ls", "List a folder of a volume");
  auto options = std::make_shared<LsOptions>();
  command->add_flag("-l", options->longFormat,
                    "Long format: kind, type, creator, data length, resource length, "
                    "modification date, name (tab-separated)");
  command->add_flag("-a", options->all, "Include invisible files");
  command->add_flag("-R", options->recursive, "List the folders inside, recursively");
  command->add_option("IMAGE", options->image, "Disk image file")->required();
  command->add_option("MACPATH", options->path, "Folder, in colon syntax from the root");
  AddVolumeOption(*command, options->volumeIndex);
  AddWaitOption(*command, context);
  command->callback([&context, options] { RunLs(context, *options); });
}

}  // namespace tessaport
