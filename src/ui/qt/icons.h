// The program's pictures, drawn for it as SVG and kept in its resources: sharp at any
// screen scale.
#pragma once

#include <QIcon>
#include <QString>

namespace tessaport {

// Makes the program's resources (icons, pictures, help) reachable; the main window calls
// it once, before anything is shown.
void LoadProgramResources();

// The icon ":/icons/<name>.svg".
QIcon ProgramIcon(const QString& name);

}  // namespace tessaport
