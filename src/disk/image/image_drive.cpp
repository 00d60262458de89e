#include "disk/image/image_drive.h"

#include <algorithm>
#include <vector>

#include "disk/big_endian.h"
#include "disk/image/diskcopy42.h"
#include "disk/journal_file.h"

namespace tessaport {

ImageDrive::ImageDrive(std::unique_ptr<ImageFile> file) : file_(std::move(file)) {
  area_.size = file_->Size();
}

ImageDrive::ImageDrive(std::unique_ptr<ImageFile> file, ImageDataArea area)
    : file_(std::move(file)), area_(area) {}

Status ImageDrive::ReadData(uint64_t offset, uint64_t length, uint8_t* out) const {
  if (offset > area_.size || length > area_.size - offset) return kBiosSectorNotFound;
  return file_->ReadAt(area_.offset + offset, length, out) ? kStatusOk : kBiosMediaError;
}

Status ImageDrive::WriteData(uint64_t offset, uint64_t length, const uint8_t* data) {
  if (file_->ReadOnly()) return kBiosWriteProtected;
  if (offset > area_.size || length > area_.size - offset) return kBiosSectorNotFound;
  if (!file_->WriteAt(area_.offset + offset, length, data)) return kBiosMediaError;
  if (area_.diskCopy && !UpdateDiskCopyChecksum()) return kBiosMediaError;
  return kStatusOk;
}

Status ImageDrive::ZeroData(uint64_t size) {
  if (file_->ReadOnly()) return kBiosWriteProtected;
  if (area_.diskCopy || area_.offset != 0) return kBiosBadCommand;
  if (!file_->ZeroAndResize(size)) return kBiosMediaError;
  area_.size = size;
  return kStatusOk;
}

Status ImageDrive::Flush() { return file_->Sync() ? kStatusOk : kBiosMediaError; }

std::unique_ptr<JournalStore> ImageDrive::OpenJournal() const {
  return JournalFile::ForImage(file_->Path(), StateFolderFromEnvironment());
}

// Recomputes the header's data checksum over the whole data area, so that the image stays
// valid for every tool that checks it. DiskCopy 4.2 images hold floppy-sized data, so a
// full pass is cheap.
bool ImageDrive::UpdateDiskCopyChecksum() {
  constexpr uint64_t kChunk = 1 << 16;  // even, so words never straddle chunks
  std::vector<uint8_t> chunk(kChunk);
  uint32_t sum = 0;
  for (uint64_t at = 0; at < area_.size; at += kChunk) {
    const uint64_t length = std::min(kChunk, area_.size - at);
    if (!file_->ReadAt(area_.offset + at, length, chunk.data())) return false;
    sum = DiskCopy42Checksum(chunk.data(), length, sum);
  }
  uint8_t field[4];
  PutU32(field, sum);
  return file_->WriteAt(kDiskCopyDataChecksum, sizeof field, field);
}

}  // namespace tessaport
