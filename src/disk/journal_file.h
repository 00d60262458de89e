// The redo journal of an image file or a drive, kept in a file:
//
// - an image's journal lies beside it, as "IMAGE.tessaport-journal", when the image's
//   folder can be written;
// - otherwise, and for the machine's drives, in the state folder
//   ($XDG_STATE_HOME/tessaport, by default ~/.local/state/tessaport), named after the
//   image's or the drive's full path with every character but letters, digits, '.' and
//   '-' escaped, so that two images or drives never share one.
//
// One journal serves every volume of an image or drive: its records carry addresses from
// the start of the device, so the partitions of one disk share it safely. A journal is
// looked for in both places; it is written only where it belongs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "disk/journal_store.h"

namespace tessaport {

// The state folder the environment names: $XDG_STATE_HOME/tessaport, else
// $HOME/.local/state/tessaport; empty when neither variable is set.
std::string StateFolderFromEnvironment();

// The file name a path's journal has in the state folder.
std::string StateJournalName(const std::string& path);

class JournalFile : public JournalStore {
 public:
  // The journal of the image at `imagePath` (see above).
  static std::unique_ptr<JournalFile> ForImage(const std::string& imagePath,
                                               const std::string& stateFolder);
  // The journal of a drive of the machine, always in the state folder.
  static std::unique_ptr<JournalFile> ForDevice(const std::string& devicePath,
                                                const std::string& stateFolder);
  ~JournalFile() override;
  JournalFile(const JournalFile&) = delete;
  JournalFile& operator=(const JournalFile&) = delete;

  Status Load(std::vector<uint8_t>& bytes) override;
  Status Store(std::span<const uint8_t> bytes) override;
  Status Clear() override;
  bool Writable() const override;
  std::string Describe() const override { return path_; }

  const std::string& Path() const { return path_; }

 private:
  JournalFile(std::string path, std::vector<std::string> elsewhere)
      : path_(std::move(path)), elsewhere_(std::move(elsewhere)) {}
  Status OpenForWriting();

  std::string path_;                    // where it is written
  std::vector<std::string> elsewhere_;  // where an older one may be found too
  int fd_ = -1;
  uint64_t length_ = 0;  // of the open file
};

}  // namespace tessaport
