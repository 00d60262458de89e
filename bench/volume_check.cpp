// Checking a volume of 20,000 files in 40 folders: VerifyVolume in this process (attach,
// check, detach), tessaport-cli check as a program, and for scale hfsutils' recursive
// listing of the same volume (hls -R, which reads every catalog leaf but checks nothing).
// The volume is made with hfsutils on the first run and kept in the build folder
// (bench-data/check-20000.img).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_process.h"
#include "disk/disk_context.h"
#include "disk/image/image_attach.h"
#include "disk/volume_device.h"
#include "hfs/volume_check.h"

namespace {

using namespace tessaport;
using bench::RunQuiet;
namespace fs = std::filesystem;

// Forty folders of 500 files each give the 20,000 files that EngineCheck requires the check to
// count exactly.
constexpr int kFolders = 40;
constexpr int kFilesPerFolder = 500;
constexpr uint64_t kImageBytes = 64u << 20;

struct CheckVolume {
  std::string image;
  std::string home;
  std::string cli;
  bool ready = false;

  CheckVolume() {
    // Paths are taken from the running program's folder, so the image kept in bench-data is found
    // again on later runs.
    const fs::path programs = fs::canonical("/proc/self/exe").parent_path();
    const fs::path data = programs / "bench-data";
    image = (data / "check-20000.img").string();
    home = (data / "check-home").string();
    cli = (programs / "tessaport-cli").string();
    std::error_code ignored;
    fs::create_directories(home, ignored);
    // An existing image is reused without being rebuilt, and ready also needs hmount to succeed,
    // because HlsRecursive lists whatever volume is mounted for home.
    ready = (fs::exists(image) || Make(data)) && RunQuiet({"hmount", image}, home);
  }
  // Undoes the hmount made in the constructor.
  ~CheckVolume() { RunQuiet({"humount"}, home); }

  // Builds the image under another name and gives it its own only when it is complete.
  bool Make(const fs::path& data) {
    const std::string partial = image + ".part";
    const fs::path host = data / "check-files";
    fs::create_directories(host);
    std::vector<std::string> copy = {"hcopy", "-r"};
    for (int i = 0; i < kFilesPerFolder; ++i) {
      const fs::path file = host / ("File " + std::to_string(i));
      std::ofstream(file) << "file " << i << '\n';
      copy.push_back(file.string());
    }
    // The empty last argument is the destination slot, which each folder's name fills in turn.
    copy.emplace_back();
    bool ok = bench::ZeroFile(partial, kImageBytes) &&
              RunQuiet({"hformat", "-l", "Check Bench", partial}, home);
    // Building stops at the first folder whose hmkdir or hcopy fails.
    for (int folder = 0; ok && folder < kFolders; ++folder) {
      const std::string name = ":Folder " + std::to_string(folder);
      copy.back() = name;
      ok = RunQuiet({"hmkdir", name}, home) && RunQuiet(copy, home);
    }
    // humount comes first in the expression so that it runs even after a failed build.
    ok = RunQuiet({"humount"}, home) && ok;
    std::error_code ignored;
    fs::remove_all(host, ignored);
    // A failed build is never renamed, so the next run finds no image and builds again.
    if (ok) fs::rename(partial, image, ignored);
    return ok && !ignored;
  }
};

// The volume is built on first use by any benchmark and destroyed at exit, which runs humount.
CheckVolume& TheVolume() {
  static CheckVolume volume;
  return volume;
}

void EngineCheck(benchmark::State& state) {
  CheckVolume& volume = TheVolume();
  if (!volume.ready) return state.SkipWithError("hfsutils could not make the volume");
  for (auto _ : state) {
    DiskContext disks;
    // Each iteration attaches the image anew, so attaching, checking and detaching are all timed.
    const ImageAttachResult attached = AttachImage(disks, volume.image, true);
    VolumeDevice device(disks);
    if (!attached.unit || !device.SelectDevice(*attached.unit)) {
      return state.SkipWithError("cannot attach the image");
    }
    const VerifyResult result = VerifyVolume(device);
    // A clean result that counts other than 20,000 files also stops the benchmark.
    if (!result.Clean() || result.counts.files != kFolders * kFilesPerFolder) {
      return state.SkipWithError("the check did not find the volume clean and whole");
    }
  }
}

void CliCheck(benchmark::State& state) {
  CheckVolume& volume = TheVolume();
  if (!volume.ready) return state.SkipWithError("hfsutils could not make the volume");
  for (auto _ : state) {
    if (!RunQuiet({volume.cli, "check", volume.image}, volume.home)) {
      return state.SkipWithError("tessaport-cli check failed");
    }
  }
}

void HlsRecursive(benchmark::State& state) {
  CheckVolume& volume = TheVolume();
  if (!volume.ready) return state.SkipWithError("hfsutils could not make the volume");
  for (auto _ : state) {
    if (!RunQuiet({"hls", "-R", ":"}, volume.home)) return state.SkipWithError("hls failed");
  }
}

// EngineCheck works in this process, so it keeps CPU time, while the two child-process benchmarks
// use real time.
BENCHMARK(EngineCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(CliCheck)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HlsRecursive)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
