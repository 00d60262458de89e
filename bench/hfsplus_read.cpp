// Reading HFS+ volumes, compared in the same run with 7-Zip and the HFS+ userland tools on
// the same images: listing a folder of 2,000 files, and reading a 50 MB file (its data fork
// in 48 extents, 40 of them in extents overflow records: one leaf, as 7-Zip reads them).
// Each task is timed as the engine in this process (attach, mount, work), tessaport-cli as
// a program, and the peers as programs, every program's output going nowhere; the counter
// cpu_ms is the CPU time of the whole program.
// - 7-Zip (`7zz l`, `7zz x -so`) reads the bare volumes.
// - hpls and hpcopy read only volumes inside an HFS wrapper, so the same volumes are built
//   wrapped as well and tessaport-cli runs on those too. hpmount runs once for each (its
//   mount kept in a HOME of its own); each iteration is one hpls or hpcopy.
// The images are built when the program starts.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_folder.h"
#include "bench_process.h"
#include "disk/disk_context.h"
#include "disk/image/image_attach.h"
#include "disk/volume_device.h"
#include "fixtures/hfsplus_image_builder.h"
#include "fs/mac_path.h"
#include "mount/file_systems.h"

namespace {

using namespace tessaport;
using bench::ChildrenCpuMs;
using bench::RunQuiet;
using testing::HfsPlusImageBuilder;
namespace fs = std::filesystem;

constexpr int kFolderFiles = 2000;
constexpr size_t kLargeFileBytes = 50u * 1000 * 1000;
// With 4,096-byte blocks an extent is 1,048,576 bytes, so the 50,000,000-byte file needs 48
// extents, 47 full and one of 716,928 bytes.
constexpr uint32_t kLargeExtentBlocks = 256;  // 1 MiB extents of 4K blocks

// Asks the shell whether 7zz is on PATH (exit 0 when found) and otherwise picks 7z without
// checking it; if neither exists, RunQuiet fails and the 7-Zip benchmarks skip.
std::string SevenZip() { return system("command -v 7zz >/dev/null 2>&1") == 0 ? "7zz" : "7z"; }

// Built once through TheImages; each engine image is saved twice, bare and inside an HFS wrapper,
// so the same volume is read by every tool.
struct Images {
  bench::BenchFolder scratch;
  fs::path dir = scratch.Dir();
  std::string cli = scratch.Cli();
  std::string folderImage;
  std::string largeImage;
  std::string wrappedFolderImage;
  std::string wrappedLargeImage;
  std::string folderHome;  // the HFS+ userland tools' mounts of the wrapped images
  std::string largeHome;
  // Stays false unless the images exist, hpmount is found and both mounts succeed; the hpls and
  // hpcopy benchmarks check this instead of ready.
  bool userlandTools = false;
  std::string sevenZip = SevenZip();
  bool ready = false;

