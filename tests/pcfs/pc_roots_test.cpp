// The roots the PC list shows at depth 0.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "pcfs/pc_roots.h"

namespace tessaport::testing {
namespace {

// Turns each root into "kind path". Any kind other than the file system root or home is printed as
// "removable".
std::vector<std::string> Describe(const std::vector<PcRoot>& roots) {
  std::vector<std::string> lines;
  for (const PcRoot& root : roots) {
    const char* kind = root.kind == PcRootKind::kFileSystem ? "root"
                       : root.kind == PcRootKind::kHome     ? "home"
                                                            : "removable";
    lines.push_back(std::string(kind) + " " + root.path);
  }
  return lines;
}

// Mount lines of the proc, tmpfs, boot and broken kinds are left out. The octal escapes \040 and
// \134 decode to a space and a backslash. The USB mount given twice, once with a trailing slash,
// appears once. The home path is given with a trailing slash but comes back without one. /home/ann
// is shown once, as home.
TEST(PcRoots, RootHomeAndRemovableMediaOnce) {
  const std::string mounts =
      "proc /proc proc rw,relatime 0 0\n"
      "/dev/sda2 / ext4 rw,relatime 0 0\n"
      "/dev/sda1 /boot/efi vfat rw 0 0\n"
      "/dev/sdb1 /media/ann/USB\\040STICK vfat rw,nosuid 0 0\n"
      "/dev/sr0 /mnt/cdrom iso9660 ro 0 0\n"
      "tmpfs /run/media/ann/ram tmpfs rw 0 0\n"
      "/dev/sdc1 /run/media/ann/Mac\\134Disk hfs rw 0 0\n"
      "/dev/sdb1 /media/ann/USB\\040STICK/ vfat rw 0 0\n"
      "/dev/sdd1 /home/ann ext4 rw 0 0\n"
      "broken line\n";
  const auto isRemovable = [](const std::string& device) {
    return device == "/dev/sr0" || device == "/dev/sdd1";
  };
  EXPECT_EQ(Describe(PcRootsFromMounts(mounts, "/home/ann/", isRemovable)),
            (std::vector<std::string>{
                "root /",
                "home /home/ann",
                "removable /media/ann/USB STICK",
                "removable /mnt/cdrom",
                "removable /run/media/ann/Mac\\Disk",
            }));
}

TEST(PcRoots, HomeFolderComesFromTheEnvironment) {
  const char* saved = getenv("HOME");
  // Copies HOME before setenv, since the pointer getenv returned may not stay valid once the
  // environment changes.
  const std::string before = saved != nullptr ? saved : "";
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(PcHomeFolder(), "/home/someone");
  const std::vector<PcRoot> roots = ListPcRoots();
  ASSERT_GE(roots.size(), 2u);
  EXPECT_EQ(roots[0].path, "/");
  EXPECT_EQ(roots[1].path, "/home/someone");
  // Puts HOME back as it was, or removes it if it was unset, so other tests see the original
  // environment.
  if (saved != nullptr) {
    setenv("HOME", before.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

}  // namespace
}  // namespace tessaport::testing
