// Formatting speed: a 1.44M floppy image, a whole-disk 800K image and a 620 MB disk with
// three partitions, each from a fresh blank image; and hfsutils' hformat on the same floppy.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "disk/disk_context.h"
#include "disk/image/image_attach.h"
#include "format/blank_image.h"
#include "format/disk_format.h"
#include "format/floppy_format.h"

namespace {

using namespace tessaport;

class Scratch {
 public:
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessaport-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  std::string Folder() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// Makes a blank image, attaches it and answers its unit (0 when that failed).
uint16_t FreshImage(DiskContext& disks, const std::string& path, uint64_t bytes) {
  DetachAllImages(disks);
  if (CreateBlankImage(path, bytes, true) != kFormatOk) return 0;
  return AttachImage(disks, path).unit.value_or(0);
}

void BM_FormatFloppy1440K(benchmark::State& state) {
  Scratch scratch;
  DiskContext disks;
  for (auto _ : state) {
    const uint16_t unit = FreshImage(disks, scratch.File("floppy.img"), kImageBytes1440K);
    if (FormatFloppy(disks, unit, kKind1440K, "Work", kMedium1440K) != kFormatOk) {
      state.SkipWithError("format failed");
    }
  }
}
BENCHMARK(BM_FormatFloppy1440K)->Unit(benchmark::kMillisecond);

void BM_InitializeWholeDisk800K(benchmark::State& state) {
  Scratch scratch;
  DiskContext disks;
  for (auto _ : state) {
    const uint16_t unit = FreshImage(disks, scratch.File("disk.dsk"), kImageBytes800K);
    if (InitializeWholeDisk(disks, unit, "Disk") != kFormatOk) state.SkipWithError("format failed");
  }
}
BENCHMARK(BM_InitializeWholeDisk800K)->Unit(benchmark::kMillisecond);

void BM_PartitionDisk620MB(benchmark::State& state) {
  Scratch scratch;
  DiskContext disks;
  for (auto _ : state) {
    const uint16_t unit = FreshImage(disks, scratch.File("disk.hda"), 620 * kImageBytesPerMegabyte);
    if (PartitionHardDisk(disks, unit, kKindAspiDisk,
                          {{"One", 100}, {"Two", 200}, {"Three", 300}}) != kFormatOk) {
      state.SkipWithError("format failed");
    }
  }
}
BENCHMARK(BM_PartitionDisk620MB)->Unit(benchmark::kMillisecond);

// The peer: hfsutils' hformat on a blank 1.44M image (process start included, as a user
// running either tool meets it).
void BM_HformatFloppy1440K(benchmark::State& state) {
  Scratch scratch;
  const std::string image = scratch.File("floppy.img");
  const std::string command = "HOME='" + scratch.Folder() + "' hformat -l Work '" + image +
                              "' >/dev/null 2>&1";
  for (auto _ : state) {
    if (CreateBlankImage(image, kImageBytes1440K, true) != kFormatOk ||
        std::system(command.c_str()) != 0) {
      state.SkipWithError("hformat failed (is hfsutils installed?)");
    }
  }
}
BENCHMARK(BM_HformatFloppy1440K)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
