// What one copy has written, so that it never replaces a file it wrote itself: two sources
// that come to the same name on the other side (README and readme on a volume that compares
// names without regard to case, two long names equal in their first 31 characters, A and
// A.BIN both becoming A.BIN) would otherwise leave only the second. A command that runs
// several copy jobs shares one record between them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace tessaport {

// An earlier item of the copy and the name it was written under.
struct WrittenTarget {
  std::string source;  // as messages name it
  std::string name;    // the target's name, as messages name it
};

// Items made on a Macintosh volume, by folder ID and name compared as the volume compares
// names (case-insensitively, accents apart).
class MacTargetsWritten {
 public:
  const WrittenTarget* Find(uint32_t folderId, std::string_view macName) const;
  void Add(uint32_t folderId, std::string_view macName, WrittenTarget written);

 private:
  std::map<std::pair<uint32_t, std::string>, WrittenTarget> written_;  // name as its ranks
};

// PC files written, by the file itself (device and inode), so that two names the PC's file
// system takes for one (a file system that ignores case) are caught too.
class PcTargetsWritten {
 public:
  const WrittenTarget* Find(uint64_t device, uint64_t inode) const;
  void Add(uint64_t device, uint64_t inode, WrittenTarget written);

 private:
  std::map<std::pair<uint64_t, uint64_t>, WrittenTarget> written_;
};

}  // namespace tessaport
