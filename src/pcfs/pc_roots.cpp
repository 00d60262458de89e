/*
 * Builds the PC side's roots from the mount table: "/" first, then the home folder, then each /dev
 * mount that counts as removable, with each path kept once. ListPcRoots reads /proc/self/mounts
 * whole and passes its text, PcHomeFolder's answer and IsRemovableBlockDevice to
 * PcRootsFromMounts, so the parsing can also run on any text with any removable check.
 */
#include "pcfs/pc_roots.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tessaport {

namespace {

bool IsOctalDigit(char c) { return c >= '0' && c <= '7'; }

// Mount table fields escape blanks, tabs, newlines and backslashes as three octal digits.
std::string DecodeMountField(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // Decodes only a backslash followed by three octal digits that all exist. "my\040disk" gives
    // (0<<6)|(4<<3)|0 = 32, a blank, so it becomes "my disk"; a lone or trailing backslash is
    // copied as it stands.
    if (field[i] == '\\' && i + 3 < field.size() && IsOctalDigit(field[i + 1]) &&
        IsOctalDigit(field[i + 2]) && IsOctalDigit(field[i + 3])) {
      out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                               (field[i + 3] - '0'));
      // Skips the three digits; the loop's own ++i then steps past the last one.
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

bool IsBelow(std::string_view path, std::string_view folder) {
  // The "/" right after the prefix keeps "/mediafoo" from counting as below "/media", and the size
  // test keeps "/media" itself out.
  return path.size() > folder.size() && path.substr(0, folder.size()) == folder &&
         path[folder.size()] == '/';
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string PcHomeFolder() {
  const char* home = getenv("HOME");
  // $HOME counts only when it is absolute; otherwise the user database's home is used, and "" when
  // that is missing too.
  if (home != nullptr && home[0] == '/') return home;
  const passwd* user = getpwuid(getuid());
  return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

std::vector<PcRoot> PcRootsFromMounts(std::string_view mounts, const std::string& home,
                                      const std::function<bool(const std::string&)>& isRemovable) {
  // "/" is always the first root; because add skips duplicates, a home or mount at "/" adds
  // nothing.
  std::vector<PcRoot> roots{{PcRootKind::kFileSystem, "/"}};
  const auto add = [&roots](PcRootKind kind, std::string path) {
    path = WithoutTrailingSlash(std::move(path));
    // An empty home (neither source knew it) or a relative path is never a root.
    if (path.empty() || path[0] != '/') return;
    for (const PcRoot& root : roots) {
      if (root.path == path) return;
    }
    roots.push_back({kind, std::move(path)});
  };
  add(PcRootKind::kHome, home);
  std::istringstream lines{std::string(mounts)};
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string device;
    std::string mountPoint;
    // Fields split at whitespace, which is why the escaped blanks are decoded only afterwards; a
    // line with fewer than two fields is skipped.
    if (!(fields >> device >> mountPoint)) continue;
    device = DecodeMountField(device);
    mountPoint = DecodeMountField(mountPoint);
    // Sources that are not /dev paths, such as proc or tmpfs, are never roots.
    if (device.rfind("/dev/", 0) != 0) continue;
    // isRemovable is asked only about mounts outside /media and /run/media.
    if (IsBelow(mountPoint, "/media") || IsBelow(mountPoint, "/run/media") || isRemovable(device)) {
      add(PcRootKind::kRemovable, mountPoint);
    }
  }
  return roots;
}

bool IsRemovableBlockDevice(const std::string& device) {
  namespace fs = std::filesystem;
  std::error_code error;
  // Resolves links such as a /dev/disk alias to the device node itself, whose name is then looked
  // up under /sys/class/block.
  const fs::path node = fs::canonical(device, error);
  if (error) return false;
  fs::path block = fs::canonical(fs::path("/sys/class/block") / node.filename(), error);
  if (error) return false;
  // A partition's sysfs folder holds a "partition" file, and its parent folder is the whole disk,
  // which carries the "removable" flag.
  if (fs::exists(block / "partition", error)) block = block.parent_path();
  std::ifstream removable(block / "removable");
  char flag = '0';
  // A missing or unreadable flag file leaves the stream failed, so the answer is false.
  return removable >> flag && flag == '1';
}

std::vector<PcRoot> ListPcRoots() {
  std::ifstream file("/proc/self/mounts");
  std::ostringstream mounts;
  mounts << file.rdbuf();
  return PcRootsFromMounts(mounts.str(), PcHomeFolder(), IsRemovableBlockDevice);
}

}  // namespace tessaport
