// What the windows need from the write side of the volume engine: new folders and
// deletes, each naming its item by the folder that holds it and its name. The session
// hands the calls to the writer installed in it; with none installed these commands tell
// the user they are not available yet.
#pragma once

#include <cstdint>
#include <string_view>

namespace tessaport {

enum class [[nodiscard]] MacWriteStatus : int16_t {
  kOk = 0,
  kFailed = -1,
  kNotFound = -2,
  kExists = -3,
  kNotEmpty = -5,
  kDiskFull = -8,
  kLocked = -16,  // a locked file: "The file is locked"
};

class MacWriter {
 public:
  virtual ~MacWriter() = default;
  // `name` is Mac Roman, 1 to 31 characters, without ":". Each call leaves the volume
  // flushed and consistent, whether it succeeds or not.
  virtual MacWriteStatus CreateMacFolder(uint32_t parentId, std::string_view name) = 0;
  virtual MacWriteStatus DeleteMacFile(uint32_t parentId, std::string_view name) = 0;
  // Removes an empty folder.
  virtual MacWriteStatus DeleteMacFolder(uint32_t parentId, std::string_view name) = 0;
};

}  // namespace tessaport
