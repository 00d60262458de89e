#include "transfer/text_line_ends.h"

#include <array>

namespace tessaport {

namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;

// Hands every piece of the source, to its end, to `take`.
template <typename Take>
TransferStatus ConvertPieces(ByteSource& source, Take&& take) {
  std::array<uint8_t, kPieceSize> piece;
  while (true) {
    const TransferResult<size_t> got = source.Read(piece.data(), piece.size());
    if (!got) return got.Failure();
    if (*got == 0) break;
    take(piece.data(), *got);
  }
  return TransferStatus::kOk;
}

// Every carriage return becomes a line feed, after a carriage return unless `lineFeedOnly`.
TransferStatus TextToPcEnding(ByteSource& dataFork, ByteSink& pcFile, bool lineFeedOnly) {
  PieceWriter writer(pcFile);
  const TransferStatus read = ConvertPieces(dataFork, [&](const uint8_t* in, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      if (in[i] != kCarriageReturn) {
        writer.Put(in[i]);
      } else {
        if (!lineFeedOnly) writer.Put(kCarriageReturn);
        writer.Put(kLineFeed);
      }
    }
  });
  if (read != TransferStatus::kOk) return read;
  return writer.Flush() ? TransferStatus::kOk : TransferStatus::kTargetWriteError;
}

}  // namespace

TransferStatus TextToPc(ByteSource& dataFork, ByteSink& pcFile) {
  return TextToPcEnding(dataFork, pcFile, false);
}

TransferStatus TextToPcLineFeeds(ByteSource& dataFork, ByteSink& pcFile) {
  return TextToPcEnding(dataFork, pcFile, true);
}

TransferStatus TextToMacintosh(ByteSource& pcFile, ByteSink& dataFork) {
  PieceWriter writer(dataFork);
  bool afterCarriageReturn = false;  // the last byte was a carriage return
  const TransferStatus read = ConvertPieces(pcFile, [&](const uint8_t* in, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      const bool pairEnd = afterCarriageReturn && in[i] == kLineFeed;
      afterCarriageReturn = in[i] == kCarriageReturn;
      if (pairEnd) continue;  // its carriage return is written already
      writer.Put(in[i] == kLineFeed ? kCarriageReturn : in[i]);
    }
  });
  if (read != TransferStatus::kOk) return read;
  return writer.Flush() ? TransferStatus::kOk : TransferStatus::kTargetWriteError;
}

}  // namespace tessaport
