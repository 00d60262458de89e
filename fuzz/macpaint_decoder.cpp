// Fuzz target: the input as a MacPaint data fork translated to PCX; the result always
// decodes to exactly the picture's 51,840 bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "transfer/macpaint_pcx.h"
#include "transfer/packbits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessaport;
  MemorySource source(std::span<const uint8_t>(data, size));
  std::vector<uint8_t> pcx;
  MemorySink sink(pcx);
  if (MacPaintToPcx(source, sink) != TransferStatus::kOk) return 0;
  size_t decoded = 0;
  for (size_t at = pcx::kHeaderSize; at < pcx.size(); ++at) {
    if ((pcx[at] & 0xC0) == 0xC0) {
      decoded += pcx[at] & 0x3F;
      ++at;
    } else {
      ++decoded;
    }
  }
  if (decoded != macpaint::kPictureBytes) __builtin_trap();
  return 0;
}
