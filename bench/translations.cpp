// The translations on 50 MB inputs, in MB/s of the Macintosh file's bytes: MacBinary and
// BinHex encoding and decoding in memory, MacPaint to PCX over a picture repeated, and
// BinHex and MacBinary decoding of a PC file into PC files beside macutils' hexbin and
// macunpack (and cp of the same file) on the same file in the same run.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_process.h"
#include "transfer/binhex.h"
#include "transfer/macbinary.h"
#include "transfer/macpaint_pcx.h"
#include "transfer/packbits.h"

namespace {

using namespace tessaport;
using tessaport::bench::RunQuiet;
namespace fs = std::filesystem;

constexpr size_t kDataBytes = 48u * 1000 * 1000;
constexpr size_t kResourceBytes = 2u * 1000 * 1000;
constexpr size_t kFileBytes = kDataBytes + kResourceBytes;

// Bytes like real files': mostly varied, with runs now and then (some of 0x90).
std::vector<uint8_t> FileBytes(size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  uint32_t state = seed;
  // The loop adds no step of its own, because each branch moves i by the number of bytes it wrote.
  for (size_t i = 0; i < size;) {
    state = state * 1103515245u + 12345u;
    // A run starts when bits 8 to 11 of the state are all zero, about one step in 16.
    if ((state & 0xF00) == 0) {
      // The length is 3 to 66 bytes, clipped to what is left. Bit 12 is also the low bit of (state
      // >> 12), so 0x90 runs always have even lengths (4 to 66) and other runs odd ones (3 to 65).
      const size_t run = std::min<size_t>((state >> 12) % 64 + 3, size - i);
      std::fill_n(bytes.begin() + i, run, (state & 0x1000) ? 0x90 : static_cast<uint8_t>(state >> 24));
      i += run;
    } else {
      bytes[i++] = static_cast<uint8_t>(state >> 24);
    }
  }
  return bytes;
}

// Type, creator and name are fixed; both lengths must fit in uint32_t, and 48,000,000 and
// 2,000,000 do.
TransferHeader HeaderFor(uint32_t dataLength, uint32_t resourceLength) {
  MacFileFacts facts;
  facts.name = "Bench File";
  facts.type = {'B', 'I', 'N', 'A'};
  facts.creator = {'?', '?', '?', '?'};
  facts.dataLength = dataLength;
  facts.resourceLength = resourceLength;
  return FillTransferHeader(facts);
}

// A MacPaint picture of shapes and noise, PackBits-compressed as the copy engine writes.
std::vector<uint8_t> MacPaintPicture() {
  // The fork begins with kHeaderSize zero bytes, followed by one packed line for each of kLines.
  std::vector<uint8_t> fork(macpaint::kHeaderSize, 0);
  uint32_t state = 7;
  for (size_t y = 0; y < macpaint::kLines; ++y) {
    MacPaintLine line{};
    for (size_t x = 0; x < line.size(); ++x) {
      state = state * 1103515245u + 12345u;
      // Lines whose y % 90 is below 30 are all zero, giving 30-line bands every 90 lines; on other
      // lines a byte is 0xFF when (x + y/8) % 9 < 4, stripes that shift every 8 lines, and noise
      // otherwise.
      line[x] = y % 90 < 30 ? 0x00 : (x + y / 8) % 9 < 4 ? 0xFF : static_cast<uint8_t>(state >> 24);
    }
    PackedLine packed;
    const size_t length = PackBitsLine(line, packed);
    // Only the first length bytes of the packed buffer hold the line.
    fork.insert(fork.end(), packed.begin(), packed.begin() + length);
  }
  return fork;
}

// Inputs made once, files in a folder of their own.
struct Inputs {
  // Member initializers run in declaration order before the constructor body, so both forks exist
  // when it encodes them. Seeds 1 and 2 make the forks differ.
  std::vector<uint8_t> data = FileBytes(kDataBytes, 1);
  std::vector<uint8_t> resource = FileBytes(kResourceBytes, 2);
  std::vector<uint8_t> macBinary;
  std::vector<uint8_t> binHex;
  std::vector<uint8_t> macPaint = MacPaintPicture();
  fs::path dir;
  std::string binHexPath;
  std::string macBinaryPath;

