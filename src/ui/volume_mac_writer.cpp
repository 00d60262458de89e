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

std::string VolumeMacWriter::InFolder(uint32_t parentId, std::string_view name) {
  volume_.SetCurrentFolderId(parentId);
  return ":" + std::string(name);
}

MacWriteStatus VolumeMacWriter::CreateMacFolder(uint32_t parentId, std::string_view name) {
  return WriteStatusOf(volume_.CreateMacFolder(InFolder(parentId, name)));
}

MacWriteStatus VolumeMacWriter::DeleteMacFile(uint32_t parentId, std::string_view name) {
  return WriteStatusOf(volume_.DeleteMacFile(InFolder(parentId, name)));
}

MacWriteStatus VolumeMacWriter::DeleteMacFolder(uint32_t parentId, std::string_view name) {
  return WriteStatusOf(volume_.DeleteMacFolder(InFolder(parentId, name)));
}

}  // namespace tessaport
