/*
 * Keeps drives in a map ordered by unit number, so Units lists them in ascending order and Attach
 * takes the lowest free number in the range.
 */
#include "disk/unit_table.h"

namespace tessaport {

std::optional<uint16_t> UnitTable::Attach(uint16_t first, uint16_t last,
                                          std::shared_ptr<Drive> drive) {
  // A 32-bit counter keeps a range that ends at 65535 from looping forever; a range with first
  // above last attaches nothing.
  for (uint32_t unit = first; unit <= last; ++unit) {
    const auto u = static_cast<uint16_t>(unit);
    if (!drives_.contains(u)) {
      drives_[u] = std::move(drive);
      return u;
    }
  }
  return std::nullopt;
}

std::shared_ptr<Drive> UnitTable::Find(uint16_t unit) const {
  const auto it = drives_.find(unit);
  return it == drives_.end() ? nullptr : it->second;
}

std::vector<uint16_t> UnitTable::Units() const {
  std::vector<uint16_t> units;
  units.reserve(drives_.size());
  for (const auto& [unit, drive] : drives_) units.push_back(unit);
  return units;
}

void UnitTable::Detach(uint16_t unit) { drives_.erase(unit); }

void UnitTable::Clear() { drives_.clear(); }

}  // namespace tessaport
