// A PC folder that a copy writes into, held open so that nothing in the target is followed:
// the folder the user chose is opened as named, and every folder below it is made and
// opened relative to its parent's descriptor without following a link. Files are reached
// by name relative to Descriptor(), the open folder itself rather than the way to it, so a
// folder swapped for a link after it was entered is not written through either.
#pragma once

#include <string>

#include "pcfs/pc_status.h"

namespace tessaport {

class PcTargetFolder {
 public:
  PcTargetFolder() = default;
  ~PcTargetFolder();
  PcTargetFolder(PcTargetFolder&& other) noexcept;
  PcTargetFolder& operator=(PcTargetFolder&& other) noexcept;
  PcTargetFolder(const PcTargetFolder&) = delete;
  PcTargetFolder& operator=(const PcTargetFolder&) = delete;

  // The folder the user chose (a link to it is followed: the user named it).
  static PcTargetFolder OpenChosen(const std::string& path);
  // The folder `name` inside this one, made when missing: kOk, kLink when a symbolic link
  // has the name (it is not followed), kNotAFolder when another item has it, or what the
  // system refused. The child keeps its shown path either way.
  PcStatus Enter(const std::string& name, PcTargetFolder& child) const;

  bool IsOpen() const { return fd_ >= 0; }
  // The open folder, for the file operations that take a folder and a name in it.
  int Descriptor() const { return fd_; }
  // The folder's path as the user knows it, for messages and dialogs.
  const std::string& ShownPath() const { return shown_; }

 private:
  PcTargetFolder(int fd, std::string shown);

  int fd_ = -1;
  std::string shown_;
};

}  // namespace tessaport
