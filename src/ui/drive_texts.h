// The words for the machine's drives: why one refuses writes, and why one cannot be used.
#pragma once

#include <string>

#include "disk/drive.h"
#include "disk/linux/drive_problem.h"

namespace tessaport {

// Why writes to a drive of this machine are refused: "it holds a mounted file system", or
// the program that took its lock.
std::string ReadOnlyReasonText(const HostDrive& host);

// Why a drive or a named device cannot be used, as an error of its own: "'/dev/sdc': no
// medium in the drive", "cannot open /dev/sdb: Permission denied".
std::string DriveProblemText(const DriveProblem& problem);
// The note for a drive that was found but left out: "skipped /dev/sdc: no medium in the
// drive".
std::string SkippedDriveNote(const DriveProblem& problem);

}  // namespace tessaport
