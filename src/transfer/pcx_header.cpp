/*
 * Builds the PCX header written for MacPaint pictures and reads back and checks the header of a
 * PCX file. All 16-bit fields go through PutField and Field, low byte first.
 */
#include "transfer/pcx_header.h"

#include "transfer/packbits.h"

namespace tessaport {

using namespace pcx;

namespace {

void PutField(PcxHeader::Bytes& bytes, size_t offset, uint16_t value) {
  bytes[offset] = static_cast<uint8_t>(value);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

PcxHeader PcxHeader::ForMacPaint() {
  Bytes bytes{};
  bytes[kManufacturer] = kZsoft;
  bytes[kVersion] = 5;
  bytes[kEncoding] = 1;
  bytes[kBitsPerPixel] = 1;
  // Xmin and Ymin stay 0 from the zeroed bytes, so Xmax 575 and Ymax 719 give 576 x 720.
  PutField(bytes, kXmax, macpaint::kLineBytes * 8 - 1);
  PutField(bytes, kYmax, macpaint::kLines - 1);
  PutField(bytes, kHorizontalResolution, 300);
  PutField(bytes, kVerticalResolution, 300);
  bytes[kPlanes] = 1;
  PutField(bytes, kBytesPerLine, macpaint::kLineBytes);
  PutField(bytes, kPaletteInfo, 2);
  return PcxHeader(bytes);
}

uint32_t PcxHeader::LineCount() const {
  const uint16_t ymin = Field(kYmin);
  const uint16_t ymax = Field(kYmax);
  // Computing in 32 bits lets Ymin 0 with Ymax 65535 give 65536 lines without wrapping.
  return ymax < ymin ? 0 : uint32_t{ymax} - ymin + 1;
}

bool IsMonochromePcx(const PcxHeader::Bytes& bytes) {
  return bytes[kManufacturer] == kZsoft && bytes[kBitsPerPixel] == 1 && bytes[kPlanes] == 1;
}

TransferStatus ReadPcxHeader(ByteSource& pcFile, PcxHeader& header) {
  PcxHeader::Bytes bytes{};
  const TransferResult<size_t> got = ReadFull(pcFile, bytes.data(), bytes.size());
  if (!got) return got.Failure();
  // Fewer bytes than asked for means the file ended inside the header.
  if (*got != bytes.size()) return TransferStatus::kNotPcx;
  if (!IsMonochromePcx(bytes)) return TransferStatus::kNotMonochromePcx;
  header = PcxHeader(bytes);
  // Such a header gives PcxToMacPaint nothing to read, so it is not taken as a picture.
  if (header.LineCount() == 0 || header.BytesPerLine() == 0) return TransferStatus::kNotPcx;
  return TransferStatus::kOk;
}

}  // namespace tessaport
