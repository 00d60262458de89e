// What the parts of a volume check share: the device and the volume's layout as its MDB
// gives it, the findings so far, and the extents of a file in host order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "disk/status.h"
#include "hfs/volume_check.h"

namespace tessaport {
class VolumeDevice;
}

namespace tessaport::volume_check {

// Findings beyond this many are counted, not listed.
inline constexpr size_t kMaxListedFindings = 1000;

// One run of allocation blocks.
struct Extent {
  uint32_t start = 0;
  uint32_t count = 0;
};

// The three extents of an extent record, empty ones included.
std::array<Extent, 3> ExtentRecordAt(const uint8_t* record);

// A Macintosh name as UTF-8 for messages: control characters (a file named "Icon" and a
// carriage return is common) are shown as \xNN, so that every finding stays one line.
std::string DisplayName(std::string_view macName);
// The same in quotes.
std::string Quoted(std::string_view macName);
// "data", "resource", or the odd fork type's number.
std::string ForkName(uint8_t forkType);

// Calls run(first, count) for each longest run of indexes below `size` where in(i) holds.
template <typename In, typename Run>
void ForEachRun(uint32_t size, In in, Run run) {
  for (uint32_t i = 0; i < size;) {
    if (!in(i)) {
      ++i;
      continue;
    }
    const uint32_t first = i;
    while (i < size && in(i)) ++i;
    run(first, i - first);
  }
}

// The volume's layout, from an MDB whose layout fields passed the checks.
struct VolumeLayout {
  uint32_t allocBlockSize = 0;
  uint32_t blocksPerAllocBlock = 0;
  uint32_t firstAllocBlock = 0;  // drAlBlSt: the volume block of allocation block 0
  uint32_t allocBlocks = 0;      // drNmAlBlks

  uint64_t VolumeBlockOf(uint32_t allocBlock) const {
    return uint64_t{allocBlock} * blocksPerAllocBlock + firstAllocBlock;
  }
};

class CheckContext {
 public:
  CheckContext(VolumeDevice& device, VerifyResult& result) : device_(device), result_(result) {}

  // Reads `count` 512-byte blocks of the volume; false when the device cannot.
  bool ReadBlocks(uint64_t block, uint16_t count, uint8_t* out);

  void Report(VerifyProblem problem, std::string text, FindingFacts facts = {});
  VerifyResult& Result() { return result_; }

  std::array<uint8_t, kBlockSize> mdb{};
  VolumeLayout layout;

 private:
  VolumeDevice& device_;
  VerifyResult& result_;
};

}  // namespace tessaport::volume_check
