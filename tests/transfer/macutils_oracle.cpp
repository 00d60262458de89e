/*
 * Runs a macutils unpacker in a scratch folder and reads back the one Macintosh file it produces.
 * The type and creator come from the 128-byte .info header, and the forks from the .data and .rsrc
 * files that share its stem.
 */
#include "macutils_oracle.h"

#include <filesystem>

#include "fixtures/subprocess.h"
#include "fixtures/temp_dir.h"

namespace tessaport::testing {

std::optional<UnpackedFile> UnpackWithMacutils(const std::string& program,
                                               const std::vector<uint8_t>& input) {
  TempDir dir;
  const std::string inputPath = dir.File("input");
  WriteFileBytes(inputPath, input);
  const std::filesystem::path out = dir.Path() / "out";
  std::filesystem::create_directory(out);
  const ProcessResult run =
      RunProcess({"sh", "-c", "cd '" + out.string() + "' && " + program + " -3 '" + inputPath + "'"});
  if (run.exitCode != 0) return std::nullopt;
  std::optional<std::filesystem::path> info;
  for (const auto& entry : std::filesystem::directory_iterator(out)) {
    if (entry.path().extension() != ".info") continue;
    if (info) return std::nullopt;
    info = entry.path();
  }
  if (!info) return std::nullopt;
  const std::vector<uint8_t> header = ReadFileBytes(info->string());
  if (header.size() < 128) return std::nullopt;
  UnpackedFile file;
  file.type.assign(header.begin() + 65, header.begin() + 69);
  file.creator.assign(header.begin() + 69, header.begin() + 73);
  std::filesystem::path fork = *info;
  // replace_extension changes fork in place, so the .rsrc check reuses the same stem; a fork with
  // no file stays empty.
  if (std::filesystem::exists(fork.replace_extension(".data"))) file.data = ReadFileBytes(fork.string());
  if (std::filesystem::exists(fork.replace_extension(".rsrc"))) {
    file.resource = ReadFileBytes(fork.string());
  }
  return file;
}

}  // namespace tessaport::testing
