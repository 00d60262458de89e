/*
 * Maps an AppleDouble data file's path to its header's path, and back, in both layouts, by
 * splitting at the last "/" and joining with JoinPcPath. FindAppleDoubleHeader tries the beside
 * layout before the folder layout, and opens each candidate to check its magic number.
 */
#include "transfer/apple_double_files.h"

#include "pcfs/pc_name.h"

namespace tessaport {

namespace {

struct SplitPath {
  std::string folder;
  std::string name;
};

SplitPath Split(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {{}, path};
  // "/a/REPORT" splits into "/a" and "REPORT", and "/x" into "/" and "x"; a path without "/" gets
  // an empty folder, which JoinPcPath drops.
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

bool IsAppleDoubleHeader(const std::string& path) {
  PcFileSource file(path);
  AppleSingleKind kind = AppleSingleKind::kAppleSingle;
  // A file that does not open, or that starts with the AppleSingle rather than the AppleDouble
  // magic, is not a header.
  return file.IsOpen() && StartsWithAppleSingleMagic(file, kind) &&
         kind == AppleSingleKind::kAppleDouble;
}

}  // namespace

std::string AppleDoubleHeaderPath(const std::string& dataPath, AppleDoubleLayout layout) {
  const SplitPath split = Split(dataPath);
  if (layout == AppleDoubleLayout::kFolder) {
    // "/a/REPORT" gives "/a/.AppleDouble/REPORT" here, and "/a/._REPORT" below.
    return JoinPcPath(JoinPcPath(split.folder, kAppleDoubleFolder), split.name);
  }
  return JoinPcPath(split.folder, std::string(kAppleDoublePrefix) + split.name);
}

std::optional<std::string> FindAppleDoubleHeader(const std::string& dataPath) {
  for (const AppleDoubleLayout layout : {AppleDoubleLayout::kBeside, AppleDoubleLayout::kFolder}) {
    std::string header = AppleDoubleHeaderPath(dataPath, layout);
    if (IsAppleDoubleHeader(header)) return header;
  }
  return std::nullopt;
}

std::optional<std::string> AppleDoubleDataPath(const std::string& headerPath) {
  const SplitPath split = Split(headerPath);
  // The name must be longer than "._" so that "._" alone yields no data file; "/a/._REPORT" gives
  // "/a/REPORT".
  if (split.name.size() > kAppleDoublePrefix.size() && split.name.starts_with(kAppleDoublePrefix)) {
    return JoinPcPath(split.folder, split.name.substr(kAppleDoublePrefix.size()));
  }
  const SplitPath parent = Split(split.folder);
  // "/a/.AppleDouble/REPORT" splits its folder into "/a" and ".AppleDouble", giving "/a/REPORT";
  // the prefix form is checked first, so "/a/.AppleDouble/._X" gives "/a/.AppleDouble/X".
  if (parent.name == kAppleDoubleFolder && !split.name.empty()) {
    return JoinPcPath(parent.folder, split.name);
  }
  return std::nullopt;
}

}  // namespace tessaport
