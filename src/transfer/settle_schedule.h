// When a copy to a volume has the target write what it holds (one commit, with its syncs):
// once the group in hand holds kSettleItems items (files copied, folders made) or about
// kSettleBytes of fork data. A copy of a few thousand small files is then one commit
// instead of one per few hundred items; a crash loses at most the group in hand, never
// anything settled before it.
#pragma once

#include <cstdint>

namespace tessaport {

inline constexpr uint32_t kSettleItems = 2048;
inline constexpr uint64_t kSettleBytes = uint64_t{16} << 20;

[[nodiscard]] inline bool SettleDue(uint32_t pendingItems, uint64_t pendingBytes) {
  return pendingItems >= kSettleItems || pendingBytes >= kSettleBytes;
}

}  // namespace tessaport
