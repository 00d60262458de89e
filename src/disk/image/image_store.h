// A block store kept in an image file. Each image format is one of these (raw_image_store.h,
// diskcopy42_store.h, udif_store.h, ndif_store.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "disk/image/block_store.h"
#include "disk/image/image_file.h"

namespace tessaport {

// What checking one of an image's own checksums found.
enum class ChecksumState : uint8_t {
  kMatches,
  kDoesNotMatch,
  kUnreadable,   // the bytes it covers could not be read
  kNone,         // the image keeps no checksum there
  kNotComputed,  // a kind of checksum this program does not compute (`type`, `bits`)
};
// What one of an image's checksums covers: its data fork's bytes, one of its tables' sectors
// (`table`, numbered from 1), or the tables' own checksums (UDIF's master checksum).
enum class ChecksumScope : uint8_t {
  kDataFork,
  kTable,
  kMaster,
};
struct ImageChecksumReport {
  ChecksumScope scope = ChecksumScope::kDataFork;
  uint32_t table = 0;
  ChecksumState state = ChecksumState::kNone;
  uint32_t type = 0;
  uint32_t bits = 0;
  uint32_t stored = 0;  // CRC-32s: as the image keeps it, and as its bytes give it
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
  // Checks the checksums the format keeps of its data, one report each; none for a format
  // that keeps none. Reads the whole image.
  virtual std::vector<ImageChecksumReport> VerifyChecksums() { return {}; }
  // The name of a format this program only reads ("UDIF"); empty for formats it writes.
  virtual std::string_view ReadOnlyFormat() const { return {}; }

 protected:
  ImageFile& MutableFile() { return *file_; }

 private:
  std::unique_ptr<ImageFile> file_;
};

}  // namespace tessaport
