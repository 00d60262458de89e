/*
 * Builds the start-up image list. Each path is made absolute and normalised. Remembered paths are
 * kept only while they name a regular file, and arguments are kept regardless. A repeated path
 * keeps only its first place.
 */
#include "ui/startup_images.h"

#include <algorithm>
#include <filesystem>

namespace tessaport {

std::vector<std::string> StartupImages(const std::vector<std::string>& remembered,
                                       const std::vector<std::string>& arguments) {
  namespace fs = std::filesystem;
  std::vector<std::string> images;
  const auto add = [&images](const std::string& path, bool mustExist) {
    std::error_code error;
    const std::string absolute = fs::absolute(path, error).lexically_normal().string();
    // A path that cannot be made absolute is dropped, argument or not. Comparing normalised paths
    // lets "dir/../a.img" and "a.img" count once.
    if (error || (mustExist && !fs::is_regular_file(absolute, error))) return;
    if (std::find(images.begin(), images.end(), absolute) == images.end()) images.push_back(absolute);
  };
  for (const std::string& path : remembered) add(path, true);
  // A missing argument is kept: attaching it tells the user why it failed.
  for (const std::string& path : arguments) add(path, false);
  return images;
}

}  // namespace tessaport
