/*
 * Forwards reads, writes, zeroing, locks and flushes to the format's store. Writes and zeroing are
 * refused with kBiosWriteProtected before the store is reached when the store is read-only.
 */
#include "disk/image/image_drive.h"

#include "disk/journal_file.h"

namespace tessaport {

ImageDrive::ImageDrive(std::unique_ptr<ImageStore> store) : store_(std::move(store)) {}

ImageLockResult ImageDrive::Lock(ImageLockKind kind, bool wait) {
  return store_->Lock(kind, wait);
}

Status ImageDrive::ReadData(uint64_t offset, uint64_t length, uint8_t* out) const {
  return store_->Read(offset, length, out);
}

Status ImageDrive::WriteData(uint64_t offset, uint64_t length, const uint8_t* data) {
  if (store_->ReadOnly()) return kBiosWriteProtected;
  return store_->Write(offset, length, data);
}

Status ImageDrive::ZeroData(uint64_t size) {
  if (store_->ReadOnly()) return kBiosWriteProtected;
  // A store may refuse this itself; DiskCopy42Store, for example, answers kBiosBadCommand.
  return store_->ZeroAndResize(size);
}

Status ImageDrive::Flush() { return store_->Flush(); }

std::unique_ptr<JournalStore> ImageDrive::OpenJournal() const {
  // The journal is found from the image's path together with the state folder taken from the
  // environment.
  return JournalFile::ForImage(File().Path(), StateFolderFromEnvironment());
}

}  // namespace tessaport
