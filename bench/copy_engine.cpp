// Copies in MacBinary II, compared in the same run with hfsutils' hcopy -m on the same
// data: put -r and get -r of a folder of 2,000 small files, and put and get of one 50 MB
// file. Both sides run as programs with their output going nowhere; each put starts from
// a fresh copy of the same blank image (made outside the timing). For the small files
// hfsutils is mounted outside the timing, so only hcopy itself is timed; cpu_ms is the CPU
// time of the programs timed.
//
// The floors are the least any program must do for the same copy, measured inside this
// process (no program start, no volume read): for a get, making the 2,000 files with their
// bytes (create, write, close), and the same with each file written under a temporary name
// and renamed into place, as a copy that never leaves part of a file under its name must;
// for a put, reading the 2,000 files (open, fstat, read, close). A copy cannot take less
// than its floor, whatever its engine does.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_process.h"
#include "transfer/crc16.h"

namespace {

using tessaport::bench::RunQuiet;
using tessaport::bench::ZeroFile;
namespace fs = std::filesystem;

constexpr int kSmallFiles = 2000;
constexpr size_t kLargeBytes = 50u << 20;

// A MacBinary II file of `size` bytes of data fork and no resource fork.
void WriteMacBinary(const fs::path& path, const std::string& name, size_t size) {
  std::vector<char> header(128, 0);
  header[1] = static_cast<char>(name.size());
  for (size_t i = 0; i < name.size(); ++i) header[2 + i] = name[i];
  for (int i = 0; i < 4; ++i) {
    header[65 + i] = "TEXT"[i];
    header[69 + i] = "ttxt"[i];
  }
  for (int i = 0; i < 4; ++i) header[83 + i] = static_cast<char>(size >> (24 - 8 * i));
  header[122] = static_cast<char>(129);
  header[123] = static_cast<char>(129);
  const uint16_t crc =
      tessaport::UpdateCrc16(0, reinterpret_cast<const uint8_t*>(header.data()), 124);
  header[124] = static_cast<char>(crc >> 8);
  header[125] = static_cast<char>(crc & 0xFF);
  std::ofstream out(path, std::ios::binary);
  out.write(header.data(), 128);
  std::vector<char> chunk(1 << 20);
  uint32_t state = static_cast<uint32_t>(size) + 1;
  for (size_t written = 0; written < size; written += chunk.size()) {
    for (char& c : chunk) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
    out.write(chunk.data(), static_cast<std::streamsize>(std::min(chunk.size(), size - written)));
  }
  out.write(chunk.data(), static_cast<std::streamsize>((128 - size % 128) % 128));
}

struct Data {
  fs::path dir;
  std::string cli;
  std::string home;
  std::string blank;      // 80 MB, formatted
  std::string smallHost;  // the folder of MacBinary files
  std::string largeHost;  // one MacBinary file
  std::string smallImage; // the small files on a volume (made by hcopy -m)
  std::string largeImage;
  bool ok = false;

