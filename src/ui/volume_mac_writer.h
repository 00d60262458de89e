// The desktop program's writer: New Folder and the deletes of the Macintosh list on the
// session's open volume.
#pragma once

#include "ui/mac_volume_session.h"
#include "ui/mac_writer.h"

namespace tessaport {

class VolumeMacWriter : public MacWriter {
 public:
  // The session must outlive the writer; the calls come only while a volume is open.
  explicit VolumeMacWriter(MacVolumeSession& session) : session_(session) {}
  FileResult CreateMacFolder(uint32_t parentId, std::string_view name) override;
  FileResult DeleteMacFile(uint32_t parentId, std::string_view name) override;
  FileResult DeleteMacFolder(uint32_t parentId, std::string_view name) override;

 private:
  MacVolumeSession& session_;
};

}  // namespace tessaport
