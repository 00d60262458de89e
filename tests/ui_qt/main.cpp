// The Qt tests run with one QApplication on the offscreen platform, with the settings in
// a folder of their own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>

#include "fixtures/temp_dir.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  tessaport::testing::TempDir config;
  setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
  if (getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  QCoreApplication::setOrganizationName("Ovelmarch");
  QCoreApplication::setApplicationName("Tessaport");
  return RUN_ALL_TESTS();
}
