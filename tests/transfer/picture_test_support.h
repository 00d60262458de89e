// Pictures in tests: MacPaint and PCX files made and read back independently of the
// translation code, as plain bitmaps (one byte per 8 pixels, a set bit black).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaport::testing {

struct Bitmap {
  size_t width = 0;   // pixels
  size_t height = 0;
  std::vector<bool> black;  // row by row
  bool At(size_t x, size_t y) const { return black[y * width + x]; }
};

// A MacPaint data fork of a 576 x 720 bitmap (lines packed with literals and runs, no
// record crossing a line).
std::vector<uint8_t> MakeMacPaint(const Bitmap& bitmap);
// The 576 x 720 bitmap of a MacPaint data fork; nothing when it is cut short.
std::optional<Bitmap> ReadMacPaint(const std::vector<uint8_t>& fork);

// A monochrome PCX file of the bitmap, bytes per line rounded up to even.
std::vector<uint8_t> MakePcx(const Bitmap& bitmap);
// The bitmap of a monochrome PCX file (its width from Xmin/Xmax); nothing when malformed.
std::optional<Bitmap> ReadPcx(const std::vector<uint8_t>& file);

// Raw PBM (P4) and PPM (P6, a pixel black when all three samples are 0) for netpbm.
std::vector<uint8_t> MakePbm(const Bitmap& bitmap);
std::optional<Bitmap> ReadPnm(const std::vector<uint8_t>& file);

// A test picture: shapes, stripes and noise, so that lines pack to literals and runs.
Bitmap PatternBitmap(size_t width, size_t height, uint32_t seed);

}  // namespace tessaport::testing
