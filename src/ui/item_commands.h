// The main window's commands on one selected item: File Properties and the Resource
// Inspector. Each opens its dialog over the item and fills the lists it changed.
#pragma once

#include "transfer/shell.h"
#include "ui/client_window.h"
#include "ui/ui_dialogs.h"

namespace tessaport {

// The information dialog of the one selected item: the Macintosh dialog when the PC list
// has no selection, else the PC dialog.
void ShowFileProperties(ClientWindow& client, Shell& shell, UiDialogs& dialogs);
// The Resource Inspector over the selected Macintosh file; the PC list is filled again
// when it closes (Get Resource writes there).
void InspectResources(ClientWindow& client, Shell& shell, UiDialogs& dialogs);

}  // namespace tessaport
