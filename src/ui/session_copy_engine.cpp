#include "ui/session_copy_engine.h"

#include "transfer/copy_to_mac.h"
#include "transfer/copy_to_pc.h"
#include "transfer/volume_copy_target.h"
#include "ui/copy_totals.h"
#include "ui/item_naming_shell.h"
#include "ui/mac_volume_session.h"
#include "ui/overall_progress_shell.h"

namespace tessaport {

namespace {

// Under Auto-Detect the Preferences dialog shows the type the last file copied was given.
void KeepDetectedType(const CopyOutcome& outcome, Preferences& preferences) {
  if (outcome.detectedType) preferences.translationType = static_cast<uint32_t>(*outcome.detectedType);
}

}  // namespace

void SessionCopyEngine::CopyToMacintosh(CopyJob& job) {
  if (!job.mac.IsOpen()) return;
  VolumeCopyTarget target(job.mac.Volume());
  const CopyTotals totals = CountPcSelection(job.pcList, job.preferences.translation);
  OverallProgressShell overall(job.shell, totals.files, totals.pieces);
  ItemNamingShell shell(overall);
  PcToMacJob copy{shell, job.preferences, target, job.pcList, job.macFolderId};
  KeepDetectedType(CopyPcItemsToMac(copy), job.preferences);
}

void SessionCopyEngine::CopyToPc(CopyJob& job) {
  if (!job.mac.IsOpen()) return;
  const CopyTotals totals = CountMacSelection(job.mac, job.macList, job.macFolderId);
  OverallProgressShell overall(job.shell, totals.files, totals.pieces);
  ItemNamingShell shell(overall);
  MacToPcJob copy{shell,       job.preferences, job.mac.Volume(), job.mac,
                  job.macList, job.macFolderId, job.pcFolder,     duplicateCounter_};
  KeepDetectedType(CopyMacItemsToPc(copy), job.preferences);
}

}  // namespace tessaport
