// Fuzz target: the input as a PC file offered as AppleSingle or as an AppleDouble header:
// the header and entry table checks, the facts read from the entries, and copying both
// forks into discard sinks, which must give exactly the lengths the parse promised.
#include <cstddef>
#include <cstdint>
#include <span>

#include "transfer/apple_single.h"
#include "transfer/transfer_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessaport;
  MemorySource source(std::span<const uint8_t>(data, size));
  AppleSingleFile parsed;
  if (ParseAppleSingle(source, parsed) != TransferStatus::kOk) return 0;
  const std::string& name = parsed.facts.name;
  if (name.size() > kMaxMacNameLength || name.find(':') != std::string::npos ||
      parsed.data.offset + parsed.data.length > size ||
      parsed.resource.offset + parsed.resource.length > size) {
    __builtin_trap();
  }
  DiscardSink dataFork;
  DiscardSink resourceFork;
  if (CopyAppleSingleSpan(source, parsed.data, dataFork) != TransferStatus::kOk ||
      CopyAppleSingleSpan(source, parsed.resource, resourceFork) != TransferStatus::kOk ||
      dataFork.Written() != parsed.facts.dataLength ||
      resourceFork.Written() != parsed.facts.resourceLength) {
    __builtin_trap();
  }
  return 0;
}
