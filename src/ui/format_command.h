// The main window's Format command: the Format/Partition dialog over the drives that can
// take a Macintosh format; Done rescans the drives and shows the new Volume list.
#pragma once

#include "transfer/shell.h"
#include "ui/client_window.h"
#include "ui/ui_dialogs.h"

namespace tessaport {

void RunFormatDialog(ClientWindow& client, Shell& shell, UiDialogs& dialogs);

}  // namespace tessaport
