/*
 * Turns a drive's read-only cause or a drive problem into the short phrases the messages show.
 * ReadOnlyReasonText uses the lock owner's text when a lock was taken, and the cause's phrase
 * otherwise. DriveProblemText and SkippedDriveNote both ask SkipText first, so the three left-out
 * problems read the same in an error and in a skip note. Every other problem falls to the fuller
 * wording of DriveProblemText.
 */
#include "ui/drive_texts.h"

#include <cstring>

#include "ui/image_in_use_text.h"

namespace tessaport {

namespace {

// kNone gives an empty phrase, so a drive with no cause yields no text; the final return covers a
// cause value outside the listed ones.
std::string CauseText(const ReadOnlyReason& reason) {
  switch (reason.cause) {
    case ReadOnlyCause::kNone:
      return "";
    case ReadOnlyCause::kRunningSystem:
      return "it holds the running system";
    case ReadOnlyCause::kMountedFileSystem:
      return "it holds a mounted file system";
    case ReadOnlyCause::kSwapSpace:
      return "it holds swap space";
    case ReadOnlyCause::kDeviceMapper:
      return "it is held by the device mapper or a RAID array";
    case ReadOnlyCause::kInUse:
      return "it is in use (mounted, or held by the system or another program)";
    case ReadOnlyCause::kWriteProtected:
      return "it is write-protected";
    case ReadOnlyCause::kCannotOpenForWriting:
      // The errno kept with the cause supplies the system's own words, e.g. EACCES gives "it
      // cannot be opened for writing: Permission denied".
      return std::string("it cannot be opened for writing: ") + std::strerror(reason.error);
    case ReadOnlyCause::kWritesNotAllowed:
      return "writing to it was not allowed";
    case ReadOnlyCause::kCdRom:
      return "it is a CD-ROM drive";
  }
  return "";
}

// The problems of a drive that was found but left out, which name no device themselves.
const char* SkipText(DriveProblemKind kind) {
  // Null for the kinds that DriveProblemText words with more detail; callers test the pointer to
  // choose between the two wordings.
  switch (kind) {
    case DriveProblemKind::kNoMedium:
      return "no medium in the drive";
    case DriveProblemKind::kNoFreeDiskUnit:
      return "no free hard disk unit";
    case DriveProblemKind::kNoFreeScsiUnit:
      return "no free SCSI unit";
    case DriveProblemKind::kCannotOpen:
    case DriveProblemKind::kUnitInUse:
    case DriveProblemKind::kPartition:
    case DriveProblemKind::kNotADrive:
      break;
  }
  return nullptr;
}

}  // namespace

std::string ReadOnlyReasonText(const HostDrive& host) {
  // When lockTakenOn is set, the lock's text is used and the stored read-only cause is ignored.
  return host.lockTakenOn ? ImageInUseText(host.lockTakenOn) : CauseText(host.readOnlyReason);
}

std::string DriveProblemText(const DriveProblem& problem) {
  // kNoMedium on /dev/sdc gives "'/dev/sdc': no medium in the drive"; the switch below is reached
  // only by the kinds SkipText does not word.
  if (const char* skip = SkipText(problem.kind)) return "'" + problem.path + "': " + skip;
  switch (problem.kind) {
    case DriveProblemKind::kCannotOpen:
      return "cannot open " + problem.path + ": " + std::strerror(problem.error);
    case DriveProblemKind::kUnitInUse:
      return "cannot attach " + problem.path + ": its unit " + std::to_string(problem.unit) +
             " is in use";
    case DriveProblemKind::kPartition:
      return "'" + problem.path + "' is a partition: name the whole drive (" + problem.wholeDrive +
             ")";
    case DriveProblemKind::kNotADrive:
    case DriveProblemKind::kNoMedium:  // worded above
    case DriveProblemKind::kNoFreeDiskUnit:
    case DriveProblemKind::kNoFreeScsiUnit:
      break;
  }
  // kNotADrive, and any kind outside the enum, end here with the generic sentence.
  return "'" + problem.path + "' is not a drive Tessaport can read";
}

std::string SkippedDriveNote(const DriveProblem& problem) {
  const char* skip = SkipText(problem.kind);
  // The skip kinds use the bare phrase because the note already names the path; the others reuse
  // the full DriveProblemText, so the path shows twice, as in "skipped /dev/sdb: cannot open
  // /dev/sdb: Permission denied".
  return "skipped " + problem.path + ": " + (skip ? std::string(skip) : DriveProblemText(problem));
}

}  // namespace tessaport
