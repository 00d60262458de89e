// PackBits, the run-length scheme of MacPaint scan lines: a header byte n, then n + 1
// literal bytes (n of 0 to 127) or one byte repeated 257 - n times (n of 129 to 255).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tessaport {

namespace macpaint {
inline constexpr size_t kHeaderSize = 512;
inline constexpr size_t kLineBytes = 72;  // 576 pixels
inline constexpr size_t kLines = 720;
inline constexpr size_t kPictureBytes = kLineBytes * kLines;  // 51,840
}  // namespace macpaint

using MacPaintLine = std::array<uint8_t, macpaint::kLineBytes>;
// Room for a compressed line. No record takes more than two bytes per byte it stands for
// (a literal of one byte), and literals of two bytes between runs of two make a line grow
// by half: twice the line is a safe bound.
using PackedLine = std::array<uint8_t, 2 * macpaint::kLineBytes>;

// Compresses one line: a run of two or more equal bytes becomes a run record; otherwise a
// literal grows while each byte differs from the one before it, so the first of two equal
// bytes that end a literal travels in it. Answers the compressed length.
size_t PackBitsLine(const MacPaintLine& line, PackedLine& out);

}  // namespace tessaport
