// What the read benchmarks share when they make their data: a scratch folder that goes
// away with them (kept when TESSAPORT_BENCH_KEEP is set, to look at afterwards), the path
// of tessaport-cli beside the benchmark, the names of a folder's many small files, and
// the pseudo-random bytes of a large file.
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace tessaport::bench {

class BenchFolder {
 public:
  BenchFolder() {
    char pattern[] = "/tmp/tessaport-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    dir_ = pattern;
    cli_ = (std::filesystem::canonical("/proc/self/exe").parent_path() / "tessaport-cli").string();
  }
  ~BenchFolder() {
    if (dir_.empty() || getenv("TESSAPORT_BENCH_KEEP") != nullptr) return;
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  bool Made() const { return !dir_.empty(); }
  const std::filesystem::path& Dir() const { return dir_; }
  // A path in the folder.
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  const std::string& Cli() const { return cli_; }

 private:
  std::filesystem::path dir_;
  std::string cli_;
};

// The name of the small file `index` of a folder: "File 0042".
inline std::string SmallFileName(int index) {
  char name[32];
  std::snprintf(name, sizeof name, "File %04d", index);
  return name;
}

// Fills `count` bytes with the pseudo-random sequence that `state` carries on (the same
// bytes for the same state, so runs compare).
template <typename Byte>
void FillNoise(Byte* bytes, size_t count, uint32_t& state) {
  for (size_t i = 0; i < count; ++i) {
    state = state * 1103515245u + 12345u;
    bytes[i] = static_cast<Byte>(state >> 24);
  }
}

}  // namespace tessaport::bench
