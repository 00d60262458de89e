/*
 * Passes New Folder and the deletes to the session's volume, and answers kFailed without touching
 * it when no volume is open.
 */
#include "ui/volume_mac_writer.h"

namespace tessaport {

FileResult VolumeMacWriter::CreateMacFolder(uint32_t parentId, std::string_view name) {
  if (!session_.IsOpen()) return FileResult::kFailed;
  // Only the failure code of CreateFolder's result is passed on.
  return session_.Volume().CreateFolder(parentId, name).Failure();
}

FileResult VolumeMacWriter::DeleteMacFile(uint32_t parentId, std::string_view name) {
  if (!session_.IsOpen()) return FileResult::kFailed;
  return session_.Volume().DeleteFile(parentId, name);
}

FileResult VolumeMacWriter::DeleteMacFolder(uint32_t parentId, std::string_view name) {
  if (!session_.IsOpen()) return FileResult::kFailed;
  return session_.Volume().DeleteFolder(parentId, name);
}

}  // namespace tessaport
