/*
 * Gives each command its tool tip text and the flag that enables its toolbar button, and runs a
 * command. RunCommand reads the client window's command state once. Properties, Format and
 * Inspector check their own flag and show a precondition message when it is missing. The copy,
 * delete, scan, new-folder and preferences commands leave both the check and the result to the
 * client window's own method. About, Help and Exit always act and answer true.
 */
#include "ui/main_commands.h"

#include "ui/format_command.h"
#include "ui/item_commands.h"
#include "ui/ui_messages.h"

namespace tessaport {

std::string_view ToolTipText(CommandId id) {
  switch (id) {
    case CommandId::kAbout: return "About Tessaport...";
    case CommandId::kCopyToMac: return "Copy to Macintosh Disk";
    case CommandId::kCopyToPc: return "Copy to PC Disk";
    case CommandId::kDelete: return "Delete Files and Folders";
    case CommandId::kProperties: return "File Properties";
    case CommandId::kFormat: return "Format Macintosh Disk";
    case CommandId::kHelp: return "Help";
    case CommandId::kScan: return "Scan for Macintosh Hard Disks";
    case CommandId::kNewFolder: return "New Folder";
    case CommandId::kPreferences: return "Preferences";
    case CommandId::kExit: return "Exit";
    case CommandId::kInspector: return "Resource Inspector";
  }
  // Reached only for a value outside the listed enumerators, which gets an empty tool tip.
  return {};
}

std::optional<CommandFlag> CommandFlagOf(CommandId id) {
  switch (id) {
    case CommandId::kCopyToMac: return CommandFlag::kCopyToMac;
    case CommandId::kCopyToPc: return CommandFlag::kCopyToPc;
    case CommandId::kDelete: return CommandFlag::kDelete;
    case CommandId::kProperties: return CommandFlag::kProperties;
    case CommandId::kFormat: return CommandFlag::kFormat;
    case CommandId::kScan: return CommandFlag::kScan;
    case CommandId::kNewFolder: return CommandFlag::kNewFolder;
    case CommandId::kInspector: return CommandFlag::kInspector;
    // About, Help, Preferences and Exit fall here, so their buttons are never disabled.
    default: return std::nullopt;
  }
}

bool RunCommand(CommandId id, ClientWindow& client, Shell& shell, UiDialogs& dialogs) {
  // Read once before the switch; only the three guarded cases below consult it.
  const CommandState state = client.State();
  // Shows the text as a precondition message and answers false, so the caller learns the command
  // did not act.
  const auto refuse = [&shell](std::string_view text) {
    shell.ShowMessage(ui_text::Precondition(text));
    return false;
  };
  switch (id) {
    case CommandId::kAbout:
      dialogs.ShowAbout();
      return true;
    case CommandId::kCopyToMac:
      return client.CopyToMacintosh();
    case CommandId::kCopyToPc:
      return client.CopyToPc();
    case CommandId::kDelete:
      return client.Delete();
    case CommandId::kProperties:
      if (!state.Has(CommandFlag::kProperties)) return refuse(ui_text::kPropertiesNeedsOneItem);
      ShowFileProperties(client, shell, dialogs);
      return true;
    case CommandId::kFormat:
      if (!state.Has(CommandFlag::kFormat)) return refuse(ui_text::kFormatWithVolumeOpen);
      RunFormatDialog(client, shell, dialogs);
      return true;
    case CommandId::kHelp:
      dialogs.ShowHelp();
      return true;
    case CommandId::kScan:
      return client.Mount();
    case CommandId::kNewFolder:
      return client.NewFolder(dialogs);
    case CommandId::kPreferences:
      return client.EditPreferences(dialogs);
    case CommandId::kExit:
      dialogs.CloseMainWindow();
      return true;
    case CommandId::kInspector:
      if (!state.Has(CommandFlag::kInspector)) return refuse(ui_text::kInspectorNeedsOneFile);
      InspectResources(client, shell, dialogs);
      return true;
  }
  // Only an ID outside the enum reaches this; it counts as not acted.
  return false;
}

}  // namespace tessaport
