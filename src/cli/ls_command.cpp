// ls [-l] [-a] [-R] IMAGE [MACPATH]: a folder as the Macintosh list shows it, folders
// first and then files, each in catalog order.
#include <time.h>

#include <fmt/format.h>

#include <set>
#include <vector>

#include "cli/commands.h"
#include "cli/volume_session.h"
#include "disk/big_endian.h"
#include "hfs/btree_node.h"
#include "hfs/mac_date.h"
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

struct Entry {
  KeyBuffer key;
  RecordBuffer record;

  uint8_t Type() const { return record[catalog::kRecordType]; }
  std::string Name() const {
    return std::string(CatalogKeyView(key.data(), key.size()).Name());
  }
  bool Invisible() const {
    return Type() == catalog::kFileRecord &&
           (GetU16(record.data() + catalog::kFileFinderFlags) & catalog::kInvisibleFlag) != 0;
  }
  uint32_t FolderId() const { return GetU32(record.data() + catalog::kFolderId); }
};

std::string FourChars(const uint8_t* bytes) {
  return MacRomanToUtf8({reinterpret_cast<const char*>(bytes), 4});
}

std::string IsoDate(uint32_t macDate) {
  const auto unixTime = static_cast<time_t>(UnixFromMacDate(macDate));
  struct tm local {};
  char text[32] = "";
  if (localtime_r(&unixTime, &local) != nullptr) {
    strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  }
  return text;
}

std::string LongLine(const Entry& entry) {
  const uint8_t* r = entry.record.data();
  if (entry.Type() == catalog::kFolderRecord) {
    return fmt::format("folder\t\t\t\t\t{}\t{}", IsoDate(GetU32(r + catalog::kFolderMdDate)),
                       MacRomanToUtf8(entry.Name()));
  }
  return fmt::format("file\t{}\t{}\t{}\t{}\t{}\t{}", FourChars(r + catalog::kFileType),
                     FourChars(r + catalog::kFileCreator), GetU32(r + catalog::kDataLogicalLength),
                     GetU32(r + catalog::kRsrcLogicalLength),
                     IsoDate(GetU32(r + catalog::kFileMdDate)), MacRomanToUtf8(entry.Name()));
}

class Lister {
 public:
  Lister(CliContext& context, MountedVolume& volume, const LsOptions& options)
      : context_(context), volume_(volume), options_(options) {}

  // Lists one folder, then (with -R) each folder inside it under its path.
  bool ListFolder(uint32_t folderId, const std::string& path, size_t depth) {
    if (depth > kMaxListingDepth || !visited_.insert(folderId).second) {
      context_.Fail(fmt::format("the catalog is damaged: folder '{}' is nested in itself "
                                "or too deeply", MacRomanToUtf8(path)));
      return false;
    }
    const std::vector<Entry> entries = ReadFolder(folderId);
    std::vector<const Entry*> shown;
    for (uint8_t type : {catalog::kFolderRecord, catalog::kFileRecord}) {
      for (const Entry& entry : entries) {
        if (entry.Type() == type && (options_.all || !entry.Invisible())) shown.push_back(&entry);
      }
    }
    for (const Entry* entry : shown) Print(*entry);
    if (!options_.recursive) return true;
    for (const Entry* entry : shown) {
      if (entry->Type() != catalog::kFolderRecord) continue;
      const std::string childPath = path.empty() ? entry->Name() : path + ":" + entry->Name();
      context_.out << '\n' << MacRomanToUtf8(childPath) << ":\n";
      if (!ListFolder(entry->FolderId(), childPath, depth + 1)) return false;
    }
    return true;
  }

  void Print(const Entry& entry) {
    context_.out << (options_.longFormat ? LongLine(entry) : MacRomanToUtf8(entry.Name())) << '\n';
  }

 private:
  // The folder's records, read before anything else moves the catalog cursor.
  std::vector<Entry> ReadFolder(uint32_t folderId) {
    std::vector<Entry> entries;
    volume_.SetCurrentFolderId(folderId);
    Entry entry;
    if (volume_.FirstFolderEntry(entry.key, entry.record) != kTrue) return entries;
    while (volume_.NextFolderEntry(entry.key, entry.record) == kTrue) entries.push_back(entry);
    return entries;
  }

  CliContext& context_;
  MountedVolume& volume_;
  const LsOptions& options_;
  std::set<uint32_t> visited_;
};

void RunLs(CliContext& context, const LsOptions& options) {
  const std::optional<std::string> path = MacPathArgument(context, options.path);
  if (!path) return;
  MountedVolume volume(context.disks);
  if (!MountImageVolume(context, options.image, options.volumeIndex, volume)) return;
  Lister lister(context, volume, options);
  const uint32_t folderId = volume.FolderIdOfPath(*path);
  if (folderId >= kRootFolderId) {
    std::string shownPath = *path;
    while (!shownPath.empty() && shownPath.back() == ':') shownPath.pop_back();
    lister.ListFolder(folderId, shownPath, 0);
    return;
  }
  // A path that names a file lists that file.
  const MacPathParts parts = volume.SplitMacPath(*path);
  Entry entry;
  if (parts.parentId >= kRootFolderId &&
      volume.SearchRecord(btree::kCatalogTree, SearchKey::Catalog(parts.parentId, parts.name),
                          entry.key, entry.record) == kSearchFound &&
      entry.Type() == catalog::kFileRecord) {
    lister.Print(entry);
    return;
  }
  context.Fail(fmt::format("no folder or file '{}' on the volume", options.path));
}

}  // namespace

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
  command->callback([&context, options] { RunLs(context, *options); });
}

}  // namespace tessaport
