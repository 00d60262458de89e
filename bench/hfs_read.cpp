// Reading HFS volumes, compared in the same run with hfsutils on the same images:
// listing a folder of 2,000 files, and reading a 50 MB file. Each task is timed three
// ways: the engine in this process (attach, mount, work), tessaport-cli as a program, and
// hfsutils' hls or hcopy as a program (both programs with their output going nowhere;
// hfsutils is mounted beforehand, so hls pays no mount). The programs' counter cpu_ms is
// the CPU time of the whole process. tessaport-cli --version beside /bin/true shows what
// starting the program costs over the floor of starting any process. The images are made
// with hfsutils when the program starts.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_folder.h"
#include "bench_process.h"
#include "disk/disk_context.h"
#include "disk/image/image_attach.h"
#include "hfs/mounted_volume.h"

namespace {

using namespace tessaport;
using bench::ChildrenCpuMs;
using bench::RunQuiet;
using bench::ZeroFile;
namespace fs = std::filesystem;

constexpr int kFolderFiles = 2000;
constexpr size_t kLargeFileBytes = 50u * 1000 * 1000;

// The images, made once, with hfsutils mounted on each in its own HOME.
struct Images {
  bench::BenchFolder scratch;
  fs::path dir = scratch.Dir();
  std::string cli = scratch.Cli();
  std::string folderImage;
  std::string largeImage;
  std::string folderHome;
  std::string largeHome;
  bool ready = false;

  Images() {
    if (!scratch.Made()) return;
    folderImage = (dir / "folder.img").string();
    largeImage = (dir / "large.img").string();
    folderHome = (dir / "home-folder").string();
    largeHome = (dir / "home-large").string();
    fs::create_directories(folderHome);
    fs::create_directories(largeHome);
    ready = MakeFolderImage() && MakeLargeImage();
  }
  ~Images() {
    RunQuiet({"humount"}, folderHome);
    RunQuiet({"humount"}, largeHome);
  }

  bool MakeFolderImage() {
    const fs::path host = dir / "files";
    fs::create_directories(host);
    std::vector<std::string> copy = {"hcopy", "-r"};
    for (int i = 0; i < kFolderFiles; ++i) {
      const std::string name = bench::SmallFileName(i);
      std::ofstream(host / name) << "file " << i << '\n';
      copy.push_back((host / name).string());
    }
    copy.push_back(":Folder");
    return ZeroFile(folderImage, 8u << 20) &&
           RunQuiet({"hformat", "-l", "Bench Folder", folderImage}, folderHome) &&
           RunQuiet({"hmkdir", ":Folder"}, folderHome) && RunQuiet(copy, folderHome);
  }

