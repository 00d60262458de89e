// The part every image-backed drive shares: the image's data area (all of a raw image,
// or the data of a DiskCopy 4.2 image) and transfers within it.
#pragma once

#include <memory>
#include <string>

#include "disk/drive.h"
#include "disk/image/image_file.h"

namespace tessaport {

struct ImageDataArea {
  uint64_t offset = 0;
  uint64_t size = 0;
  bool diskCopy = false;  // the data checksum in the header follows every write
};

class ImageDrive : public Drive {
 public:
  // A raw image: the whole file is the data area.
  explicit ImageDrive(std::unique_ptr<ImageFile> file);
  ImageDrive(std::unique_ptr<ImageFile> file, ImageDataArea area);

  const ImageFile& File() const { return *file_; }
  ImageLockResult Lock(ImageLockKind kind, bool wait) override { return file_->Lock(kind, wait); }
  std::string InUseText() const override { return file_->InUseText(); }

  Status Flush() override;
  // Beside the image, or in the state folder when its folder cannot be written.
  std::unique_ptr<JournalStore> OpenJournal() const override;

 protected:
  uint64_t DataSize() const { return area_.size; }
  // Status kBiosSectorNotFound beyond the data area, kBiosMediaError when the file fails.
  Status ReadData(uint64_t offset, uint64_t length, uint8_t* out) const;
  // Also kBiosWriteProtected on a read-only image.
  Status WriteData(uint64_t offset, uint64_t length, const uint8_t* data);
  // Replaces the whole data area with `size` zero bytes (raw images only).
  Status ZeroData(uint64_t size);
  ImageFile& MutableFile() { return *file_; }

 private:
  bool UpdateDiskCopyChecksum();

  std::unique_ptr<ImageFile> file_;
  ImageDataArea area_;
};

}  // namespace tessaport
