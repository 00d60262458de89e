/*
 * Checks that ImageInUseText names another process holding a flock on a file, given by its device
 * and inode, and gives the bare sentence when nobody, or only this process, holds it. A forked
 * child takes an exclusive lock and reports through one pipe, then blocks on a second pipe so the
 * lock stays held while the parent checks the text. ReadOnlyReasonText gives the same named text
 * for a drive whose lockTakenOn is set, and the stored reason once it is cleared.
 */
#include "ui/image_in_use_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "fixtures/temp_dir.h"
#include "ui/drive_texts.h"

namespace tessaport::testing {
namespace {

constexpr const char* kInUse = "the image is in use by another program";

FileIdentity IdentityOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return {info.st_dev, info.st_ino};
}

TEST(ImageInUseText, NamesTheOtherProgramHoldingTheLockOfTheFile) {
  TempDir dir;
  const std::string path = dir.File("disk.img");
  WriteFileBytes(path, std::vector<uint8_t>(512));
  const FileIdentity file = IdentityOf(path);
  EXPECT_EQ(ImageInUseText(std::nullopt), kInUse);
  EXPECT_EQ(ImageInUseText(file), kInUse);  // nobody holds it

  // This program's own lock is left out.
  const int own = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(own, 0);
  ASSERT_EQ(::flock(own, LOCK_SH), 0);
  EXPECT_EQ(ImageInUseText(file), kInUse);
  ::close(own);

  // A child process (of the same command name) holds it until told to let go.
  std::string command;
  // The forked child keeps this command name, so the expected text is built from /proc/self/comm.
  std::getline(std::ifstream("/proc/self/comm"), command);
  int locked[2], release[2];
  ASSERT_EQ(::pipe(locked), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    // Reports 1 only when both the open and the exclusive lock succeed, so the parent can tell a
    // held lock from a failed one.
    char byte = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 1 : 0;
    if (::write(locked[1], &byte, 1) != 1 || ::read(release[0], &byte, 1) < 0) _exit(1);
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(locked[0], &byte, 1), 1);
  EXPECT_EQ(byte, 1);
  const std::string named =
      std::string(kInUse) + " (" + command + ", process " + std::to_string(child) + ")";
  EXPECT_EQ(ImageInUseText(file), named);
  // A drive whose lock another program took while it was opened says the same.
  HostDrive host{"/dev/sdb", "", 0, {}, file};
  EXPECT_EQ(ReadOnlyReasonText(host), named);
  host.lockTakenOn.reset();
  host.readOnlyReason = {ReadOnlyCause::kWriteProtected};
  EXPECT_EQ(ReadOnlyReasonText(host), "it is write-protected");

  // Writing a byte lets the child exit, which drops its lock; waitpid then reaps it.
  EXPECT_EQ(::write(release[1], &byte, 1), 1);
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  for (const int fd : {locked[0], locked[1], release[0], release[1]}) ::close(fd);
}

}  // namespace
}  // namespace tessaport::testing
