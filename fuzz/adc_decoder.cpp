// Fuzz target: ADC-compressed bytes as a damaged image may hold them, decoded into an output
// of the size the first two bytes give (at most 64 KiB). A decode either fails or fills the
// output exactly; it never reads or writes outside either buffer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "disk/image/adc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t outSize = size_t{data[0]} << 8 | data[1];
  std::vector<uint8_t> in(data + 2, data + size);  // its own allocation: overreads show
  std::vector<uint8_t> out(outSize);
  static_cast<void>(tessaport::DecodeAdc(in, out));
  return 0;
}
