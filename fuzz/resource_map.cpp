// Fuzz target: the input as a resource fork: the map read, then the data of the first
// listed resources copied out (a map can list tens of thousands of resources that share
// one data block: copying them all would measure memcpy, not the reader).
#include <cstddef>
#include <cstdint>
#include <span>

#include "transfer/resource_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessaport;
  MemorySource fork(std::span<const uint8_t>(data, size));
  ResourceMap map;
  if (map.Read(fork) != TransferStatus::kOk) return 0;
  constexpr size_t kCopied = 32;
  for (size_t i = 0; i < map.Entries().size() && i < kCopied; ++i) {
    const ResourceEntry& entry = map.Entries()[i];
    DiscardSink sink;
    const TransferStatus copied = ResourceMap::CopyData(fork, entry, sink);
    if ((copied == TransferStatus::kOk) != entry.size.has_value()) __builtin_trap();
  }
  return 0;
}
