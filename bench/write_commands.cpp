// Writing HFS volumes, compared in the same run with hfsutils and cp on the same data:
// putting a 50 MB file, putting 2,000 small files in one command, and deleting those 2,000
// files with their folder; and putting 200 small files onto a 1.44M DiskCopy 4.2 image, whose
// header checksum follows the data. Each iteration starts from a fresh copy of the same image (made
// by hformat when the program starts; the copy and hfsutils' hmount are not timed), and
// each tool runs as a program. The peak memory (maximum resident set) of tessaport-cli
// putting 5 MB and 50 MB shows that it streams through a fixed buffer.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_process.h"

namespace {

using tessaport::bench::ChildrenCpuMs;
using tessaport::bench::RunQuiet;
using tessaport::bench::ZeroFile;
namespace fs = std::filesystem;

constexpr int kSmallFiles = 2000;
constexpr size_t kLargeFileBytes = 50u * 1000 * 1000;

struct Data {
  fs::path dir;
  std::string cli;
  std::string pristine;    // 80 MB, empty, made by hformat
  std::string withFolder;  // the same with :Folder holding the small files (by hcopy)
  std::string diskCopy;    // a 1.44M DiskCopy 4.2 image of an empty volume made by hformat
  std::string large;
  std::string medium;  // 5 MB
  std::vector<std::string> small;
  std::string home;
  bool ready = false;

  Data() {
    char pattern[] = "/tmp/tessaport-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    dir = pattern;
    cli = (fs::canonical("/proc/self/exe").parent_path() / "tessaport-cli").string();
    home = (dir / "home").string();
    fs::create_directories(home);
    fs::create_directories(dir / "small");
    pristine = (dir / "pristine.img").string();
    withFolder = (dir / "folder.img").string();
    large = (dir / "large.bin").string();
    medium = (dir / "medium.bin").string();
    ready = MakeFile(large, kLargeFileBytes) && MakeFile(medium, kLargeFileBytes / 10) &&
            MakeSmallFiles() && ZeroFile(pristine, 80u << 20) &&
            RunQuiet({"hformat", "-l", "Bench", pristine}, home) && RunQuiet({"humount"}, home) &&
            MakeFolderImage() && MakeDiskCopyImage();
  }
  ~Data() {
    RunQuiet({"humount"}, home);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  static bool MakeFile(const std::string& path, size_t bytes) {
    std::ofstream out(path, std::ios::binary);
    std::vector<char> chunk(1 << 20);
    for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 31 + i / 977);
    for (size_t left = bytes; left > 0;) {
      const size_t part = std::min(left, chunk.size());
      out.write(chunk.data(), static_cast<std::streamsize>(part));
      left -= part;
    }
    return static_cast<bool>(out);
  }
  bool MakeSmallFiles() {
    for (int i = 0; i < kSmallFiles; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "File %04d", i);
      const fs::path path = dir / "small" / name;
      std::ofstream(path) << "small file number " << i << '\n';
      small.push_back(path.string());
    }
    return true;
  }
  bool MakeFolderImage() {
    fs::copy_file(pristine, withFolder, fs::copy_options::overwrite_existing);
    std::vector<std::string> copy = {"hcopy", "-r"};
    copy.insert(copy.end(), small.begin(), small.end());
    copy.push_back(":Folder");
    return RunQuiet({"hmount", withFolder}, home) && RunQuiet({"hmkdir", ":Folder"}, home) &&
           RunQuiet(copy, home) && RunQuiet({"humount"}, home);
  }

  // hformat on a raw 1.44M image, then the 84-byte DiskCopy 4.2 header with the data's
  // checksum in front of it.
  bool MakeDiskCopyImage() {
    const std::string raw = (dir / "floppy.raw").string();
    diskCopy = (dir / "floppy.image").string();
    if (!ZeroFile(raw, 1474560) || !RunQuiet({"hformat", "-l", "Floppy", raw}, home) ||
        !RunQuiet({"humount"}, home)) {
      return false;
    }
    std::ifstream in(raw, std::ios::binary);
    std::vector<unsigned char> data(1474560);
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
      sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
      sum = (sum >> 1) | (sum << 31);
    }
    unsigned char header[84] = {6, 'F', 'l', 'o', 'p', 'p', 'y'};
    const auto put32 = [&](size_t at, uint32_t v) {
      for (int i = 0; i < 4; ++i) header[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
    };
    put32(64, static_cast<uint32_t>(data.size()));
    put32(72, sum);
    header[80] = 3;  // 1440K
    header[81] = 0x22;
    header[82] = 0x01;
    std::ofstream out(diskCopy, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
  }

  // A fresh copy of `image` to work on (not timed).
  std::string Fresh(benchmark::State& state, const std::string& image) {
    state.PauseTiming();
    const std::string work = (dir / "work.img").string();
    fs::copy_file(image, work, fs::copy_options::overwrite_existing);
    state.ResumeTiming();
    return work;
  }
};

Data& Shared() {
  static Data data;
  return data;
}

bool Ready(benchmark::State& state) {
  if (!Shared().ready) state.SkipWithError("could not make the data (hfsutils missing?)");
  return Shared().ready;
}

void Check(benchmark::State& state, bool ok) {
  if (!ok) state.SkipWithError("the command failed");
}

void BM_PutLargeFile_Tessaport(benchmark::State& state) {
  if (!Ready(state)) return;
  Data& d = Shared();
  for (auto _ : state) {
    const std::string image = d.Fresh(state, d.pristine);
    Check(state, RunQuiet({d.cli, "put", "-t", "data", image, d.large}, ""));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeFileBytes));
}
BENCHMARK(BM_PutLargeFile_Tessaport)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PutLargeFile_Hcopy(benchmark::State& state) {
  if (!Ready(state)) return;
  Data& d = Shared();
  for (auto _ : state) {
    const std::string image = d.Fresh(state, d.pristine);
    state.PauseTiming();
    const bool mounted = RunQuiet({"hmount", image}, d.home);
    state.ResumeTiming();
    Check(state, mounted && RunQuiet({"hcopy", "-r", d.large, ":"}, d.home));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeFileBytes));
}
BENCHMARK(BM_PutLargeFile_Hcopy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PutLargeFile_Cp(benchmark::State& state) {
  if (!Ready(state)) return;
  Data& d = Shared();
  const std::string target = (d.dir / "copy.bin").string();
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(target);
    state.ResumeTiming();
    Check(state, RunQuiet({"cp", d.large, target}, ""));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeFileBytes));
}
BENCHMARK(BM_PutLargeFile_Cp)->Unit(benchmark::kMillisecond)->UseRealTime();

