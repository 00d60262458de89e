// Fuzz target: the input as a PC file offered as BinHex: the header search and parse, then
// both forks with their CRC checks into discard sinks.
#include <cstddef>
#include <cstdint>
#include <span>

#include "transfer/binhex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessaport;
  MemorySource source(std::span<const uint8_t>(data, size));
  BinHexDecoder decoder(source);
  TransferHeader header;
  if (decoder.ParseHeader(header) != TransferStatus::kOk) return 0;
  if (header.MacName().empty()) __builtin_trap();
  DiscardSink dataFork;
  DiscardSink resourceFork;
  if (decoder.DecodeForks(header, dataFork, resourceFork) == TransferStatus::kOk &&
      (dataFork.Written() != header.DataLength() ||
       resourceFork.Written() != header.ResourceLength())) {
    __builtin_trap();
  }
  return 0;
}