  Data() {
    char pattern[] = "/tmp/tessaport-bench-copy-XXXXXX";
    dir = mkdtemp(pattern);
    cli = (fs::canonical("/proc/self/exe").parent_path() / "tessaport-cli").string();
    home = (dir / "home").string();
    fs::create_directories(home);
    blank = (dir / "blank.img").string();
    smallHost = (dir / "Small").string();
    largeHost = (dir / "Large.bin").string();
    smallImage = (dir / "small.img").string();
    largeImage = (dir / "large.img").string();
    fs::create_directories(smallHost);
    std::vector<std::string> hcopy = {"hcopy", "-m"};
    for (int i = 0; i < kSmallFiles; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "File %04d", i);
      WriteMacBinary(fs::path(smallHost) / (std::string(name) + ".bin"), name, 200 + i % 50 * 40);
      hcopy.push_back((fs::path(smallHost) / (std::string(name) + ".bin")).string());
    }
    hcopy.push_back(":Small");
    WriteMacBinary(largeHost, "Large", kLargeBytes);
    ok = ZeroFile(blank, 80u << 20) && RunQuiet({"hformat", "-l", "Bench", blank}, home) &&
         RunQuiet({"humount"}, home) && Fresh(smallImage) && RunQuiet({"hmount", smallImage}, home) &&
         RunQuiet({"hmkdir", ":Small"}, home) && RunQuiet(hcopy, home) &&
         RunQuiet({"humount"}, home) && Fresh(largeImage) && RunQuiet({"hmount", largeImage}, home) &&
         RunQuiet({"hcopy", "-m", largeHost, ":"}, home) && RunQuiet({"humount"}, home);
  }
  ~Data() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  // A fresh copy of the blank volume, on the disk before the timing starts as a user's
  // image is: otherwise the first flush of a put would pay for writing the whole copy.
  bool Fresh(const std::string& image) const {
    std::error_code error;
    fs::copy_file(blank, image, fs::copy_options::overwrite_existing, error);
    if (error) return false;
    const int fd = open(image.c_str(), O_RDONLY | O_CLOEXEC);
    const bool flushed = fd >= 0 && fdatasync(fd) == 0;
    if (fd >= 0) close(fd);
    return flushed;
  }
  // An empty folder for a get.
  std::string Out() const {
    const fs::path out = dir / "out";
    std::error_code ignored;
    fs::remove_all(out, ignored);
    fs::create_directories(out);
    return out.string();
  }
};

Data& TheData() {
  static Data data;
  return data;
}

// Times `run` after an untimed `prepare`; the counter cpu_ms is the CPU time that
// `cpuMs` counts during the runs: by default that of the programs `run` starts, as whole
// processes.
template <typename Prepare, typename Run>
void Measure(benchmark::State& state, Prepare prepare, Run run,
             double (*cpuMs)() = tessaport::bench::ChildrenCpuMs) {
  Data& data = TheData();
  if (!data.ok) return state.SkipWithError("the benchmark data could not be made");
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    prepare(data);
    state.ResumeTiming();
    const double before = cpuMs();
    if (!run(data)) return state.SkipWithError("the copy failed");
    cpu += cpuMs() - before;
  }
  state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}

void CliPutSmall(benchmark::State& state) {
  const std::string target = (TheData().dir / "put.img").string();
  Measure(state, [&](Data& d) { d.Fresh(target); }, [&](Data& d) {
    return RunQuiet({d.cli, "put", "-r", "-t", "macbinary", target, d.smallHost, ":"}, {});
  });
}

void HcopyPutSmall(benchmark::State& state) {
  const std::string target = (TheData().dir / "put.img").string();
  std::vector<std::string> hcopy = {"hcopy", "-m"};
  for (const auto& entry : fs::directory_iterator(TheData().smallHost)) hcopy.push_back(entry.path());
  hcopy.push_back(":Small");
  // Mounted (and the folder made) beforehand, as a user of hfsutils does once.
  bool ready = true;
  Measure(state, [&](Data& d) {
    ready = d.Fresh(target) && RunQuiet({"hmount", target}, d.home) &&
            RunQuiet({"hmkdir", ":Small"}, d.home);
  }, [&](Data& d) { return ready && RunQuiet(hcopy, d.home); });
  RunQuiet({"humount"}, TheData().home);
}

void CliGetSmall(benchmark::State& state) {
  std::string out;
  Measure(state, [&](Data& d) { out = d.Out(); }, [&](Data& d) {
    return RunQuiet({d.cli, "get", "-r", "-t", "macbinary", d.smallImage, "Small", out}, {});
  });
}

void HcopyGetSmall(benchmark::State& state) {
  std::string out;
  std::vector<std::string> hcopy = {"hcopy", "-m"};
  for (int i = 0; i < kSmallFiles; ++i) {
    char name[40];
    std::snprintf(name, sizeof name, ":Small:File %04d", i);
    hcopy.push_back(name);
  }
  bool ready = true;
  Measure(state, [&](Data& d) {
    out = d.Out();
    ready = RunQuiet({"hmount", d.smallImage}, d.home);
  }, [&](Data& d) {
    std::vector<std::string> argv = hcopy;
    argv.push_back(out);
    return ready && RunQuiet(argv, d.home);
  });
  RunQuiet({"humount"}, TheData().home);
}

