// UDIF images (udif.h), read-only: recognised by their koly trailer, attached as disks of
// 512-byte blocks (units 512-575). The data fork's CRC-32 is checked on request (`check`).
#include <string>

#include "disk/crc32.h"
#include "disk/image/chunked_image_store.h"
#include "disk/image/image_format.h"
#include "disk/image/sector_image_drive.h"
#include "disk/image/udif.h"

namespace tessaport {

namespace {

class UdifStore : public ChunkedImageStore {
 public:
  UdifStore(std::unique_ptr<ImageFile> file, UdifMap map)
      : ChunkedImageStore("UDIF", std::move(file), std::move(map.chunks),
                          map.trailer.sectorCount),
        trailer_(map.trailer) {}

  std::optional<ImageChecksumReport> VerifyChecksums() override {
    if (trailer_.checksumType != udif::kChecksumCrc32 || trailer_.checksumBits != 32) {
      return std::nullopt;
    }
    std::vector<uint8_t> piece(1 << 20);
    uint32_t crc = 0;
    for (uint64_t at = 0; at < trailer_.dataForkLength;) {
      const size_t length =
          static_cast<size_t>(std::min<uint64_t>(piece.size(), trailer_.dataForkLength - at));
      if (!File().ReadAt(trailer_.dataForkOffset + at, length, piece.data())) return std::nullopt;
      crc = Crc32(piece.data(), length, crc);
      at += length;
    }
    return ImageChecksumReport{"data fork CRC-32", crc == trailer_.dataChecksum,
                               trailer_.dataChecksum, crc};
  }

 private:
  UdifTrailer trailer_;
};

bool ProbeUdif(const ImageProbe& probe) { return IsUdifTrailer(probe.tail); }

OpenedImage OpenUdif(std::unique_ptr<ImageFile> file, const ImageAttachOptions&) {
  const auto fail = [&](const std::string& why) {
    return OpenedImage{nullptr, 0, 0, "cannot read the UDIF image '" + file->Path() + "': " + why};
  };
  uint8_t tail[udif::kTrailerSize];
  UdifTrailer trailer;
  if (!file->ReadAt(file->Size() - sizeof tail, sizeof tail, tail)) return fail("a read failed");
  if (std::string error = ParseUdifTrailer(tail, file->Size(), trailer); !error.empty()) {
    return fail(error);
  }
  std::string xml(trailer.xmlLength, '\0');
  if (!file->ReadAt(trailer.xmlOffset, xml.size(), reinterpret_cast<uint8_t*>(xml.data()))) {
    return fail("a read failed");
  }
  UdifMap map;
  if (std::string error = ParseUdifMap(trailer, xml, map); !error.empty()) return fail(error);
  return {std::make_shared<SectorImageDrive>(
              SectorImageDrive::Type::kDisk,
              std::make_unique<UdifStore>(std::move(file), std::move(map))),
          kScsiUnitFirst, kScsiUnitLast, ""};
}

}  // namespace

extern const ImageFormat kUdifImageFormat;
const ImageFormat kUdifImageFormat{"UDIF", ProbeUdif, OpenUdif};

}  // namespace tessaport