// The CPU time of the programs run in the timed parts, per iteration, as counter cpu_ms.
void CountCpu(benchmark::State& state, double cpuMs) {
  state.counters["cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
}

void BM_PutSmallFiles_Tessaport(benchmark::State& state) {
  if (!Ready(state)) return;
  Data& d = Shared();
  double cpu = 0;
  for (auto _ : state) {
    const std::string image = d.Fresh(state, d.pristine);
    std::vector<std::string> put = {d.cli, "put", "-t", "data", image};
    put.insert(put.end(), d.small.begin(), d.small.end());
    put.push_back(":");
    const double before = ChildrenCpuMs();
    Check(state, RunQuiet(put, ""));
    cpu += ChildrenCpuMs() - before;
  }
  CountCpu(state, cpu);
}
BENCHMARK(BM_PutSmallFiles_Tessaport)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PutSmallFiles_Hcopy(benchmark::State& state) {
  if (!Ready(state)) return;
  Data& d = Shared();
  double cpu = 0;
  for (auto _ : state) {
    const std::string image = d.Fresh(state, d.pristine);
    state.PauseTiming();
    const bool mounted = RunQuiet({"hmount", image}, d.home);
    std::vector<std::string> copy = {"hcopy", "-r"};
    copy.insert(copy.end(), d.small.begin(), d.small.end());
    copy.push_back(":");
    state.ResumeTiming();
    const double before = ChildrenCpuMs();
    Check(state, mounted && RunQuiet(copy, d.home));
    cpu += ChildrenCpuMs() - before;
  }
  CountCpu(state, cpu);
}
BENCHMARK(BM_PutSmallFiles_Hcopy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PutSmallFilesDiskCopy_Tessaport(benchmark::State& state) {
  if (!Ready(state)) return;
  Data& d = Shared();
  double cpu = 0;
  for (auto _ : state) {
    const std::string image = d.Fresh(state, d.diskCopy);
    std::vector<std::string> put = {d.cli, "put", "-t", "data", image};
    put.insert(put.end(), d.small.begin(), d.small.begin() + 200);
    put.push_back(":");
    const double before = ChildrenCpuMs();
    Check(state, RunQuiet(put, ""));
    cpu += ChildrenCpuMs() - before;
  }
  CountCpu(state, cpu);
}
BENCHMARK(BM_PutSmallFilesDiskCopy_Tessaport)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RmSmallFiles_Tessaport(benchmark::State& state) {
  if (!Ready(state)) return;
  Data& d = Shared();
  for (auto _ : state) {
    const std::string image = d.Fresh(state, d.withFolder);
    Check(state, RunQuiet({d.cli, "rm", "-r", image, "Folder"}, ""));
  }
}
BENCHMARK(BM_RmSmallFiles_Tessaport)->Unit(benchmark::kMillisecond)->UseRealTime();

// hdel takes files; the emptied folder goes with hrmdir.
void BM_RmSmallFiles_Hdel(benchmark::State& state) {
  if (!Ready(state)) return;
  Data& d = Shared();
  std::vector<std::string> del = {"hdel"};
  for (int i = 0; i < kSmallFiles; ++i) {
    char name[40];
    std::snprintf(name, sizeof name, ":Folder:File %04d", i);
    del.push_back(name);
  }
  for (auto _ : state) {
    const std::string image = d.Fresh(state, d.withFolder);
    state.PauseTiming();
    const bool mounted = RunQuiet({"hmount", image}, d.home);
    state.ResumeTiming();
    Check(state, mounted && RunQuiet(del, d.home) && RunQuiet({"hrmdir", ":Folder"}, d.home));
  }
}
BENCHMARK(BM_RmSmallFiles_Hdel)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peak resident memory of a program run, in KiB (0 when it did not run).
long PeakMemoryKib(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  if (spawned != 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return 0;
  }
  return usage.ru_maxrss;
}

// Not a timing: the peak memory of put for a 5 MB and a 50 MB file, as counters.
void BM_PutPeakMemory_Tessaport(benchmark::State& state) {
  if (!Ready(state)) return;
  Data& d = Shared();
  long peak5 = 0;
  long peak50 = 0;
  for (auto _ : state) {
    const std::string image = d.Fresh(state, d.pristine);
    peak5 = PeakMemoryKib({d.cli, "put", "-t", "data", image, d.medium});
    peak50 = PeakMemoryKib({d.cli, "put", "-t", "data", image, d.large});
    Check(state, peak5 > 0 && peak50 > 0);
  }
  state.counters["maxrss_5MB_KiB"] = static_cast<double>(peak5);
  state.counters["maxrss_50MB_KiB"] = static_cast<double>(peak50);
}
BENCHMARK(BM_PutPeakMemory_Tessaport)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