void CliPutLarge(benchmark::State& state) {
  const std::string target = (TheData().dir / "put.img").string();
  Measure(state, [&](Data& d) { d.Fresh(target); }, [&](Data& d) {
    return RunQuiet({d.cli, "put", "-t", "macbinary", target, d.largeHost}, {});
  });
}

void HcopyPutLarge(benchmark::State& state) {
  const std::string target = (TheData().dir / "put.img").string();
  Measure(state, [&](Data& d) { d.Fresh(target); }, [&](Data& d) {
    return RunQuiet({"hmount", target}, d.home) &&
           RunQuiet({"hcopy", "-m", d.largeHost, ":"}, d.home) && RunQuiet({"humount"}, d.home);
  });
}

void CliGetLarge(benchmark::State& state) {
  std::string out;
  Measure(state, [&](Data& d) { out = d.Out(); }, [&](Data& d) {
    return RunQuiet({d.cli, "get", "-t", "macbinary", d.largeImage, "Large", out}, {});
  });
}

void HcopyGetLarge(benchmark::State& state) {
  std::string out;
  Measure(state, [&](Data& d) { out = d.Out(); }, [&](Data& d) {
    return RunQuiet({"hmount", d.largeImage}, d.home) &&
           RunQuiet({"hcopy", "-m", ":Large", out}, d.home) && RunQuiet({"humount"}, d.home);
  });
}

// The names and sizes of the small MacBinary files, which a get of them writes again.
std::vector<std::pair<std::string, size_t>> SmallFiles() {
  std::vector<std::pair<std::string, size_t>> files;
  for (const auto& entry : fs::directory_iterator(TheData().smallHost)) {
    files.emplace_back(entry.path().filename().string(), entry.file_size());
  }
  return files;
}

// Makes each file in `folder` with `size` bytes; with `renamed`, under a temporary name
// first. True when every file was made whole.
bool MakeFiles(const std::string& folder, const std::vector<std::pair<std::string, size_t>>& files,
               bool renamed) {
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  const std::vector<char> bytes(1 << 16, 'x');
  bool ok = true;
  for (const auto& [name, size] : files) {
    const std::string made = renamed ? "." + name + ".part" : name;
    if (renamed) {
      struct stat there {};
      static_cast<void>(fstatat(dir, name.c_str(), &there, AT_SYMLINK_NOFOLLOW));
    }
    const int fd = openat(dir, made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ok = fd >= 0 && size <= bytes.size() &&
         write(fd, bytes.data(), size) == static_cast<ssize_t>(size);
    if (fd >= 0) close(fd);
    if (ok && renamed) ok = renameat(dir, made.c_str(), dir, name.c_str()) == 0;
    if (!ok) break;
  }
  close(dir);
  return ok;
}

void FloorGetSmall(benchmark::State& state, bool renamed) {
  const auto files = SmallFiles();
  std::string out;
  Measure(state, [&](Data& d) { out = d.Out(); },
          [&](Data&) { return MakeFiles(out, files, renamed); }, tessaport::bench::OwnCpuMs);
}

void FloorGetSmallCreated(benchmark::State& state) { FloorGetSmall(state, false); }
void FloorGetSmallRenamed(benchmark::State& state) { FloorGetSmall(state, true); }

void FloorPutSmall(benchmark::State& state) {
  std::vector<std::string> paths;
  for (const auto& [name, size] : SmallFiles()) paths.push_back(TheData().smallHost + "/" + name);
  Measure(state, [](Data&) {}, [&](Data&) {
    std::vector<char> buffer(1 << 14);
    for (const std::string& path : paths) {
      const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) return false;
      struct stat st {};
      const bool looked = fstat(fd, &st) == 0;
      while (looked && read(fd, buffer.data(), buffer.size()) > 0) {
      }
      close(fd);
      if (!looked) return false;
    }
    return true;
  }, tessaport::bench::OwnCpuMs);
}

}  // namespace

BENCHMARK(CliPutSmall)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HcopyPutSmall)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CliGetSmall)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HcopyGetSmall)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FloorPutSmall)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FloorGetSmallCreated)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FloorGetSmallRenamed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CliPutLarge)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HcopyPutLarge)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CliGetLarge)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HcopyGetLarge)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
