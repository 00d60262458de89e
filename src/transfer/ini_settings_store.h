// Settings in an INI file laid out as QSettings lays out its files on Linux, so that
// tessaport-cli and the GUI share them: one section per group ("[2.0]"), one "Name=value"
// line per value. Writing keeps every other line of the file, and replaces the file in
// one step (a new file beside it, then renamed over it), so a failed write leaves the old
// settings whole.
#pragma once

#include <string>

#include "transfer/settings_store.h"

namespace tessaport {

class IniSettingsStore : public SettingsStore {
 public:
  explicit IniSettingsStore(std::string path, std::string group = "2.0")
      : path_(std::move(path)), group_(std::move(group)) {}

  // The file the GUI's settings use: "Ovelmarch/Tessaport.conf" in $XDG_CONFIG_HOME, or in
  // ~/.config when that is not set. Empty when no home folder is known.
  static std::string DefaultPath();

  const std::string& Path() const { return path_; }
  std::optional<uint32_t> ReadValue(std::string_view name) const override;
  TransferStatus WriteValues(std::span<const SettingsValue> values) override;

 private:
  std::string path_;
  std::string group_;
};

}  // namespace tessaport
