/*
 * Lists a volume folder's catalog entries as the selection walk's folder entries, one for one and
 * in the order the volume read them.
 */
#include "transfer/volume_folder_source.h"

namespace tessaport {

FileResult ListMacFolder(MacVolume& volume, uint32_t folderId,
                         std::vector<MacFolderEntry>& entries) {
  entries.clear();
  std::vector<CatalogEntry> children;
  const FileResult read = volume.ReadFolder(folderId, children);
  // kDamaged still goes on to convert what was read. Any other failure comes back as kNotFound
  // with entries left empty.
  if (read != FileResult::kOk && read != FileResult::kDamaged) return FileResult::kNotFound;
  for (const CatalogEntry& child : children) {
    MacFolderEntry entry;
    entry.kind = child.IsFolder() ? MacEntryKind::kFolder : MacEntryKind::kFile;
    entry.id = child.id;
    // Finder flags, type, creator and fork lengths are filled only for files; a folder keeps zero
    // flags and the entry's defaults.
    entry.finderFlags = child.IsFile() ? child.finderFlags : 0;
    entry.name = child.name;
    entry.modified = child.modified;
    if (child.IsFile()) {
      entry.type = child.type;
      entry.creator = child.creator;
      entry.dataLength = child.dataLength;
      entry.resourceLength = child.resourceLength;
    }
    entries.push_back(std::move(entry));
  }
  // The read status is returned unchanged, so a damaged folder's partial list reaches the caller
  // together with kDamaged.
  return read;
}

}  // namespace tessaport
