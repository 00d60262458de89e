// Runs a fuzz target's entry point once on each file given, or on each file of each folder
// given (its README files excepted; a folder that does not exist holds nothing), without
// libFuzzer: the regression inputs run as an ordinary test in every build. A target reports
// a fault by crashing, so reaching the end is the pass.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool RunFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return false;
  }
  // Exactly the input's size, so that a read past its end is seen by AddressSanitizer.
  std::error_code error;
  std::vector<uint8_t> bytes(static_cast<size_t>(std::filesystem::file_size(path, error)));
  if (error || !in.read(reinterpret_cast<char*>(bytes.data()),
                        static_cast<std::streamsize>(bytes.size()))) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return false;
  }
  std::printf("%s (%zu bytes)\n", path.c_str(), bytes.size());
  std::fflush(stdout);  // the name stays on record if the input crashes the target
  LLVMFuzzerTestOneInput(bytes.empty() ? nullptr : bytes.data(), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  size_t inputs = 0;
  bool ok = true;
  for (int i = 1; i < argc; ++i) {
    const fs::path given(argv[i]);
    std::error_code error;
    if (fs::is_regular_file(given, error)) {
      ok = RunFile(given) && ok;
      ++inputs;
      continue;
    }
    if (!fs::exists(given, error)) {
      // A target that has never failed may have no folder of regressions yet.
      std::printf("%s: no such folder, nothing to run\n", argv[i]);
      continue;
    }
    if (!fs::is_directory(given, error)) {
      std::fprintf(stderr, "%s: not a file or a folder\n", argv[i]);
      ok = false;
      continue;
    }
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(given, error)) {
      if (entry.is_regular_file() && entry.path().filename().string().rfind("README", 0) != 0) {
        files.push_back(entry.path());
      }
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      ok = RunFile(file) && ok;
      ++inputs;
    }
  }
  std::printf("%zu inputs run\n", inputs);
  return ok ? 0 : 1;
}