  Inputs() {
    const TransferHeader header = HeaderFor(kDataBytes, kResourceBytes);
    MemorySource dataSource(data);
    MemorySource resourceSource(resource);
    MemorySink macBinarySink(macBinary);
    // The status is dropped here; a failed encode is not reported at this point.
    static_cast<void>(EncodeMacBinary(header, dataSource, resourceSource, macBinarySink));
    // The MacBinary encode read both sources to their ends, so they must be rewound for BinHex to
    // start from byte 0.
    dataSource.Rewind();
    resourceSource.Rewind();
    MemorySink binHexSink(binHex);
    static_cast<void>(EncodeBinHex(header, dataSource, resourceSource, binHexSink));
    // mkdtemp rewrites the XXXXXX in place, which needs a writable array. If it fails, only the
    // file benchmarks lose their inputs, because the in-memory encodings are already built.
    char pattern[] = "/tmp/tessaport-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    dir = pattern;
    binHexPath = (dir / "file.hqx").string();
    macBinaryPath = (dir / "file.bin").string();
    std::ofstream(binHexPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(binHex.data()), static_cast<std::streamsize>(binHex.size()));
    std::ofstream(macBinaryPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(macBinary.data()), static_cast<std::streamsize>(macBinary.size()));
  }
  ~Inputs() {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  // A fresh, empty output folder.
  std::string OutFolder() const {
    // Deletes and recreates the folder on every call, so each iteration writes into an empty
    // folder, and that cleanup falls inside the timed loop.
    const fs::path out = dir / "out";
    std::error_code ignored;
    fs::remove_all(out, ignored);
    fs::create_directories(out);
    return out.string();
  }
};

Inputs& TheInputs() {
  static Inputs inputs;
  return inputs;
}

void SetFileBytes(benchmark::State& state, size_t perIteration) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * perIteration));
}

// Encodes the 50 MB file in memory with `encode` (EncodeMacBinary or EncodeBinHex).
template <typename Encode>
void EncodeInMemory(benchmark::State& state, Encode encode) {
  Inputs& in = TheInputs();
  // Built once, outside the loop; fresh sources in each iteration start again at byte 0, and
  // DiscardSink drops the output.
  const TransferHeader header = HeaderFor(kDataBytes, kResourceBytes);
  for (auto _ : state) {
    MemorySource data(in.data);
    MemorySource resource(in.resource);
    DiscardSink out;
    if (encode(header, data, resource, out) != TransferStatus::kOk) {
      return state.SkipWithError("encode failed");
    }
  }
  SetFileBytes(state, kFileBytes);
}

void MacBinaryEncode(benchmark::State& state) { EncodeInMemory(state, EncodeMacBinary); }
void BinHexEncode(benchmark::State& state) { EncodeInMemory(state, EncodeBinHex); }

void MacBinaryDecode(benchmark::State& state) {
  Inputs& in = TheInputs();
  for (auto _ : state) {
    MemorySource source(in.macBinary);
    TransferHeader header;
    DiscardSink data;
    DiscardSink resource;
    // The header read advances the same source, so DecodeMacBinary continues from where the header
    // ended; the order of the two calls matters.
    if (ReadMacBinaryHeader(source, header) != TransferStatus::kOk ||
        DecodeMacBinary(header, source, data, resource) != TransferStatus::kOk) {
      return state.SkipWithError("decode failed");
    }
  }
  SetFileBytes(state, kFileBytes);
}

