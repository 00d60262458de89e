// The settings of the desktop program in QSettings: organization "Ovelmarch", application
// "Tessaport", group "2.0". The six preference values as numbers, the attached images as
// a list of paths.
#pragma once

#include <QSettings>
#include <string>
#include <vector>

#include "transfer/settings_store.h"

namespace tessaport {

class QtSettingsStore : public SettingsStore {
 public:
  // The program's settings (its organization and application names must be set).
  QtSettingsStore();

  std::optional<uint32_t> ReadValue(std::string_view name) const override;
  TransferStatus WriteValues(std::span<const SettingsValue> values) override;

  std::vector<std::string> ReadImages() const;
  void WriteImages(const std::vector<std::string>& paths);

  // The main window's size and position (QWidget::saveGeometry); empty when not stored.
  QByteArray ReadWindowGeometry() const;
  void WriteWindowGeometry(const QByteArray& geometry);

 private:
  mutable QSettings settings_;
};

}  // namespace tessaport
