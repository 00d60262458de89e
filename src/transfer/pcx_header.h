// The 128-byte PCX header (16-bit numbers little-endian): the fields MacPaint pictures are
// written with and the ones read back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "transfer/byte_stream.h"

namespace tessaport {

namespace pcx {
inline constexpr size_t kHeaderSize = 128;
inline constexpr size_t kManufacturer = 0;
inline constexpr size_t kVersion = 1;
inline constexpr size_t kEncoding = 2;
inline constexpr size_t kBitsPerPixel = 3;
inline constexpr size_t kXmin = 4;
inline constexpr size_t kYmin = 6;
inline constexpr size_t kXmax = 8;
inline constexpr size_t kYmax = 10;
inline constexpr size_t kHorizontalResolution = 12;
inline constexpr size_t kVerticalResolution = 14;
inline constexpr size_t kPlanes = 65;
inline constexpr size_t kBytesPerLine = 66;
inline constexpr size_t kPaletteInfo = 68;
inline constexpr uint8_t kZsoft = 10;
}  // namespace pcx

class PcxHeader {
 public:
  using Bytes = std::array<uint8_t, pcx::kHeaderSize>;

  PcxHeader() = default;
  explicit PcxHeader(const Bytes& bytes) : bytes_(bytes) {}
  // The header of a 576 x 720 monochrome picture at 300 dots per inch, as MacPaint
  // pictures are written.
  static PcxHeader ForMacPaint();

  const Bytes& bytes() const { return bytes_; }
  uint16_t Field(size_t offset) const {
    return static_cast<uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
  }
  // Ymax - Ymin + 1, or 0 when Ymax is below Ymin.
  uint32_t LineCount() const;
  uint16_t BytesPerLine() const { return Field(pcx::kBytesPerLine); }

 private:
  Bytes bytes_{};
};

// Manufacturer 10, one bit per pixel, one plane.
bool IsMonochromePcx(const PcxHeader::Bytes& bytes);

// Reads the header: kOk, kNotPcx (shorter than 128 bytes, or no lines or no bytes per line),
// kNotMonochromePcx, or kSourceReadError.
[[nodiscard]] TransferStatus ReadPcxHeader(ByteSource& pcFile, PcxHeader& header);

}  // namespace tessaport
