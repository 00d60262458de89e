// Helpers of the translation tests: byte strings, files' facts, and running a stage over
// memory.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/byte_stream.h"
#include "transfer/mac_file_facts.h"
#include "transfer/transfer_header.h"

namespace tessaport::testing {

inline std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Appends bytes one by one (GCC 12 warns falsely on vector::insert of a short list).
inline void Append(std::vector<uint8_t>& bytes, std::initializer_list<uint8_t> more) {
  for (uint8_t b : more) bytes.push_back(b);
}

inline FourCharCode Code(std::string_view text) {
  return {static_cast<uint8_t>(text[0]), static_cast<uint8_t>(text[1]),
          static_cast<uint8_t>(text[2]), static_cast<uint8_t>(text[3])};
}

// Bytes that do not repeat in any short pattern, and have runs now and then.
inline std::vector<uint8_t> MixedBytes(size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  uint32_t state = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    const uint8_t value = static_cast<uint8_t>(state >> 24);
    // One byte in eight starts a run of up to 40 copies, some of 0x90.
    if ((state & 0x700) == 0 && i + 40 < size) {
      const size_t run = (state >> 11) % 40;
      for (size_t j = 0; j < run; ++j) bytes[i + j] = (state & 0x800) ? 0x90 : value;
      i += run > 0 ? run - 1 : 0;
      continue;
    }
    bytes[i] = value;
  }
  return bytes;
}

// A stage run from one memory buffer into another.
template <typename Stage>
TransferStatus RunStage(Stage&& stage, const std::vector<uint8_t>& input, std::vector<uint8_t>& output) {
  MemorySource source(input);
  MemorySink sink(output);
  return stage(source, sink);
}

// A whole file decoded into memory: the status, the header and both forks as far as they
// were written.
struct DecodedFile {
  TransferStatus status = TransferStatus::kOk;
  TransferHeader header;
  std::vector<uint8_t> data;
  std::vector<uint8_t> resource;
};

DecodedFile DecodeMacBinaryBytes(const std::vector<uint8_t>& file);
DecodedFile DecodeBinHexBytes(const std::vector<uint8_t>& text);

// BinHex 4.0 text for a header that the encoder would not write: any name bytes and any
// Finder flags (the encoder writes them as 0). No runs are compressed.
std::vector<uint8_t> BinHexText(std::string_view nameBytes, std::string_view type,
                                std::string_view creator, uint16_t finderFlags,
                                const std::vector<uint8_t>& data,
                                const std::vector<uint8_t>& resource);

// MacPaint to PCX and back on memory; failures are test failures.
std::vector<uint8_t> ToPcx(const std::vector<uint8_t>& macPaint);
std::vector<uint8_t> ToMacPaint(const std::vector<uint8_t>& pcx);

}  // namespace tessaport::testing
