// MacPaint pictures (a 512-byte header, then 720 lines of 576 pixels, each line compressed
// with PackBits; a set bit is black) to and from monochrome PCX pictures (run-length
// encoded; a set bit is white, so every byte is inverted on the way).
#pragma once

#include "transfer/byte_stream.h"
#include "transfer/pcx_header.h"

namespace tessaport {

// Writes the PCX header of a 576 x 720 picture and the picture's 51,840 bytes, PackBits
// record by record: a literal byte that needs it gets a count of 1 before it, a run is
// written in counts of at most 63. A header byte of 128 stands for nothing. The data fork
// ending before the whole picture is decoded is a kSourceReadError; nothing past the
// picture is read.
[[nodiscard]] TransferStatus MacPaintToPcx(ByteSource& dataFork, ByteSink& pcFile);

// Writes a MacPaint picture from a PCX file positioned after the header `header` (read with
// ReadPcxHeader): a 512-byte zero header and always 720 compressed lines. Each line keeps
// the first 72 of the PCX line's bytes; what the PCX picture does not cover (right of its
// width, below its last line) is black. A PCX file that ends before the lines needed is a
// kSourceReadError.
[[nodiscard]] TransferStatus PcxToMacPaint(const PcxHeader& header, ByteSource& pcFile,
                                           ByteSink& dataFork);

}  // namespace tessaport
