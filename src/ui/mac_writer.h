// What the windows need from the write side of the volume engine: new folders and
// deletes, each naming its item by the folder that holds it and its name. The session
// hands the calls to the writer installed in it; with none installed these commands tell
// the user they are not available yet.
#pragma once

#include <cstdint>
#include <string_view>

#include "fs/volume_results.h"

namespace tessaport {

class MacWriter {
 public:
  virtual ~MacWriter() = default;
  // `name` is Mac Roman, 1 to 31 characters, without ":". Each call leaves the volume
  // flushed and consistent, whether it succeeds or not, and answers as the volume does.
  virtual FileResult CreateMacFolder(uint32_t parentId, std::string_view name) = 0;
  virtual FileResult DeleteMacFile(uint32_t parentId, std::string_view name) = 0;
  // Removes an empty folder.
  virtual FileResult DeleteMacFolder(uint32_t parentId, std::string_view name) = 0;
};

}  // namespace tessaport
