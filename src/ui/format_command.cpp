/*
 * Runs the Format dialog over the session's formattable drives, then rescans the volumes and
 * refills the Volume list whatever the dialog did, since a format may have changed them.
 */
#include "ui/format_command.h"

#include "ui/format_editor.h"

namespace tessaport {

void RunFormatDialog(ClientWindow& client, Shell& shell, UiDialogs& dialogs) {
  MacVolumeSession& session = client.Session();
  FormatEditor editor(FormatDrives(session));
  dialogs.EditFormat(editor, [&] { static_cast<void>(editor.Format(session, client.Prefs(), shell)); });
  static_cast<void>(session.ScanVolumes());
  client.FillMacList();
  client.RecomputeState();
}

}  // namespace tessaport
