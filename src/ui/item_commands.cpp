/*
 * Runs the two single-item commands. Each takes the first selected row, opens a form over it and
 * hands the form to the dialogs. The lists and the window state are refreshed only when the dialog
 * went through.
 */
#include "ui/item_commands.h"

#include "ui/mac_info_form.h"
#include "ui/pc_info_form.h"
#include "ui/resource_browser.h"

namespace tessaport {

void ShowFileProperties(ClientWindow& client, Shell& shell, UiDialogs& dialogs) {
  // With no PC selection the Macintosh list decides. Only the first selected row is used, even
  // when several are selected.
  if (client.PcList().SelectedCount() == 0) {
    const std::vector<size_t> rows = client.MacList().SelectedIndices();
    MacVolumeSession& session = client.Session();
    if (rows.empty() || !session.IsOpen()) return;  // a Volume list row has nothing to show
    const std::optional<MacItemRef> item = MacItemOfRow(client.MacList(), rows.front(), session.CurrentFolder());
    if (!item) return;
    std::optional<MacInfoForm> form = MacInfoForm::Open(session, *item, shell);
    if (!form || !dialogs.EditMacInfo(*form)) return;
    // A renamed path row names a level of the folder shown, so the window is told the new name
    // before its list is filled again.
    if (rows.front() < client.MacList().FirstContentRow()) client.MacLevelRenamed(rows.front(), form->Item().name);
    client.FillMacList();
  } else {
    const std::vector<size_t> rows = client.PcList().SelectedIndices();
    // The PC list has a selection here, so rows holds at least one index.
    std::optional<PcInfoForm> form = PcInfoForm::Open(client.PcList(), rows.front(), client.PcFolder());
    if (!form || !dialogs.EditPcInfo(*form)) return;
    client.FillPcList();
  }
  // Reached only after an accepted dialog; a cancel or a failed open returns earlier and leaves
  // both lists untouched.
  client.RecomputeState();
}

void InspectResources(ClientWindow& client, Shell& shell, UiDialogs& dialogs) {
  const std::vector<size_t> rows = client.MacList().SelectedIndices();
  MacVolumeSession& session = client.Session();
  if (rows.empty() || !session.IsOpen()) return;
  std::optional<ResourceBrowser> inspector =
      ResourceBrowser::Open(session, client.MacList(), rows.front(), session.CurrentFolder(), shell);
  if (!inspector) return;
  dialogs.InspectResources(*inspector);
  client.FillPcList();
  client.RecomputeState();
}

}  // namespace tessaport
