#include "disk/image/image_attach.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "disk/big_endian.h"
#include "disk/disk_context.h"
#include "disk/image/diskcopy42.h"
#include "disk/image/floppy_image_drive.h"
#include "disk/image/sector_image_drive.h"

namespace tessaport {

namespace {

bool HasCdExtension(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return false;
  std::string extension = name.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == "iso" || extension == "toast" || extension == "cdr";
}

std::optional<ImageDataArea> DiskCopyArea(const ImageFile& file) {
  uint8_t header[kDiskCopyHeaderSize];
  if (!file.ReadAt(0, sizeof header, header) || !IsDiskCopy42Header(header, file.Size())) {
    return std::nullopt;
  }
  return ImageDataArea{kDiskCopyHeaderSize, GetU32(header + kDiskCopyDataSize), true};
}

}  // namespace

AttachResult AttachImage(DiskContext& disks, const std::string& path, bool readOnly) {
  ImageFile::OpenResult opened = ImageFile::Open(path, readOnly);
  if (!opened.file) return {std::nullopt, opened.error};
  std::unique_ptr<ImageFile> file = std::move(opened.file);
  const FileIdentity identity = file->Identity();
  for (const AttachedImage& attached : disks.attachedImages) {
    if (attached.file == identity) {
      return {std::nullopt, "'" + path + "' is already attached as unit " +
                                std::to_string(attached.unit)};
    }
  }

  std::shared_ptr<Drive> drive;
  uint16_t first = kScsiUnitFirst;
  uint16_t last = kScsiUnitLast;
  if (HasCdExtension(file->FileName())) {
    drive = std::make_shared<SectorImageDrive>(SectorImageDrive::Type::kCd, std::move(file));
    first = kCdUnitFirst;
    last = kCdUnitLast;
  } else if (const auto area = DiskCopyArea(*file)) {
    drive = std::make_shared<SectorImageDrive>(SectorImageDrive::Type::kDisk, std::move(file),
                                               *area);
  } else if (FloppyMediumOfSize(file->Size()) != nullptr) {
    drive = std::make_shared<FloppyImageDrive>(std::move(file));
    first = kFloppyUnitFirst;
    last = kFloppyUnitLast;
  } else {
    drive = std::make_shared<SectorImageDrive>(SectorImageDrive::Type::kDisk, std::move(file));
  }

  const std::optional<uint16_t> unit = disks.units.Attach(first, last, drive);
  if (!unit) return {std::nullopt, "no free unit for '" + path + "': too many images attached"};
  disks.attachedImages.push_back({*unit, identity});
  return {unit, ""};
}

void DetachAllImages(DiskContext& disks) {
  for (const AttachedImage& attached : disks.attachedImages) disks.units.Detach(attached.unit);
  disks.attachedImages.clear();
}

}  // namespace tessaport
