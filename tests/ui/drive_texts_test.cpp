/*
 * Checks the user-facing sentences for drive conditions: each cause of a read-only drive maps to
 * one clause, and an empty reason maps to an empty text. Each drive problem yields an error line
 * and a note for a skipped drive. The note is "skipped <path>: " followed by the error, except for
 * the no-medium and no-free-unit kinds, where the quoted-path prefix of the error is left out.
 * Only kCannotOpenForWriting and kCannotOpen carry an errno, which adds the system's text for it.
 */
#include "ui/drive_texts.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tessaport::testing {
namespace {

TEST(DriveTexts, EachReasonForReadOnlyHasItsSentence) {
  const std::pair<ReadOnlyReason, std::string> cases[] = {
      {{}, ""},
      {{ReadOnlyCause::kRunningSystem}, "it holds the running system"},
      {{ReadOnlyCause::kMountedFileSystem}, "it holds a mounted file system"},
      {{ReadOnlyCause::kSwapSpace}, "it holds swap space"},
      {{ReadOnlyCause::kDeviceMapper}, "it is held by the device mapper or a RAID array"},
      {{ReadOnlyCause::kInUse}, "it is in use (mounted, or held by the system or another program)"},
      {{ReadOnlyCause::kWriteProtected}, "it is write-protected"},
      {{ReadOnlyCause::kCannotOpenForWriting, EACCES},
       "it cannot be opened for writing: Permission denied"},
      {{ReadOnlyCause::kWritesNotAllowed}, "writing to it was not allowed"},
      {{ReadOnlyCause::kCdRom}, "it is a CD-ROM drive"},
  };
  for (const auto& [reason, text] : cases) {
    // Every case uses the same path and empty fields, so only the reason varies, and none of the
    // expected texts contains the device path.
    HostDrive host{"/dev/sdb", "", 0, reason};
    EXPECT_EQ(ReadOnlyReasonText(host), text);
  }
}

TEST(DriveTexts, AProblemReadsAsAnErrorOfItsOwnAndAsTheNoteOfASkippedDrive) {
  struct Case {
    DriveProblem problem;
    std::string error;
    std::string note;
  };
  const Case cases[] = {
      {{.kind = DriveProblemKind::kNoMedium, .path = "/dev/sdc"},
       "'/dev/sdc': no medium in the drive",
       "skipped /dev/sdc: no medium in the drive"},
      {{.kind = DriveProblemKind::kNoFreeDiskUnit, .path = "/dev/sdz"},
       "'/dev/sdz': no free hard disk unit",
       "skipped /dev/sdz: no free hard disk unit"},
      {{.kind = DriveProblemKind::kNoFreeScsiUnit, .path = "/dev/sg9"},
       "'/dev/sg9': no free SCSI unit",
       "skipped /dev/sg9: no free SCSI unit"},
      {{.kind = DriveProblemKind::kCannotOpen, .path = "/dev/sdb", .error = EACCES},
       "cannot open /dev/sdb: Permission denied",
       "skipped /dev/sdb: cannot open /dev/sdb: Permission denied"},
      {{.kind = DriveProblemKind::kUnitInUse, .path = "/dev/sdb", .unit = 129},
       "cannot attach /dev/sdb: its unit 129 is in use",
       "skipped /dev/sdb: cannot attach /dev/sdb: its unit 129 is in use"},
      {{.kind = DriveProblemKind::kPartition, .path = "/dev/sdb1", .wholeDrive = "/dev/sdb"},
       "'/dev/sdb1' is a partition: name the whole drive (/dev/sdb)",
       "skipped /dev/sdb1: '/dev/sdb1' is a partition: name the whole drive (/dev/sdb)"},
      {{.kind = DriveProblemKind::kNotADrive, .path = "/dev/zram0"},
       "'/dev/zram0' is not a drive Tessaport can read",
       "skipped /dev/zram0: '/dev/zram0' is not a drive Tessaport can read"},
  };
  // Both texts come from the same problem, so each case pins the error and the skipped-drive note
  // together.
  for (const Case& c : cases) {
    EXPECT_EQ(DriveProblemText(c.problem), c.error);
    EXPECT_EQ(SkippedDriveNote(c.problem), c.note);
  }
}

}  // namespace
}  // namespace tessaport::testing
