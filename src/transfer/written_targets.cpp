/*
 * Keeps two maps of written targets. Macintosh items are keyed by folder ID plus a string of
 * character ranks, and PC files by device and inode. Add overwrites any record under the same key.
 * Find returns a pointer into the map, or null when nothing is recorded.
 */
#include "transfer/written_targets.h"

#include "hfs/mac_name_order.h"

namespace tessaport {

namespace {

// Names equal in the volume's comparison have one key: the rank of each character.
std::string NameKey(std::string_view macName) {
  std::string key(macName.size(), '\0');
  for (size_t i = 0; i < macName.size(); ++i) {
    // Each byte is cast to uint8_t first, so characters above 127 are ranked by their value rather
    // than as negative chars.
    key[i] = static_cast<char>(MacNameRank(static_cast<uint8_t>(macName[i])));
  }
  return key;
}

}  // namespace

const WrittenTarget* MacTargetsWritten::Find(uint32_t folderId, std::string_view macName) const {
  const auto found = written_.find({folderId, NameKey(macName)});
  return found == written_.end() ? nullptr : &found->second;
}

void MacTargetsWritten::Add(uint32_t folderId, std::string_view macName, WrittenTarget written) {
  // A later Add for the same folder and equal name replaces the earlier record instead of being
  // ignored.
  written_.insert_or_assign({folderId, NameKey(macName)}, std::move(written));
}

const WrittenTarget* PcTargetsWritten::Find(uint64_t device, uint64_t inode) const {
  const auto found = written_.find({device, inode});
  return found == written_.end() ? nullptr : &found->second;
}

void PcTargetsWritten::Add(uint64_t device, uint64_t inode, WrittenTarget written) {
  written_.insert_or_assign({device, inode}, std::move(written));
}

}  // namespace tessaport