void BinHexDecode(benchmark::State& state) {
  Inputs& in = TheInputs();
  for (auto _ : state) {
    MemorySource source(in.binHex);
    BinHexDecoder decoder(source);
    TransferHeader header;
    DiscardSink data;
    DiscardSink resource;
    // ParseHeader must come first: DecodeForks needs the header it fills and the decoder's
    // position after it.
    if (decoder.ParseHeader(header) != TransferStatus::kOk ||
        decoder.DecodeForks(header, data, resource) != TransferStatus::kOk) {
      return state.SkipWithError("decode failed");
    }
  }
  SetFileBytes(state, kFileBytes);
}

void MacPaintToPcxRepeated(benchmark::State& state) {
  Inputs& in = TheInputs();
  // Rounds up so at least 50,000,000 bytes are converted: a 30,000-byte picture gives 1,667
  // pictures, 50,010,000 bytes, and that exact figure is what gets reported.
  const size_t pictures = (kFileBytes + in.macPaint.size() - 1) / in.macPaint.size();
  for (auto _ : state) {
    DiscardSink out;
    for (size_t i = 0; i < pictures; ++i) {
      // A fresh source for each picture, because the previous conversion read it to its end.
      MemorySource source(in.macPaint);
      if (MacPaintToPcx(source, out) != TransferStatus::kOk) return state.SkipWithError("failed");
    }
  }
  SetFileBytes(state, pictures * in.macPaint.size());
}

// PC file to PC files: ours through PcFileSource and PcFileSinks, beside the peers.
template <typename Decode>
void DecodeFileToFiles(benchmark::State& state, const std::string& path, Decode decode) {
  Inputs& in = TheInputs();
  for (auto _ : state) {
    const std::string out = in.OutFolder();
    PcFileSource source(path);
    PcFileSink data(out + "/data");
    PcFileSink resource(out + "/rsrc");
    // The Close results are checked as well, so a failed final write counts as a failed decode.
    if (decode(source, data, resource) != TransferStatus::kOk || !data.Close() || !resource.Close()) {
      return state.SkipWithError("decode failed");
    }
  }
  SetFileBytes(state, kFileBytes);
}

void EngineBinHexFile(benchmark::State& state) {
  DecodeFileToFiles(state, TheInputs().binHexPath, [](PcFileSource& source, ByteSink& data, ByteSink& resource) {
    BinHexDecoder decoder(source);
    TransferHeader header;
    const TransferStatus parsed = decoder.ParseHeader(header);
    // Returns the header's failure status without decoding.
    return parsed != TransferStatus::kOk ? parsed : decoder.DecodeForks(header, data, resource);
  });
}

void EngineMacBinaryFile(benchmark::State& state) {
  DecodeFileToFiles(state, TheInputs().macBinaryPath, [](PcFileSource& source, ByteSink& data, ByteSink& resource) {
    TransferHeader header;
    const TransferStatus read = ReadMacBinaryHeader(source, header);
    return read != TransferStatus::kOk ? read : DecodeMacBinary(header, source, data, resource);
  });
}

void PeerOnFile(benchmark::State& state, const std::vector<std::string>& argv) {
  Inputs& in = TheInputs();
  for (auto _ : state) {
    if (!RunQuiet(argv, {}, in.OutFolder())) return state.SkipWithError((argv[0] + " failed").c_str());
  }
  SetFileBytes(state, kFileBytes);
}

void HexbinFile(benchmark::State& state) { PeerOnFile(state, {"hexbin", "-3", TheInputs().binHexPath}); }
void MacunpackFile(benchmark::State& state) {
  PeerOnFile(state, {"macunpack", "-3", TheInputs().macBinaryPath});
}
// cp of the MacBinary file gives a floor: reading and writing about 50 MB with no decoding.
void CpFile(benchmark::State& state) { PeerOnFile(state, {"cp", TheInputs().macBinaryPath, "copy"}); }

BENCHMARK(MacBinaryEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(MacBinaryDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BinHexEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BinHexDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(MacPaintToPcxRepeated)->Unit(benchmark::kMillisecond);
// File benchmarks use real time, since the waits on file reads and writes, and on child programs,
// do not show in this process's CPU time.
BENCHMARK(EngineBinHexFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HexbinFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EngineMacBinaryFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MacunpackFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CpFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