  Images() {
    // Without the scratch folder, the paths stay empty and ready stays false, so every benchmark
    // skips.
    if (!scratch.Made()) return;
    folderImage = (dir / "folder.img").string();
    largeImage = (dir / "large.img").string();

    wrappedFolderImage = (dir / "folder-wrapped.img").string();
    wrappedLargeImage = (dir / "large-wrapped.img").string();
    folderHome = (dir / "hp-folder").string();
    largeHome = (dir / "hp-large").string();
    HfsPlusImageBuilder folder(u"Bench Folder");
    const uint32_t id = folder.AddFolder(HfsPlusImageBuilder::kRootId, u"Folder");
    for (int i = 0; i < kFolderFiles; ++i) {
      const std::string name = bench::SmallFileName(i);
      const std::string text = "file " + std::to_string(i) + "\n";
      // Each char becomes one UTF-16 unit, which maps the name faithfully only while SmallFileName
      // yields ASCII.
      folder.AddFile(id, std::u16string(name.begin(), name.end()),
                     {.data = std::vector<uint8_t>(text.begin(), text.end())});
    }
    folder.Save(folderImage);
    folder.Wrapped("Bench Folder").Save(wrappedFolderImage);

    // FillNoise starts from state 1 every time, so the file's bytes are the same in every run.
    std::vector<uint8_t> bytes(kLargeFileBytes);
    uint32_t state = 1;
    bench::FillNoise(bytes.data(), bytes.size(), state);
    HfsPlusImageBuilder large(u"Bench Large");
    // Set before the file is added, so its data fork is laid out in 256-block extents.
    large.ExtentBlocks(kLargeExtentBlocks);
    large.AddFile(HfsPlusImageBuilder::kRootId, u"Large File", {.data = std::move(bytes)});
    large.Save(largeImage);
    large.Wrapped("Bench Large").Save(wrappedLargeImage);
    // Only the files' existence is checked; a volume that saves but cannot be mounted shows up
    // later as "mount failed" inside the engine benchmarks.
    ready = fs::exists(folderImage) && fs::exists(largeImage) && fs::exists(wrappedFolderImage) &&
            fs::exists(wrappedLargeImage);
    if (ready && system("command -v hpmount >/dev/null 2>&1") == 0) {
      fs::create_directory(folderHome);
      fs::create_directory(largeHome);
      // Each hpmount runs read-only, is cut off after 10 seconds, and keeps its mount under its
      // own HOME; the second runs only if the first succeeds.
      userlandTools = RunQuiet({"timeout", "10", "hpmount", "-r", wrappedFolderImage}, folderHome) &&
                      RunQuiet({"timeout", "10", "hpmount", "-r", wrappedLargeImage}, largeHome);
    }
  }
};

// A function-local static, so the images are built on the first call, before any timing loop, and
// shared by every benchmark after it.
Images& TheImages() {
  static Images images;
  return images;
}

// Attaches and mounts inside each iteration, so the engine's timings include both. Members are
// built in declaration order (disks, device, mount) because device refers to disks, and are torn
// down in reverse.
struct Session {
  explicit Session(const std::string& image) {
    const ImageAttachResult attached = AttachImage(disks, image);
    // Returning here leaves ok false.
    if (!attached.unit || !device.SelectDevice(*attached.unit)) return;
    mount = MountVolume(device, FileSystemKind::kHfsPlus, MountMode::kReadOnly);
    ok = mount.result == MountResult::kOk;
  }
  DiskContext disks;
  VolumeDevice device{disks};
  VolumeMount mount;
  bool ok = false;
};

// The CPU counter is the children's CPU time taken before and after the loop, averaged per
// iteration by kAvgIterations: 300 ms over 100 runs reports 3 ms. A skipped run returns before the
// counter is set.
void RunEachIteration(benchmark::State& state, const std::vector<std::string>& argv,
                      const std::string& home = {}) {
  const double cpuBefore = ChildrenCpuMs();
  for (auto _ : state) {
    if (!RunQuiet(argv, home)) return state.SkipWithError("the program failed");
  }
  state.counters["cpu_ms"] =
      benchmark::Counter(ChildrenCpuMs() - cpuBefore, benchmark::Counter::kAvgIterations);
}

void EngineListFolder(benchmark::State& state) {
  Images& images = TheImages();
  if (!images.ready) return state.SkipWithError("the images could not be made");
  for (auto _ : state) {
    Session session(images.folderImage);
    if (!session.ok) return state.SkipWithError("mount failed");
    std::vector<CatalogEntry> entries;
    // Resolves "Folder" by path on the mounted volume before listing it by folder id.
    const uint32_t folder = FolderIdOfPath(*session.mount.volume, "Folder");
    // The count must be exactly 2,000, so a listing that drops or adds entries is reported as a
    // failure rather than timed.
    if (session.mount.volume->ReadFolder(folder, entries) != FileResult::kOk ||
        entries.size() != kFolderFiles) {
      return state.SkipWithError("listing failed");
    }
    benchmark::DoNotOptimize(entries.data());
  }
}

void CliListFolder(benchmark::State& state) {
  Images& images = TheImages();
  if (!images.ready) return state.SkipWithError("the images could not be made");
  RunEachIteration(state, {images.cli, "ls", images.folderImage, "Folder"});
}

void SevenZipListVolume(benchmark::State& state) {
  Images& images = TheImages();
  if (!images.ready) return state.SkipWithError("the images could not be made");
  RunEachIteration(state, {images.sevenZip, "l", images.folderImage});
}

void EngineReadLargeFile(benchmark::State& state) {
  Images& images = TheImages();
  if (!images.ready) return state.SkipWithError("the images could not be made");
  // Allocated once, outside the timing loop, and reused by every read.
  std::vector<uint8_t> buffer(1 << 20);
  for (auto _ : state) {
    Session session(images.largeImage);
    if (!session.ok) return state.SkipWithError("mount failed");
    Result<std::unique_ptr<MacFileReader>> file =
        session.mount.volume->OpenFile(kRootFolderId, "Large File");
    if (!file.Ok()) return state.SkipWithError("open failed");
    size_t total = 0;
    for (;;) {
      // Reads until a read returns 0 bytes; if each read fills the buffer, the file takes 48 reads
      // with data (47 of 1,048,576 bytes, the last of 716,928) and then one empty read.
      const Result<uint32_t> got = (*file)->Fork(MacFork::kData).Read(buffer.data(), 1 << 20);
      if (!got.Ok()) return state.SkipWithError("read failed");
      if (got.Value() == 0) break;
      total += got.Value();
    }
    // The total must match exactly, so a short or long read is never timed as a success.
    if (total != kLargeFileBytes) return state.SkipWithError("short read");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeFileBytes));
}

