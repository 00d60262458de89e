// The main window's commands: their IDs, the toolbar's buttons in order with their tool
// tips, and the dispatch of a command to the client window or a dialog, with the messages
// of the commands whose preconditions fail.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "ui/client_window.h"
#include "ui/ui_dialogs.h"

namespace tessaport {

enum class CommandId : uint16_t {
  kAbout = 600,
  kCopyToMac = 601,
  kCopyToPc = 602,
  kDelete = 603,
  kProperties = 604,
  kFormat = 605,
  kHelp = 606,
  kScan = 607,
  kNewFolder = 608,
  kPreferences = 609,
  kExit = 610,
  kInspector = 611,
};

// The tool tip (and the string table's text) of a command: "Scan for Macintosh Hard Disks".
std::string_view ToolTipText(CommandId id);

// The toolbar from left to right; an empty entry is a separator.
inline constexpr std::array<std::optional<CommandId>, 26> kToolbarLayout = {
    std::nullopt, CommandId::kPreferences, std::nullopt, CommandId::kProperties,
    std::nullopt, CommandId::kInspector,   std::nullopt, CommandId::kNewFolder,
    std::nullopt, CommandId::kDelete,      std::nullopt, std::nullopt,
    std::nullopt, std::nullopt,            std::nullopt, CommandId::kScan,
    std::nullopt, CommandId::kFormat,      std::nullopt, std::nullopt,
    std::nullopt, std::nullopt,            std::nullopt, CommandId::kHelp,
    std::nullopt, CommandId::kExit};

// The command flag a toolbar button needs to be enabled; none for buttons always enabled.
std::optional<CommandFlag> CommandFlagOf(CommandId id);

// Carries out a command. True when it acted, false when its precondition failed (the
// message has been shown).
bool RunCommand(CommandId id, ClientWindow& client, Shell& shell, UiDialogs& dialogs);

}  // namespace tessaport
