// Reading a zlib UDIF image, compared in the same run with what Linux users do today:
// dmg2img to a raw image, then reading the raw image. The volume (80 MB, made by hformat,
// holding a 50 MB file put there by hcopy) is wrapped by the test writer in zlib chunks of
// 1 MiB, as Disk Utility makes them. Both sides run as programs with output going nowhere:
// `tessaport-cli cat IMAGE.dmg FILE` against `dmg2img` followed by `tessaport-cli cat` of
// the raw image (and, for scale, against `cat` of the raw image alone). Counter cpu_ms is
// the CPU time of the programs run, per iteration: steadier than the time on a busy machine.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_folder.h"
#include "bench_process.h"
#include "fixtures/compressed_image_writer.h"

namespace {

using tessaport::bench::ChildrenCpuMs;
using tessaport::bench::RunQuiet;
using tessaport::bench::ZeroFile;
namespace fs = std::filesystem;

constexpr size_t kFileBytes = 50u * 1000 * 1000;

struct Images {
  tessaport::bench::BenchFolder scratch;
  fs::path dir = scratch.Dir();
  std::string cli = scratch.Cli();
  std::string raw;
  std::string dmg;
  std::string home;
  bool ready = false;

  Images() {
    if (!scratch.Made()) return;
    raw = (dir / "volume.img").string();
    dmg = (dir / "volume.dmg").string();
    home = (dir / "home").string();
    fs::create_directories(home);
    const std::string file = (dir / "large.bin").string();
    {
      // Compressible but not trivial: text-like bytes.
      std::ofstream out(file, std::ios::binary);
      std::string line;
      for (size_t i = 0; i < kFileBytes;) {
        line = "line " + std::to_string(i * 2654435761u % 1000003) + " of the large file\n";
        out << line;
        i += line.size();
      }
    }
    ready = ZeroFile(raw, 80u << 20) && RunQuiet({"hformat", "-l", "Bench", raw}, home) &&
            RunQuiet({"hcopy", "-r", file, ":large"}, home) && RunQuiet({"humount"}, home);
    if (!ready) return;
    std::ifstream in(raw, std::ios::binary);
    std::vector<uint8_t> disk((std::istreambuf_iterator<char>(in)), {});
    tessaport::testing::ChunkPlan plan;
    plan.chunkSectors = 2048;
    const std::vector<uint8_t> image = tessaport::testing::WriteUdif(disk, plan);
    std::ofstream(dmg, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }
};

Images& Shared() {
  static Images images;
  return images;
}

void CountCpu(benchmark::State& state, double cpuMs) {
  state.counters["cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
}

bool Ready(benchmark::State& state) {
  if (!Shared().ready) state.SkipWithError("could not make the images (hfsutils missing?)");
  return Shared().ready;
}

void BM_ReadUdif_Tessaport(benchmark::State& state) {
  if (!Ready(state)) return;
  Images& d = Shared();
  const double before = ChildrenCpuMs();
  for (auto _ : state) {
    if (!RunQuiet({d.cli, "cat", d.dmg, "large"}, "")) state.SkipWithError("cat failed");
  }
  CountCpu(state, ChildrenCpuMs() - before);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}
BENCHMARK(BM_ReadUdif_Tessaport)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadUdif_Dmg2imgThenRead(benchmark::State& state) {
  if (!Ready(state)) return;
  Images& d = Shared();
  const std::string converted = (d.dir / "converted.img").string();
  const double before = ChildrenCpuMs();
  for (auto _ : state) {
    if (!RunQuiet({"dmg2img", "-s", "-i", d.dmg, "-o", converted}, "") ||
        !RunQuiet({d.cli, "cat", converted, "large"}, "")) {
      state.SkipWithError("dmg2img or cat failed (dmg2img missing?)");
    }
    state.PauseTiming();
    fs::remove(converted);
    state.ResumeTiming();
  }
  CountCpu(state, ChildrenCpuMs() - before);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}
BENCHMARK(BM_ReadUdif_Dmg2imgThenRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadRaw_Tessaport(benchmark::State& state) {
  if (!Ready(state)) return;
  Images& d = Shared();
  const double before = ChildrenCpuMs();
  for (auto _ : state) {
    if (!RunQuiet({d.cli, "cat", d.raw, "large"}, "")) state.SkipWithError("cat failed");
  }
  CountCpu(state, ChildrenCpuMs() - before);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}
BENCHMARK(BM_ReadRaw_Tessaport)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
