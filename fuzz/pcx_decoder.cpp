// Fuzz target: the input as a PC file offered as a PCX picture: the header checks, then
// the picture to a MacPaint data fork, whose size is checked.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "transfer/macpaint_pcx.h"
#include "transfer/packbits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessaport;
  MemorySource source(std::span<const uint8_t>(data, size));
  PcxHeader header;
  if (ReadPcxHeader(source, header) != TransferStatus::kOk) return 0;
  std::vector<uint8_t> macPaint;
  MemorySink sink(macPaint);
  if (PcxToMacPaint(header, source, sink) == TransferStatus::kOk &&
      (macPaint.size() < macpaint::kHeaderSize + 2 * macpaint::kLines ||
       macPaint.size() > macpaint::kHeaderSize + 2 * macpaint::kPictureBytes)) {
    __builtin_trap();
  }
  return 0;
}
