// Fuzz target: the input as a resource fork: the map read, then every listed resource's
// data copied out.
#include <cstddef>
#include <cstdint>
#include <span>

#include "transfer/resource_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessaport;
  MemorySource fork(std::span<const uint8_t>(data, size));
  ResourceMap map;
  if (map.Read(fork) != ResourceMapStatus::kOk) return 0;
  for (const ResourceEntry& entry : map.Entries()) {
    DiscardSink sink;
    const TransferStatus copied = ResourceMap::CopyData(fork, entry, sink);
    if ((copied == TransferStatus::kOk) != entry.size.has_value()) __builtin_trap();
  }
  return 0;
}
