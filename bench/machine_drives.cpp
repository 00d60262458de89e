// The machine's drives. Reading a 512 MB disk through the raw-device back end (a fake
// /dev/sdb whose device file is the disk's bytes, read in the engine's transfers of 16 MB),
// beside cp of that same file to /dev/null in the same run. And the scan of this machine's
// own drives, in this process and as tessaport-cli scan.
#include "disk/linux/machine_drives.h"
#include "mount/volume_scan.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "disk/disk_context.h"
#include "disk/linux/posix_device_system.h"
#include "disk/volume_device.h"
#include "fixtures/fake_machine.h"
#include "bench_process.h"

namespace {

using namespace tessaport;
using tessaport::bench::RunQuiet;
using tessaport::testing::FakeMachine;

constexpr uint64_t kDiskBytes = 512ull << 20;
constexpr uint16_t kBlocksPerTransfer = 32768;  // what the engine reads a long run in

struct LargeDisk {
  FakeMachine machine;
  bool ready = false;

  LargeDisk() {
    std::vector<uint8_t> medium(kDiskBytes);
    uint32_t state = 1;
    for (uint8_t& byte : medium)
      byte = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24);
    machine.AddDisk("sdb", medium, {.number = "8:16"});
    ready = std::filesystem::file_size(machine.DevicePath("sdb")) == kDiskBytes;
  }
};

LargeDisk& TheDisk() {
  static LargeDisk disk;
  return disk;
}

std::string Home() {
  const char* home = std::getenv("HOME");
  return home != nullptr ? home : "/";
}

void BackEndReadDisk(benchmark::State& state) {
  LargeDisk& disk = TheDisk();
  if (!disk.ready) return state.SkipWithError("cannot make the disk");
  std::vector<uint8_t> buffer(size_t{kBlocksPerTransfer} * kBlockSize);
  for (auto _ : state) {
    DiskContext disks;
    const MachineDrives drives(disk.machine, disk.machine.Paths());
    const MachineDrives::Attached attached = drives.AttachAll(disks.units, false);
    VolumeDevice device(disks);
    if (attached.drives.size() != 1 || !device.SelectDevice(attached.drives[0].unit)) {
      return state.SkipWithError("cannot attach the disk");
    }
    const uint32_t blocks = device.TotalSectors();
    for (uint32_t block = 0; block < blocks; block += kBlocksPerTransfer) {
      if (device.ReadBlocks(block, kBlocksPerTransfer, buffer.data()) != kStatusOk) {
        return state.SkipWithError("read failed");
      }
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDiskBytes));
}

void CpDisk(benchmark::State& state) {
  LargeDisk& disk = TheDisk();
  if (!disk.ready) return state.SkipWithError("cannot make the disk");
  for (auto _ : state) {
    if (!RunQuiet({"cp", disk.machine.DevicePath("sdb"), "/dev/null"}, Home())) {
      return state.SkipWithError("cp failed");
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDiskBytes));
}

// What `scan` without images does, on this machine's drives.
void ScanMachineDrives(benchmark::State& state) {
  PosixDeviceSystem system;
  const MachineDrives drives(system);
  for (auto _ : state) {
    DiskContext disks;
    drives.AttachAll(disks.units, false);
    VolumeDevice device(disks);
    benchmark::DoNotOptimize(ScanVolumes(device));
  }
}

void CliScanMachineDrives(benchmark::State& state) {
  const std::string cli =
      (std::filesystem::canonical("/proc/self/exe").parent_path() / "tessaport-cli").string();
  for (auto _ : state) {
    // Exit code 0 whether or not volumes are found.
    if (!RunQuiet({cli, "scan"}, Home())) return state.SkipWithError("tessaport-cli scan failed");
  }
}

BENCHMARK(BackEndReadDisk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CpDisk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ScanMachineDrives)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CliScanMachineDrives)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
