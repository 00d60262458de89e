// A block store kept in an image file. Each image format is one of these (raw_image_store.h,
// diskcopy42_store.h, udif_store.h, ndif_store.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "disk/image/block_store.h"
#include "disk/image/image_file.h"

namespace tessaport {

// What checking an image's own checksums found.
struct ImageChecksumReport {
  std::string what;  // "data fork CRC-32"
  bool matches = false;
  uint32_t stored = 0;
  uint32_t computed = 0;
};

class ImageStore : public BlockStore {
 public:
  explicit ImageStore(std::unique_ptr<ImageFile> file) : file_(std::move(file)) {}

  const ImageFile& File() const { return *file_; }
  ImageLockResult Lock(ImageLockKind kind, bool wait) { return file_->Lock(kind, wait); }
  bool ReadOnly() const override { return file_->ReadOnly(); }
  Status Flush() override { return file_->Sync() ? kStatusOk : kBiosMediaError; }

  // Makes the store `size` zero bytes (formatting a floppy image); only a raw image can.
  [[nodiscard]] virtual Status ZeroAndResize(uint64_t) { return kBiosBadCommand; }
  // Checks the checksums the format keeps of its data; nothing when it keeps none. Reads
  // the whole image.
  virtual std::optional<ImageChecksumReport> VerifyChecksums() { return std::nullopt; }
  // The name of a format this program only reads ("UDIF"); empty for formats it writes.
  virtual std::string_view ReadOnlyFormat() const { return {}; }

 protected:
  ImageFile& MutableFile() { return *file_; }

 private:
  std::unique_ptr<ImageFile> file_;
};

}  // namespace tessaport
