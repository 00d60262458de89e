#include "ui/session_copy_engine.h"

#include "transfer/copy_to_mac.h"
#include "transfer/copy_to_pc.h"
#include "transfer/volume_copy_target.h"
#include "ui/mac_volume_session.h"

namespace tessaport {

void SessionCopyEngine::CopyToMacintosh(CopyJob& job) {
  VolumeCopyTarget target(job.mac.Volume());
  PcToMacJob copy{job.shell, job.preferences, target, job.pcList, job.macFolderId};
  static_cast<void>(CopyPcItemsToMac(copy));
}

void SessionCopyEngine::CopyToPc(CopyJob& job) {
  MacToPcJob copy{job.shell,   job.preferences, job.mac.Volume(), job.mac,
                  job.macList, job.macFolderId, job.pcFolder,     duplicateCounter_};
  static_cast<void>(CopyMacItemsToPc(copy));
}

}  // namespace tessaport
