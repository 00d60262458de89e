/*
 * Runs the client window's two copy commands against the session's volume. Each does nothing
 * without an open volume. Otherwise it counts the selection to size the overall progress bar,
 * builds the report over layers of the job's Shell, and hands the selected items plus the
 * preferences' translation and options to the transfer engine. A type found by Auto-Detect is
 * written back into the preferences.
 */
#include "ui/session_copy_engine.h"

#include "transfer/copy_to_mac.h"
#include "transfer/copy_to_pc.h"
#include "transfer/volume_copy_target.h"
#include "ui/copy_totals.h"
#include "ui/item_naming_shell.h"
#include "ui/list_selection.h"
#include "ui/mac_volume_session.h"
#include "ui/overall_progress_shell.h"
#include "ui/shell_copy_report.h"

namespace tessaport {

namespace {

// Under Auto-Detect the Preferences dialog shows the type the last file copied was given.
void KeepDetectedType(const CopyOutcome& outcome, Preferences& preferences) {
  // The preferences hold the type as a plain number, so the detected type is cast to it; an
  // outcome with no detected type leaves the stored one unchanged.
  if (outcome.detectedType) preferences.translationType = static_cast<uint32_t>(*outcome.detectedType);
}

}  // namespace

CopyTranslation CopyTranslationOf(const Preferences& preferences) {
  return {preferences.translation, static_cast<TranslationType>(preferences.translationType)};
}

CopyOptions CopyOptionsOf(const Preferences& preferences) {
  CopyOptions options;
  // With automatic naming off the user is asked for each name; with it on, duplicates are replaced
  // when overwriting is set and numbered otherwise.
  options.pcNaming = !preferences.autoFileNaming      ? PcFileNaming::kAsk
                     : preferences.overwriteDupFiles ? PcFileNaming::kReplace
                                                     : PcFileNaming::kNumber;
  options.pcLineEnds = preferences.pcLineEnds;
  return options;
}

void SessionCopyEngine::CopyToMacintosh(CopyJob& job) {
  if (!job.mac.IsOpen()) return;
  VolumeCopyTarget target(job.mac.Volume());
  const CopyTotals totals = CountPcSelection(job.pcList, job.preferences.translation);
  // Each layer is built over the one before it and must stay in scope until the copy call returns.
  OverallProgressShell overall(job.shell, totals.files, totals.pieces);
  ItemNamingShell shell(overall);
  ShellCopyReport report(shell);
  const CopyToMacRequest request{PcSelectionOf(job.pcList), job.macFolderId, CopyTranslationOf(job.preferences),
                                 CopyOptionsOf(job.preferences)};
  KeepDetectedType(CopyPcItemsToMac(request, target, report), job.preferences);
}

void SessionCopyEngine::CopyToPc(CopyJob& job) {
  if (!job.mac.IsOpen()) return;
  const CopyTotals totals = CountMacSelection(job.mac, job.macList, job.macFolderId);
  OverallProgressShell overall(job.shell, totals.files, totals.pieces);
  ItemNamingShell shell(overall);
  ShellCopyReport report(shell);
  const CopyToPcRequest request{MacSelectionOf(job.macList), job.macFolderId, {}, job.pcFolder,
                                CopyTranslationOf(job.preferences), CopyOptionsOf(job.preferences)};
  // The numbering of duplicate names runs on for as long as the program does.
  PcCopyMemory memory{{}, duplicateCounter_};
  KeepDetectedType(CopyMacItemsToPc(request, job.mac.Volume(), job.mac, report, memory),
                   job.preferences);
  // The counter goes back into the engine so the next copy to the PC numbers duplicates on from
  // here rather than from zero.
  duplicateCounter_ = memory.duplicateCounter;
}

}  // namespace tessaport
