// UDIF images (udif.h), read-only: recognised by their koly trailer, attached as disks of
// 512-byte blocks (units 512-575). The CRC-32s of the data fork, of each blkx table's
// sectors and of the tables' own CRC-32s (the master checksum) are checked on request
// (`check`).
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "disk/crc32.h"
#include "disk/image/chunked_image_store.h"
#include "disk/image/image_format.h"
#include "disk/image/sector_image_drive.h"
#include "disk/image/udif.h"
#include "disk/status.h"

namespace tessaport {

namespace {

constexpr std::string_view kUdif = "UDIF";

class UdifStore : public ChunkedImageStore {
 public:
  UdifStore(std::unique_ptr<ImageFile> file, UdifMap map)
      : ChunkedImageStore(kUdif, std::move(file), std::move(map.chunks),
                          map.trailer.sectorCount),
        trailer_(map.trailer),
        tables_(std::move(map.tables)) {}

  std::vector<ImageChecksumReport> VerifyChecksums() override {
    std::vector<ImageChecksumReport> reports;
    // The data fork: its bytes as the file holds them.
    reports.push_back(Check(ChecksumScope::kDataFork, 0, trailer_.dataChecksum, [&](uint32_t& crc) {
      return CrcOfFile(trailer_.dataForkOffset, trailer_.dataForkLength, crc);
    }));
    // Each table: the decompressed bytes of its sectors. The master: the tables' CRC-32s.
    std::vector<uint8_t> tableCrcs;
    for (size_t i = 0; i < tables_.size(); ++i) {
      const UdifTable& table = tables_[i];
      const auto number = static_cast<uint32_t>(i + 1);
      reports.push_back(Check(ChecksumScope::kTable, number, table.checksum, [&](uint32_t& crc) {
        return CrcOfDisk(table.firstSector, table.sectorCount, crc);
      }));
      if (table.checksum.type == udif::kChecksumCrc32) {
        for (int shift = 24; shift >= 0; shift -= 8) {
          tableCrcs.push_back(static_cast<uint8_t>(table.checksum.value >> shift));
        }
      }
    }
    reports.push_back(Check(ChecksumScope::kMaster, 0, trailer_.masterChecksum, [&](uint32_t& crc) {
      crc = Crc32(tableCrcs.data(), tableCrcs.size(), 0);
      return true;
    }));
    return reports;
  }

 private:
  // The report on one checksum; `compute` gives the CRC-32 of what it covers, or false
  // when that cannot be read.
  static ImageChecksumReport Check(ChecksumScope scope, uint32_t table, const UdifChecksum& kept,
                                   const std::function<bool(uint32_t&)>& compute) {
    ImageChecksumReport report{scope,     table,      ChecksumState::kNone, kept.type,
                               kept.bits, kept.value, 0};
    if (kept.type == udif::kChecksumNone) return report;
    if (kept.type != udif::kChecksumCrc32 || kept.bits != 32) {
      report.state = ChecksumState::kNotComputed;
      return report;
    }
    if (!compute(report.computed)) {
      report.state = ChecksumState::kUnreadable;
    } else {
      report.state = report.computed == kept.value ? ChecksumState::kMatches : ChecksumState::kDoesNotMatch;
    }
    return report;
  }

  // The CRC-32 of `length` bytes that `read` hands over a piece at a time (the piece's
  // place from the start, its length, where to put it); false when a piece cannot be read.
  template <typename ReadPiece>
  static bool CrcOfPieces(uint64_t length, uint32_t& crc, const ReadPiece& read) {
    std::vector<uint8_t> piece(kPieceBytes);
    crc = 0;
    for (uint64_t at = 0; at < length;) {
      const auto count = static_cast<size_t>(std::min<uint64_t>(piece.size(), length - at));
      if (!read(at, count, piece.data())) return false;
      crc = Crc32(piece.data(), count, crc);
      at += count;
    }
    return true;
  }

  bool CrcOfFile(uint64_t offset, uint64_t length, uint32_t& crc) const {
    return CrcOfPieces(length, crc, [&](uint64_t at, size_t count, uint8_t* out) {
      return File().ReadAt(offset + at, count, out);
    });
  }

  bool CrcOfDisk(uint64_t firstSector, uint64_t sectors, uint32_t& crc) {
    if (firstSector > trailer_.sectorCount || sectors > trailer_.sectorCount - firstSector) return false;
    return CrcOfPieces(sectors * kSectorBytes, crc, [&](uint64_t at, size_t count, uint8_t* out) {
      return Read(firstSector * kSectorBytes + at, count, out) == kStatusOk;
    });
  }

  static constexpr size_t kPieceBytes = 1 << 20;
  static constexpr uint64_t kSectorBytes = kBlockSize;  // UDIF sectors are volume blocks

  UdifTrailer trailer_;
  std::vector<UdifTable> tables_;
};

bool ProbeUdif(const ImageProbe& probe) { return IsUdifTrailer(probe.tail); }

OpenedImage OpenUdif(std::unique_ptr<ImageFile> file, const ImageAttachOptions&) {
  const auto fail = [&](ImageDefect defect) {
    return DamagedImage(*file, kUdif, std::move(defect));
  };
  uint8_t tail[udif::kTrailerSize];
  UdifTrailer trailer;
  if (!file->ReadAt(file->Size() - sizeof tail, sizeof tail, tail)) {
    return fail(DefectOf(ImageDefectKind::kReadFailed));
  }
  if (std::optional<ImageDefect> defect = ParseUdifTrailer(tail, file->Size(), trailer)) {
    return fail(std::move(*defect));
  }
  std::string xml(trailer.xmlLength, '\0');
  if (!file->ReadAt(trailer.xmlOffset, xml.size(), reinterpret_cast<uint8_t*>(xml.data()))) {
    return fail(DefectOf(ImageDefectKind::kReadFailed));
  }
  UdifMap map;
  if (std::optional<ImageDefect> defect = ParseUdifMap(trailer, xml, map)) {
    return fail(std::move(*defect));
  }
  return {std::make_shared<SectorImageDrive>(
              SectorImageDrive::Type::kDisk,
              std::make_unique<UdifStore>(std::move(file), std::move(map))),
          kScsiUnitFirst, kScsiUnitLast, {}};
}

}  // namespace

extern const ImageFormat kUdifImageFormat;
const ImageFormat kUdifImageFormat{kUdif, ProbeUdif, OpenUdif};

}  // namespace tessaport
