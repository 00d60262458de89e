// Fuzz target: journal bytes as a crash or a stranger may leave them, parsed against a
// small device; whatever the parse accepts must lie within the device and encode back to
// the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "disk/block_journal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessaport;
  constexpr uint64_t kDeviceBlocks = 2880;
  std::vector<JournalBlock> blocks;
  const JournalState state = ParseJournal({data, size}, kDeviceBlocks, blocks);
  if (state != JournalState::kComplete) {
    if (!blocks.empty()) std::abort();
    return 0;
  }
  for (const JournalBlock& block : blocks) {
    if (block.address >= kDeviceBlocks) std::abort();
  }
  const std::vector<uint8_t> again = EncodeJournal(kDeviceBlocks, blocks);
  if (again.size() != size) std::abort();
  // The header's reserved bytes are not kept, so neither is the checksum over them when
  // they were not zero.
  const bool reservedZero = std::all_of(data + 24, data + 32, [](uint8_t b) { return b == 0; });
  for (size_t i = 0; i < size; ++i) {
    const bool reserved = i >= 24 && i < 32;
    const bool checksum = i >= size - 4;
    if (!reserved && (reservedZero || !checksum) && again[i] != data[i]) std::abort();
  }
  return 0;
}
