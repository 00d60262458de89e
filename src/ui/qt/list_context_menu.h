// The context menu of a file list: the commands that the selection allows, those of the
// toolbar and the copy buttons alike.
#pragma once

#include <QMenu>

#include "ui/client_window.h"

namespace tessaport {

class MainWindow;

// Fills `menu` for the list of `side` as its selection stands.
void FillListMenu(QMenu& menu, MainWindow& window, ListSide side);

}  // namespace tessaport