  bool MakeLargeImage() {
    const std::string host = (dir / "large.bin").string();
    {
      std::ofstream out(host, std::ios::binary);
      std::vector<char> chunk(1 << 20);
      uint32_t state = 1;
      for (size_t written = 0; written < kLargeFileBytes; written += chunk.size()) {
        bench::FillNoise(chunk.data(), chunk.size(), state);
        out.write(chunk.data(), static_cast<std::streamsize>(std::min(chunk.size(), kLargeFileBytes - written)));
      }
    }
    return ZeroFile(largeImage, 64u << 20) &&
           RunQuiet({"hformat", "-l", "Bench Large", largeImage}, largeHome) &&
           RunQuiet({"hcopy", "-r", host, ":Large File"}, largeHome);
  }
};

Images& TheImages() {
  static Images images;
  return images;
}

// Attaches an image and mounts its volume for one iteration.
struct Session {
  explicit Session(const std::string& image) {
    const ImageAttachResult attached = AttachImage(disks, image);
    ok = attached.unit && device.SelectDevice(*attached.unit).Ok() &&
         volume.MountVolume() == MountResult::kOk;
  }
  DiskContext disks;
  VolumeDevice device{disks};
  MountedVolume volume{device};
  bool ok = false;
};

void EngineListFolder(benchmark::State& state) {
  Images& images = TheImages();
  if (!images.ready) return state.SkipWithError("hfsutils could not make the images");
  for (auto _ : state) {
    Session session(images.folderImage);
    session.volume.SetCurrentFolder("Folder");
    KeyBuffer key{};
    RecordBuffer record{};
    int entries = 0;
    std::vector<std::string> names;
    if (session.volume.FirstFolderEntry(key, record) == WalkResult::kRecord) {
      while (session.volume.NextFolderEntry(key, record) == WalkResult::kRecord) {
        names.emplace_back(reinterpret_cast<const char*>(key.data() + 7), key[6]);
        ++entries;
      }
    }
    if (!session.ok || entries != kFolderFiles) return state.SkipWithError("listing failed");
    benchmark::DoNotOptimize(names.data());
  }
}

// Runs a program once per iteration and counts its CPU time.
void RunEachIteration(benchmark::State& state, const std::vector<std::string>& argv,
                      const std::string& home) {
  const double cpuBefore = ChildrenCpuMs();
  for (auto _ : state) {
    if (!RunQuiet(argv, home)) return state.SkipWithError("the program failed");
  }
  state.counters["cpu_ms"] =
      benchmark::Counter(ChildrenCpuMs() - cpuBefore, benchmark::Counter::kAvgIterations);
}

void CliListFolder(benchmark::State& state) {
  Images& images = TheImages();
  if (!images.ready) return state.SkipWithError("hfsutils could not make the images");
  RunEachIteration(state, {images.cli, "ls", images.folderImage, "Folder"}, images.folderHome);
}

void HlsListFolder(benchmark::State& state) {
  Images& images = TheImages();
  if (!images.ready) return state.SkipWithError("hfsutils could not make the images");
  RunEachIteration(state, {"hls", "-U", ":Folder"}, images.folderHome);
}

void CliVersion(benchmark::State& state) {
  Images& images = TheImages();
  if (!images.ready) return state.SkipWithError("hfsutils could not make the images");
  RunEachIteration(state, {images.cli, "--version"}, {});
}

// The floor: starting and ending a process that does nothing.
void TrueProcess(benchmark::State& state) { RunEachIteration(state, {"true"}, {}); }

void EngineReadLargeFile(benchmark::State& state) {
  Images& images = TheImages();
  if (!images.ready) return state.SkipWithError("hfsutils could not make the images");
  std::vector<uint8_t> buffer(1 << 20);
  for (auto _ : state) {
    Session session(images.largeImage);
    MacFile file;
    if (!session.ok ||
        session.volume.OpenMacFile("Large File", kOpenRead, file) != FileResult::kOk) {
      return state.SkipWithError("open failed");
    }
    size_t total = 0;
    for (Result<uint32_t> got = session.volume.ReadDataFork(file, buffer.data(), 1 << 20);
         got.Ok() && got.Value() > 0; got = session.volume.ReadDataFork(file, buffer.data(), 1 << 20)) {
      total += got.Value();
    }
    (void)session.volume.CloseMacFile(file);
    if (total != kLargeFileBytes) return state.SkipWithError("short read");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeFileBytes));
}

void CliReadLargeFile(benchmark::State& state) {
  Images& images = TheImages();
  if (!images.ready) return state.SkipWithError("hfsutils could not make the images");
  for (auto _ : state) {
    if (!RunQuiet({images.cli, "cat", images.largeImage, "Large File"}, images.largeHome)) {
      return state.SkipWithError("tessaport-cli cat failed");
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeFileBytes));
}

void HcopyReadLargeFile(benchmark::State& state) {
  Images& images = TheImages();
  if (!images.ready) return state.SkipWithError("hfsutils could not make the images");
  for (auto _ : state) {
    if (!RunQuiet({"hcopy", "-r", ":Large File", "/dev/null"}, images.largeHome)) {
      return state.SkipWithError("hcopy failed");
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeFileBytes));
}

BENCHMARK(EngineListFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(CliListFolder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HlsListFolder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CliVersion)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TrueProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EngineReadLargeFile)->Unit(benchmark::kMillisecond);
BENCHMARK(CliReadLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HcopyReadLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
