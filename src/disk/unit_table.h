// The units that back ends have made reachable: unit number -> drive. Owned by a
// DiskContext; every BlockDevice of that context finds its drive here.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "disk/drive.h"

namespace tessaport {

class UnitTable {
 public:
  // Places a drive at the first free unit of [first, last]; nullopt when the range is full.
  std::optional<uint16_t> Attach(uint16_t first, uint16_t last, std::shared_ptr<Drive> drive);
  // The drive at a unit, or null.
  std::shared_ptr<Drive> Find(uint16_t unit) const;
  // The units that hold a drive, in ascending order.
  std::vector<uint16_t> Units() const;
  void Detach(uint16_t unit);
  void Clear();

 private:
  std::map<uint16_t, std::shared_ptr<Drive>> drives_;
};

}  // namespace tessaport
