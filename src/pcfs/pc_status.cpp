/*
 * Translates errno values into PcStatus codes, so the PC file layer reports refusals as values
 * rather than exceptions.
 */
#include "pcfs/pc_status.h"

#include <cerrno>

namespace tessaport {

PcStatus PcStatusFromErrno(int error) {
  switch (error) {
    case 0: return PcStatus::kOk;
    case ENOENT: return PcStatus::kNotFound;
    case EEXIST: return PcStatus::kExists;
    case ENOTEMPTY: return PcStatus::kNotEmpty;
    case EISDIR: return PcStatus::kNotAFile;
    case ENOTDIR: return PcStatus::kNotAFolder;
    case ELOOP: return PcStatus::kLink;
    case ENOMEM: return PcStatus::kNoMemory;
    // Both permission errors become one status, as do ENOSPC and EDQUOT below; any errno not
    // listed becomes kFailed.
    case EACCES:
    case EPERM: return PcStatus::kAccessDenied;
    case EROFS: return PcStatus::kReadOnly;
    case ENOSPC:
    case EDQUOT: return PcStatus::kNoSpace;
    case ENAMETOOLONG: return PcStatus::kNameTooLong;
    case EIO: return PcStatus::kIoError;
    default: return PcStatus::kFailed;
  }
}

}  // namespace tessaport
