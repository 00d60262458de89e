/*
 * Builds and reads MacPaint, PCX and netpbm files with code of its own, so tests can check the
 * translation's pixels and feed it inputs it did not make. Every reader returns a Bitmap whose
 * black vector runs row by row. Every writer packs eight pixels per byte with the leftmost in the
 * high bit, and PCX alone stores a set bit as white. PatternBitmap supplies pictures whose lines
 * mix runs and literals.
 */
#include "picture_test_support.h"

#include <cstring>
#include <sstream>

namespace tessaport::testing {

namespace {

constexpr size_t kMacPaintWidth = 576;
constexpr size_t kMacPaintHeight = 720;

uint16_t Little(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

}  // namespace

std::vector<uint8_t> MakeMacPaint(const Bitmap& bitmap) {
  std::vector<uint8_t> fork(512, 0);
  for (size_t y = 0; y < kMacPaintHeight; ++y) {
    std::vector<uint8_t> line(72, 0);
    for (size_t x = 0; x < kMacPaintWidth; ++x) {
      if (bitmap.At(x, y)) line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    // Runs of 3 or more as run records, the rest as literals of at most 8 bytes.
    for (size_t p = 0; p < line.size();) {
      size_t run = 1;
      while (p + run < line.size() && line[p + run] == line[p]) ++run;
      // Runs of three or more take 257 - run as header, so a whole line of 72 equal bytes gives
      // 0xB9; shorter runs fall into literals.
      if (run >= 3) {
        fork.push_back(static_cast<uint8_t>(257 - run));
        fork.push_back(line[p]);
        p += run;
        continue;
      }
      // A literal takes the next eight bytes (fewer at the line's end) whether or not a run starts
      // among them. Its header is length - 1, so headers stay 0 to 7 and runs 185 to 254, never
      // 128.
      const size_t length = std::min<size_t>(8, line.size() - p);
      fork.push_back(static_cast<uint8_t>(length - 1));
      fork.insert(fork.end(), line.begin() + p, line.begin() + p + length);
      p += length;
    }
  }
  return fork;
}

std::optional<Bitmap> ReadMacPaint(const std::vector<uint8_t>& fork) {
  std::vector<uint8_t> bytes;
  size_t at = 512;
  while (bytes.size() < 72 * kMacPaintHeight) {
    if (at >= fork.size()) return std::nullopt;
    const uint8_t n = fork[at++];
    if (n < 128) {
      if (at + n + 1 > fork.size()) return std::nullopt;
      bytes.insert(bytes.end(), fork.begin() + at, fork.begin() + at + n + 1);
      at += n + 1;
    } else if (n > 128) {
      if (at >= fork.size()) return std::nullopt;
      bytes.insert(bytes.end(), 257 - n, fork[at++]);
    }
  }
  Bitmap bitmap{kMacPaintWidth, kMacPaintHeight, {}};
  for (size_t i = 0; i < kMacPaintWidth * kMacPaintHeight; ++i) {
    bitmap.black.push_back((bytes[i / 8] & (0x80 >> (i % 8))) != 0);
  }
  return bitmap;
}

std::vector<uint8_t> MakePcx(const Bitmap& bitmap) {
  // Rounded up to an even count: width 100 gives (115 / 16) * 2 = 14 bytes, that is 112 pixels.
  const size_t bytesPerLine = ((bitmap.width + 15) / 16) * 2;
  std::vector<uint8_t> file(128, 0);
  const auto put = [&file](size_t at, size_t value) {
    file[at] = static_cast<uint8_t>(value);
    file[at + 1] = static_cast<uint8_t>(value >> 8);
  };
  file[0] = 10;
  file[1] = 5;
  file[2] = 1;
  file[3] = 1;
  put(8, bitmap.width - 1);
  put(10, bitmap.height - 1);
  file[65] = 1;
  put(66, bytesPerLine);
  for (size_t y = 0; y < bitmap.height; ++y) {
    for (size_t i = 0; i < bytesPerLine; ++i) {
      uint8_t byte = 0;
      for (size_t bit = 0; bit < 8; ++bit) {
        const size_t x = i * 8 + bit;
        // A set bit is white here, and padding bits past the width are set, so padding is white.
        if (x >= bitmap.width || !bitmap.At(x, y)) byte |= static_cast<uint8_t>(0x80 >> bit);
      }
      // Every byte with a count of 1 for simplicity on half of them, plain on the others.
      if ((byte & 0xC0) == 0xC0 || (i % 2) == 1) file.push_back(0xC1);
      file.push_back(byte);
    }
  }
  return file;
}

std::optional<Bitmap> ReadPcx(const std::vector<uint8_t>& file) {
  if (file.size() < 128 || file[0] != 10 || file[3] != 1 || file[65] != 1) return std::nullopt;
  Bitmap bitmap;
  bitmap.width = Little(file, 8) - Little(file, 4) + 1u;
  bitmap.height = Little(file, 10) - Little(file, 6) + 1u;
  const size_t bytesPerLine = Little(file, 66);
  size_t at = 128;
  std::vector<uint8_t> bytes;
  // A count byte's low six bits repeat the next byte, so 0xC9 gives 9 copies. Runs may cross
  // lines, and any overshoot past the last line is ignored.
  while (bytes.size() < bytesPerLine * bitmap.height) {
    if (at >= file.size()) return std::nullopt;
    const uint8_t b = file[at++];
    if ((b & 0xC0) == 0xC0) {
      if (at >= file.size()) return std::nullopt;
      bytes.insert(bytes.end(), b & 0x3F, file[at++]);
    } else {
      bytes.push_back(b);
    }
  }
  for (size_t y = 0; y < bitmap.height; ++y) {
    for (size_t x = 0; x < bitmap.width; ++x) {
      bitmap.black.push_back((bytes[y * bytesPerLine + x / 8] & (0x80 >> (x % 8))) == 0);
    }
  }
  return bitmap;
}

std::vector<uint8_t> MakePbm(const Bitmap& bitmap) {
  const std::string header = "P4\n" + std::to_string(bitmap.width) + " " +
                             std::to_string(bitmap.height) + "\n";
  std::vector<uint8_t> file(header.begin(), header.end());
  const size_t rowBytes = (bitmap.width + 7) / 8;
  for (size_t y = 0; y < bitmap.height; ++y) {
    std::vector<uint8_t> row(rowBytes, 0);
    for (size_t x = 0; x < bitmap.width; ++x) {
      if (bitmap.At(x, y)) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    file.insert(file.end(), row.begin(), row.end());
  }
  return file;
}

std::optional<Bitmap> ReadPnm(const std::vector<uint8_t>& file) {
  // Header: magic, width, height, (maxval for P6), each after white space; comments skipped.
  std::vector<std::string> fields;
  size_t at = 0;
  // P6 carries a fourth field, the maximum sample, so four fields are wanted when the second byte
  // is '6'.
  const size_t wanted = file.size() > 1 && file[1] == '6' ? 4 : 3;
  while (fields.size() < wanted && at < file.size()) {
    if (file[at] == '#') {
      while (at < file.size() && file[at] != '\n') ++at;
    } else if (std::isspace(file[at])) {
      ++at;
    } else {
      std::string field;
      while (at < file.size() && !std::isspace(file[at])) field += static_cast<char>(file[at++]);
      fields.push_back(field);
    }
  }
  if (fields.size() < wanted || (fields[0] != "P4" && fields[0] != "P6")) return std::nullopt;
  // Exactly one white-space byte ends the header, so any further space byte is already sample
  // data.
  ++at;  // the one white-space character before the samples
  Bitmap bitmap;
  bitmap.width = std::stoul(fields[1]);
  bitmap.height = std::stoul(fields[2]);
  if (fields[0] == "P4") {
    const size_t rowBytes = (bitmap.width + 7) / 8;
    if (file.size() < at + rowBytes * bitmap.height) return std::nullopt;
    for (size_t y = 0; y < bitmap.height; ++y) {
      for (size_t x = 0; x < bitmap.width; ++x) {
        bitmap.black.push_back((file[at + y * rowBytes + x / 8] & (0x80 >> (x % 8))) != 0);
      }
    }
    return bitmap;
  }
  // Only 8-bit P6 is read, and a pixel counts black only when all three samples are 0, so any grey
  // is white.
  if (fields[3] != "255" || file.size() < at + 3 * bitmap.width * bitmap.height) return std::nullopt;
  for (size_t i = 0; i < bitmap.width * bitmap.height; ++i) {
    const uint8_t* p = file.data() + at + 3 * i;
    bitmap.black.push_back(p[0] == 0 && p[1] == 0 && p[2] == 0);
  }
  return bitmap;
}

Bitmap PatternBitmap(size_t width, size_t height, uint32_t seed) {
  Bitmap bitmap{width, height, std::vector<bool>(width * height)};
  uint32_t state = seed;
  for (size_t y = 0; y < height; ++y) {
    for (size_t x = 0; x < width; ++x) {
      state = state * 1103515245u + 12345u;
      const int64_t dx = static_cast<int64_t>(x) - static_cast<int64_t>(width / 2);
      const int64_t dy = static_cast<int64_t>(y) - static_cast<int64_t>(height / 3);
      const int64_t radius = static_cast<int64_t>(width / 4);
      const bool disc = dx * dx + dy * dy < radius * radius;
      const bool stripe = (y / 16) % 3 == 0 && (x / 24) % 2 == 0;
      const bool noise = y > height * 3 / 4 && (state >> 16) % 3 == 0;
      // A disc of radius width / 4 centred at (width / 2, height / 3) is flipped by stripes 16
      // lines high in every third band and 24 pixels wide in alternate columns. In the bottom
      // quarter, noise also blackens about one pixel in three.
      bitmap.black[y * width + x] = disc != stripe || noise;
    }
  }
  return bitmap;
}

}  // namespace tessaport::testing
