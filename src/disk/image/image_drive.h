// The part every image-backed drive shares: the image format's store of the disk's bytes,
// and transfers within it.
#pragma once

#include <memory>
#include <string>

#include "disk/drive.h"
#include "disk/image/image_store.h"

namespace tessaport {

class ImageDrive : public Drive {
 public:
  explicit ImageDrive(std::unique_ptr<ImageStore> store);

  const ImageFile& File() const { return store_->File(); }
  ImageStore& Store() { return *store_; }
  ImageLockResult Lock(ImageLockKind kind, bool wait) override;
  std::optional<FileIdentity> LockedFile() const override { return File().Identity(); }

  Status Flush() override;
  // Beside the image, or in the state folder when its folder cannot be written.
  std::unique_ptr<JournalStore> OpenJournal() const override;

 protected:
  uint64_t DataSize() const { return store_->Size(); }
  bool ReadOnly() const { return store_->ReadOnly(); }
  // Status kBiosSectorNotFound beyond the data, kBiosMediaError when the file fails.
  Status ReadData(uint64_t offset, uint64_t length, uint8_t* out) const;
  // Also kBiosWriteProtected on a read-only image.
  Status WriteData(uint64_t offset, uint64_t length, const uint8_t* data);
  // Replaces the whole data with `size` zero bytes (raw images only).
  Status ZeroData(uint64_t size);

 private:
  std::unique_ptr<ImageStore> store_;
};

}  // namespace tessaport
