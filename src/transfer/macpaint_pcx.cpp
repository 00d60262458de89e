/*
 * Converts MacPaint data forks to monochrome PCX files and back. MacPaintToPcx decodes PackBits
 * records straight into PCX run-length output through PutPcxLiteral and PutPcxRun, inverting each
 * byte. PcxToMacPaint pulls decoded PCX bytes through PcxByteStream, builds each MacPaint line in
 * a buffer and compresses it with PackBitsLine. Both write through a PieceWriter whose Flush
 * result decides the final status.
 */
#include "transfer/macpaint_pcx.h"

#include <algorithm>

#include "transfer/packbits.h"

namespace tessaport {

using namespace macpaint;

namespace {

constexpr uint8_t kCountFlags = 0xC0;  // the two top bits mark a PCX count byte
constexpr uint8_t kMaxPcxCount = 63;
constexpr uint8_t kNoOpHeader = 128;

// A PCX count byte before every byte that would read as one.
void PutPcxLiteral(PieceWriter& out, uint8_t byte) {
  // A byte such as 0xC5 would be read back as a count of 5, so it is written as 0xC1 0xC5.
  if ((byte & kCountFlags) == kCountFlags) out.Put(kCountFlags | 1);
  out.Put(byte);
}

void PutPcxRun(PieceWriter& out, uint8_t byte, uint32_t length) {
  // A run of 130 becomes two pairs with count 63 (0xFF) and a last pair with count 4 (0xC4).
  for (; length >= kMaxPcxCount; length -= kMaxPcxCount) {
    out.Put(kCountFlags | kMaxPcxCount);
    out.Put(byte);
  }
  if (length > 0) {
    out.Put(static_cast<uint8_t>(kCountFlags | length));
    out.Put(byte);
  }
}

// The bytes of a PCX picture's run-length stream, in order across its lines.
class PcxByteStream {
 public:
  explicit PcxByteStream(ByteSource& source) : in_(source) {}
  // False when the file ends or fails first.
  bool Next(uint8_t& byte) {
    while (owed_ == 0) {
      const int b = in_.Next();
      if (b < 0) return false;
      if ((b & kCountFlags) != kCountFlags) {
        byte = static_cast<uint8_t>(b);
        return true;
      }
      const int value = in_.Next();
      if (value < 0) return false;
      // A count byte of 0xC0 owes nothing, so the loop goes on to read the next byte.
      owed_ = b & kMaxPcxCount;
      runByte_ = static_cast<uint8_t>(value);
    }
    --owed_;
    byte = runByte_;
    return true;
  }

 private:
  PieceReader in_;
  uint32_t owed_ = 0;
  uint8_t runByte_ = 0;
};

}  // namespace

TransferStatus MacPaintToPcx(ByteSource& dataFork, ByteSink& pcFile) {
  PieceWriter out(pcFile);
  out.Put(PcxHeader::ForMacPaint().bytes().data(), pcx::kHeaderSize);
  PieceReader in(dataFork);
  for (size_t i = 0; i < kHeaderSize; ++i) {
    if (in.Next() < 0) return TransferStatus::kSourceReadError;
  }
  uint32_t decoded = 0;
  while (decoded < kPictureBytes) {
    const int header = in.Next();
    if (header < 0) return TransferStatus::kSourceReadError;
    if (header == kNoOpHeader) continue;
    if (header < kNoOpHeader) {
      // Header 2 stands for three literal bytes; near the picture's end only as many as are still
      // needed are read and written.
      const uint32_t count = std::min<uint32_t>(header + 1u, kPictureBytes - decoded);
      for (uint32_t i = 0; i < count; ++i) {
        const int byte = in.Next();
        if (byte < 0) return TransferStatus::kSourceReadError;
        PutPcxLiteral(out, static_cast<uint8_t>(~byte));
      }
      decoded += count;
    } else {
      const int byte = in.Next();
      if (byte < 0) return TransferStatus::kSourceReadError;
      // Header 254 stands for 257 - 254 = 3 copies of the following byte.
      const uint32_t length = std::min<uint32_t>(257u - header, kPictureBytes - decoded);
      PutPcxRun(out, static_cast<uint8_t>(~byte), length);
      decoded += length;
    }
  }
  return out.Flush() ? TransferStatus::kOk : TransferStatus::kTargetWriteError;
}

TransferStatus PcxToMacPaint(const PcxHeader& header, ByteSource& pcFile, ByteSink& dataFork) {
  PieceWriter out(dataFork);
  for (size_t i = 0; i < kHeaderSize; ++i) out.Put(0);
  PcxByteStream pcx(pcFile);
  const uint32_t pcxLines = header.LineCount();
  const uint32_t bytesPerLine = header.BytesPerLine();
  MacPaintLine line;
  PackedLine packed;
  for (uint32_t i = 0; i < kLines; ++i) {
    line.fill(0xFF);
    // Once i reaches the PCX line count nothing more is read and the line stays all 0xFF, black;
    // PCX bytes past the 72nd are still read to stay in step, then dropped.
    for (uint32_t j = 0; i < pcxLines && j < bytesPerLine; ++j) {
      uint8_t byte = 0;
      if (!pcx.Next(byte)) return TransferStatus::kSourceReadError;
      if (j < line.size()) line[j] = static_cast<uint8_t>(~byte);
    }
    out.Put(packed.data(), PackBitsLine(line, packed));
  }
  return out.Flush() ? TransferStatus::kOk : TransferStatus::kTargetWriteError;
}

}  // namespace tessaport
