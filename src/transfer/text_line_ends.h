// Text line ends between the Macintosh (carriage return) and the PC (carriage return and
// line feed, or a line feed alone as Linux and other Unix systems write text). No other
// byte changes: there is no character-set conversion.
#pragma once

#include "transfer/byte_stream.h"

namespace tessaport {

enum class PcLineEnds : uint32_t { kCrLf = 0, kLf = 1 };

// Every carriage return becomes a carriage return and a line feed. Reads the source to its
// end.
[[nodiscard]] TransferStatus TextToPc(ByteSource& dataFork, ByteSink& pcFile);
// Every carriage return becomes a line feed. Reads the source to its end.
[[nodiscard]] TransferStatus TextToPcLineFeeds(ByteSource& dataFork, ByteSink& pcFile);

// Every line end of the PC's (a carriage return followed by a line feed, or a line feed
// alone) becomes one carriage return; a lone carriage return stays. Reads the source to
// its end.
[[nodiscard]] TransferStatus TextToMacintosh(ByteSource& pcFile, ByteSink& dataFork);

}  // namespace tessaport
