// Fuzz target: the input as a PC file offered as MacBinary: the header check, its name,
// and decoding both forks into discard sinks.
#include <cstddef>
#include <cstdint>
#include <span>

#include "transfer/macbinary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessaport;
  MemorySource source(std::span<const uint8_t>(data, size));
  TransferHeader header;
  if (ReadMacBinaryHeader(source, header) != TransferStatus::kOk) return 0;
  const std::string name = header.MacName();
  if (name.empty() || name.size() > kMaxMacNameLength || name.find(':') != std::string::npos) {
    __builtin_trap();
  }
  DiscardSink dataFork;
  DiscardSink resourceFork;
  if (DecodeMacBinary(header, source, dataFork, resourceFork) == TransferStatus::kOk &&
      (dataFork.Written() != header.DataLength() ||
       resourceFork.Written() != header.ResourceLength())) {
    __builtin_trap();
  }
  return 0;
}
