// Settings kept in memory: for tests, and for runs that must leave no trace.
#pragma once

#include <map>
#include <string>

#include "transfer/settings_store.h"

namespace tessaport {

class MemorySettingsStore : public SettingsStore {
 public:
  std::optional<uint32_t> ReadValue(std::string_view name) const override {
    const auto found = values_.find(name);
    if (found == values_.end()) return std::nullopt;
    return found->second;
  }
  TransferStatus WriteValues(std::span<const SettingsValue> values) override {
    if (!writable_) return TransferStatus::kTargetWriteError;
    for (const SettingsValue& value : values) values_[std::string(value.name)] = value.value;
    return TransferStatus::kOk;
  }

  void Set(std::string_view name, uint32_t value) { values_[std::string(name)] = value; }
  // A store that refuses writes, as a settings file in a read-only folder does.
  void SetWritable(bool writable) { writable_ = writable; }
  const std::map<std::string, uint32_t, std::less<>>& Values() const { return values_; }

 private:
  std::map<std::string, uint32_t, std::less<>> values_;
  bool writable_ = true;
};

}  // namespace tessaport
