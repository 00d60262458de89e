// Text line ends between the Macintosh (carriage return) and the PC (carriage return and
// line feed). No other byte changes: there is no character-set conversion.
#pragma once

#include "transfer/byte_stream.h"

namespace tessaport {

// Every carriage return becomes a carriage return and a line feed. Reads the source to its
// end.
[[nodiscard]] TransferStatus TextToPc(ByteSource& dataFork, ByteSink& pcFile);

// Every carriage return followed by a line feed becomes one carriage return; a lone line
// feed or carriage return stays. Reads the source to its end.
[[nodiscard]] TransferStatus TextToMacintosh(ByteSource& pcFile, ByteSink& dataFork);

}  // namespace tessaport
