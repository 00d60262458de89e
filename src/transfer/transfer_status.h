// Results of the translation stages, of reading a resource map and of storing the settings.
// The copy engine turns them into its messages; a read or write error names the side by the
// stage's direction (a source read error of a stage that reads the PC file is "Error reading
// PC file!").
#pragma once

#include <cstdint>

#include "disk/expected.h"

namespace tessaport {

enum class [[nodiscard]] TransferStatus : int16_t {
  kOk = 0,
  kSourceReadError = -1,   // the source failed, ended early, or its checksum did not match
  kTargetWriteError = -2,  // the target took fewer bytes than it was given (or, for the
                           // settings, could not be written)
  kNotMacBinary = -3,      // the header is not a MacBinary header
  kNotBinHex = -4,         // no BinHex header (no introduction line, no ":", bad CRC)
  kNotPcx = -5,            // the PCX header is short or describes no picture
  kNotMonochromePcx = -6,  // a PCX picture with more than one bit per pixel or plane
  kNotAppleSingle = -7,    // neither magic number of AppleSingle/AppleDouble, or another version
  kNoResources = -8,       // the resource fork is empty
  kDamagedResourceMap = -9,  // the header, map, type list, a reference list or a name lies outside
};

// A value of a translation stage, or the status that kept it from being had (a failure given
// as kOk is kept as kSourceReadError).
template <typename T>
using TransferResult = Expected<T, TransferStatus, TransferStatus::kSourceReadError>;

}  // namespace tessaport
