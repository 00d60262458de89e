#include "ui/volume_mac_writer.h"

namespace tessaport {

namespace {

MacWriteStatus WriteStatusOf(FileResult result) {
  switch (result) {
    case FileResult::kOk:
      return MacWriteStatus::kOk;
    case FileResult::kNotFound:
      return MacWriteStatus::kNotFound;
    case FileResult::kExists:
      return MacWriteStatus::kExists;
    case FileResult::kFolderNotEmpty:
      return MacWriteStatus::kNotEmpty;
    case FileResult::kVolumeFull:
      return MacWriteStatus::kDiskFull;
    case FileResult::kLocked:
      return MacWriteStatus::kLocked;
    default:
      return MacWriteStatus::kFailed;
  }
}

}  // namespace

MacWriteStatus VolumeMacWriter::CreateMacFolder(uint32_t parentId, std::string_view name) {
  if (!session_.IsOpen()) return MacWriteStatus::kFailed;
  return WriteStatusOf(session_.Volume().CreateFolder(parentId, name).Failure());
}

MacWriteStatus VolumeMacWriter::DeleteMacFile(uint32_t parentId, std::string_view name) {
  if (!session_.IsOpen()) return MacWriteStatus::kFailed;
  return WriteStatusOf(session_.Volume().DeleteFile(parentId, name));
}

MacWriteStatus VolumeMacWriter::DeleteMacFolder(uint32_t parentId, std::string_view name) {
  if (!session_.IsOpen()) return MacWriteStatus::kFailed;
  return WriteStatusOf(session_.Volume().DeleteFolder(parentId, name));
}

}  // namespace tessaport