void CliReadLargeFile(benchmark::State& state) {
  Images& images = TheImages();
  if (!images.ready) return state.SkipWithError("the images could not be made");
  RunEachIteration(state, {images.cli, "cat", images.largeImage, "Large File"});
  // Set after the loop because SetBytesProcessed needs the final iteration count; each iteration
  // counts 50,000,000 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeFileBytes));
}

void SevenZipReadLargeFile(benchmark::State& state) {
  Images& images = TheImages();
  if (!images.ready) return state.SkipWithError("the images could not be made");
  // 7-Zip names the file under the volume's name; -so sends its bytes to standard output, which
  // RunQuiet discards.
  RunEachIteration(state, {images.sevenZip, "x", "-so", images.largeImage, "Bench Large/Large File"});
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeFileBytes));
}

// Runs tessaport-cli on the wrapped image so it can be compared with hpls on the same volume.
void CliListWrappedFolder(benchmark::State& state) {
  Images& images = TheImages();
  if (!images.ready) return state.SkipWithError("the images could not be made");
  RunEachIteration(state, {images.cli, "ls", images.wrappedFolderImage, "Folder"});
}

void HplsListFolder(benchmark::State& state) {
  Images& images = TheImages();
  if (!images.userlandTools) return state.SkipWithError("hpmount is missing or refused the image");
  RunEachIteration(state, {"hpls", "Folder"}, images.folderHome);
}

void CliReadWrappedLargeFile(benchmark::State& state) {
  Images& images = TheImages();
  if (!images.ready) return state.SkipWithError("the images could not be made");
  RunEachIteration(state, {images.cli, "cat", images.wrappedLargeImage, "Large File"});
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeFileBytes));
}

void HpcopyReadLargeFile(benchmark::State& state) {
  Images& images = TheImages();
  if (!images.userlandTools) return state.SkipWithError("hpmount is missing or refused the image");
  // "-" as the destination makes hpcopy write to standard output, which is discarded.
  RunEachIteration(state, {"hpcopy", "-r", "Large File", "-"}, images.largeHome);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeFileBytes));
}

BENCHMARK(EngineListFolder)->Unit(benchmark::kMillisecond);
// Program benchmarks use real time: while this process waits on a child, its own CPU time barely
// grows, so CPU time would misstate both the timings and the iteration counts.
BENCHMARK(CliListFolder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SevenZipListVolume)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EngineReadLargeFile)->Unit(benchmark::kMillisecond);
BENCHMARK(CliReadLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SevenZipReadLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CliListWrappedFolder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HplsListFolder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CliReadWrappedLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HpcopyReadLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
