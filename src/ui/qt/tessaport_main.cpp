// tessaport [IMAGE...]: the desktop program. Disk images named here are attached at
// start-up, after those attached in the last run, and the first volume on them is opened
// (a file manager starts the program so when an image is double-clicked).
#include <QApplication>
#include <QCommandLineParser>

#include "disk/linux/machine_drives.h"
#include "disk/linux/posix_device_system.h"
#include "pcfs/pc_roots.h"
#include "ui/qt/icons.h"
#include "ui/qt/main_window.h"
#include "ui/startup_images.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCoreApplication::setOrganizationName("Ovelmarch");
  QCoreApplication::setApplicationName("Tessaport");
  QCoreApplication::setApplicationVersion(TESSAPORT_VERSION);
  QApplication::setWindowIcon(tessaport::ProgramIcon("tessaport"));

  QCommandLineParser parser;
  parser.setApplicationDescription("Reads and writes Macintosh HFS disks and disk images.");
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument("IMAGE", "Disk images to attach.", "[IMAGE...]");
  parser.process(app);
  std::vector<std::string> arguments;
  for (const QString& image : parser.positionalArguments()) arguments.push_back(image.toStdString());

  tessaport::QtSettingsStore settings;
  // The machine's drives appear in the Volume list beside the images.
  tessaport::PosixDeviceSystem system;
  const tessaport::MachineDrives machine(system);
  tessaport::MacVolumeSession session;
  session.SetMachineDrives(&machine);
  tessaport::MainWindow window(settings, session);
  window.show();
  if (!window.Start(tessaport::StartupImages(settings.ReadImages(), arguments),
                    tessaport::PcHomeFolder())) {
    return 0;
  }
  if (!arguments.empty()) window.OpenFirstVolumeOf(arguments);
  return QApplication::exec();
}
