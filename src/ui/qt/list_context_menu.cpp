/*
 * Builds a file list's right-click menu from the client's current command state. An Open entry
 * comes first when exactly one non-file row is selected. Then come that side's copy direction, New
 * Folder, Delete, Properties and Inspector, each only when its flag is set. The menu ends with the
 * window's own Detach, Scan and Refresh actions. Open and the commands run through the window's
 * RunOnClient and RunCommandId, so they share its busy guard.
 */
#include "ui/qt/list_context_menu.h"

#include "ui/qt/main_window.h"

namespace tessaport {

namespace {

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void FillListMenu(QMenu& menu, MainWindow& window, ListSide side) {
  ClientWindow& client = window.Client();
  const CommandState state = client.State();
  const ListModel& list = side == ListSide::kMac ? client.MacList() : client.PcList();
  const std::vector<size_t> selected = list.SelectedIndices();

  // Open: one folder, path row, volume or root.
  if (selected.size() == 1 && list.Rows()[selected.front()].kind != RowKind::kFile) {
    const size_t row = selected.front();
    // The row index is captured by value and used only when the action fires; RunOnClient then
    // hands the lambda the client, which double-clicks that row on the chosen side.
    menu.addAction("Open", &window, [&window, side, row] {
      window.RunOnClient([side, row](ClientWindow& target) {
        side == ListSide::kMac ? target.DoubleClickMac(row) : target.DoubleClickPc(row);
      });
    });
  }
  // A Mac list copies to the PC and a PC list copies to the Mac, so only the copy that leaves this
  // side is offered.
  const CommandId copy = side == ListSide::kMac ? CommandId::kCopyToPc : CommandId::kCopyToMac;
  const CommandId commands[] = {copy, CommandId::kNewFolder, CommandId::kDelete,
                                CommandId::kProperties, CommandId::kInspector};
  // When Open was not added the menu is empty, so no separator is put before the first command and
  // the menu never opens with one.
  bool separated = menu.isEmpty();
  for (const CommandId id : commands) {
    const std::optional<CommandFlag> flag = CommandFlagOf(id);
    // Commands without a flag are always listed; flagged ones only when the state holds their
    // flag.
    if (flag && !state.Has(*flag)) continue;
    if (!separated) {
      menu.addSeparator();
      separated = true;
    }
    menu.addAction(Text(ToolTipText(id)), &window, [&window, id] { window.RunCommandId(id); });
  }
  menu.addSeparator();
  if (side == ListSide::kMac) {
    // Detach is offered when the Mac list's depth is above zero or exactly one row is selected at
    // depth zero.
    const bool volumeChosen = client.MacDepth() > 0 || selected.size() == 1;
    if (volumeChosen) menu.addAction(window.findChild<QAction*>("detachImage"));
    if (state.Has(CommandFlag::kScan)) menu.addAction(window.Action(CommandId::kScan));
  }
  menu.addAction(window.findChild<QAction*>("refresh"));
}

}  // namespace tessaport
