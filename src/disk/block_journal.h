// The bytes of a redo journal: the blocks one commit writes, each with its device address,
// closed by a commit record that carries their count and a CRC-32 of everything before
// it. A journal is used only when it is whole; one cut short or damaged anywhere is not
// (docs/crash-safety.md has the layout, byte by byte).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "disk/status.h"

namespace tessaport {

namespace journal {
inline constexpr size_t kHeaderSize = 32;
inline constexpr size_t kRecordSize = 8 + kBlockSize;
inline constexpr size_t kCommitSize = 16;
inline constexpr uint16_t kVersion = 1;
}  // namespace journal

// One block to write: its address in 512-byte blocks from the start of the device (not of
// a partition), and its bytes.
struct JournalBlock {
  uint64_t address = 0;
  std::array<uint8_t, kBlockSize> bytes{};
};

enum class JournalState : uint8_t {
  kEmpty,     // no journal: nothing to do
  kComplete,  // a whole commit to replay
  kUnusable,  // cut short, damaged or not for this device: to discard
};

// The journal of `blocks` for a device of `deviceBlocks` 512-byte blocks.
std::vector<uint8_t> EncodeJournal(uint64_t deviceBlocks, std::span<const JournalBlock> blocks);

// Reads journal bytes, which are untrusted: every field, length, address and the checksum
// is checked before a block is handed out. `blocks` gets the blocks of a complete journal
// in the order they are to be written.
[[nodiscard]] JournalState ParseJournal(std::span<const uint8_t> bytes, uint64_t deviceBlocks,
                                        std::vector<JournalBlock>& blocks);

}  // namespace tessaport
