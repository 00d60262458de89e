// Where the settings live between runs: named 32-bit values in one group ("2.0") of the
// program's settings. The GUI keeps them through QSettings (organization "Ovelmarch",
// application "Tessaport"), tessaport-cli in the same INI file, tests in memory.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "transfer/transfer_status.h"

namespace tessaport {

struct SettingsValue {
  std::string_view name;
  uint32_t value;
};

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // The value stored under `name`; nothing when the store, or that value in it, is missing
  // or cannot be read as a 32-bit number.
  virtual std::optional<uint32_t> ReadValue(std::string_view name) const = 0;
  // Stores the values together, keeping every other value of the store: kOk, or
  // kTargetWriteError when they could not be stored.
  virtual TransferStatus WriteValues(std::span<const SettingsValue> values) = 0;
};

}  // namespace tessaport
