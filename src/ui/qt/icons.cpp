#include "ui/qt/icons.h"

#include <QHash>

// The resources live in a static library: they are registered by hand.
static void RegisterResources() { Q_INIT_RESOURCE(tessaport); }

namespace tessaport {

void LoadProgramResources() {
  static const bool registered = (RegisterResources(), true);
  static_cast<void>(registered);
}

QIcon ProgramIcon(const QString& name) {
  LoadProgramResources();
  static QHash<QString, QIcon> loaded;
  auto found = loaded.find(name);
  if (found == loaded.end()) found = loaded.insert(name, QIcon(":/icons/" + name + ".svg"));
  return *found;
}

}  // namespace tessaport
