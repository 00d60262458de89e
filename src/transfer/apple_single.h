// AppleSingle and AppleDouble, version 2: a Macintosh file as one PC file of entries
// (AppleSingle), or as its data fork in a plain PC file beside a header file holding
// everything else (AppleDouble). Both start with a 26-byte header (magic number, version,
// 16 filler bytes, entry count) and a table of 12-byte entries {ID, offset, length}; all
// fields are big-endian. Dates are signed seconds from 2000-01-01 00:00 UTC.
//
// Written here: real name, file dates, Finder info, resource fork and (AppleSingle only)
// data fork, in that order. Read: any entries in any order, each checked against the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "transfer/byte_stream.h"
#include "transfer/mac_file_facts.h"

namespace tessaport {

namespace apple_single {
inline constexpr uint32_t kAppleSingleMagic = 0x00051600;
inline constexpr uint32_t kAppleDoubleMagic = 0x00051607;
inline constexpr uint32_t kVersion2 = 0x00020000;
inline constexpr size_t kHeaderSize = 26;  // magic, version, 16 filler bytes, entry count
inline constexpr size_t kEntrySize = 12;   // ID, offset, length
inline constexpr size_t kCountOffset = 24;

inline constexpr uint32_t kDataForkId = 1;
inline constexpr uint32_t kResourceForkId = 2;
inline constexpr uint32_t kRealNameId = 3;
inline constexpr uint32_t kFileDatesId = 8;
inline constexpr uint32_t kFinderInfoId = 9;
inline constexpr uint32_t kMacFileInfoId = 10;

inline constexpr size_t kFileDatesSize = 16;   // created, modified, backed up, accessed
inline constexpr size_t kFinderInfoSize = 32;  // FInfo (type, creator, flags, ...) and FXInfo
inline constexpr size_t kFInfoSize = 16;       // the part read back
// A date that is not known.
inline constexpr uint32_t kUnknownDate = 0x80000000;
// Seconds from 1970-01-01 to 2000-01-01 (UTC).
inline constexpr int64_t kDateEpochUnix = 946684800;
}  // namespace apple_single

enum class AppleSingleKind : uint8_t { kAppleSingle, kAppleDouble };

// Where an entry's bytes lie in the file.
struct AppleSingleSpan {
  uint64_t offset = 0;
  uint32_t length = 0;
};

// What a parse found: the kind, the facts the entries give (name empty when there is no
// real name; type and creator zero and `hasFinderInfo` false without Finder info; dates 0
// when unknown) and where the forks are. An AppleDouble header's data fork is its own PC
// file, so a data fork entry in one is ignored.
struct AppleSingleFile {
  AppleSingleKind kind = AppleSingleKind::kAppleSingle;
  MacFileFacts facts;
  bool hasFinderInfo = false;
  AppleSingleSpan data;
  AppleSingleSpan resource;
};

// True when `first4` (the first four bytes of a file) are either magic number.
bool HasAppleSingleMagic(const uint8_t* first4, size_t count, AppleSingleKind& kind);
// True when the file starts with either magic number; `kind` says which.
bool StartsWithAppleSingleMagic(RandomAccessSource& file, AppleSingleKind& kind);

// Reads and checks the header and entry table, then the name, dates and Finder info. Every
// field is untrusted: kNotAppleSingle for a wrong magic number or version; kSourceReadError
// for a table that does not fit the file, an entry outside the file or overlapping another
// or the table, an entry of interest given twice, or a short dates or Finder info entry.
// The name is the real name up to its first zero byte, at most 31 characters, ":" as "/".
[[nodiscard]] TransferStatus ParseAppleSingle(RandomAccessSource& file, AppleSingleFile& parsed);

// Copies an entry's bytes to the sink in pieces.
[[nodiscard]] TransferStatus CopyAppleSingleSpan(RandomAccessSource& file,
                                                 const AppleSingleSpan& span, ByteSink& sink);

// Writes an AppleSingle file (`kind` kAppleSingle: both forks) or an AppleDouble header file
// (kAppleDouble: no data fork; `dataFork` is not read). Fork lengths come from the facts;
// a fork source that ends before its length is a kSourceReadError. All 16 Finder flag bits
// are written; a date of 0 is written as unknown.
[[nodiscard]] TransferStatus EncodeAppleSingle(AppleSingleKind kind, const MacFileFacts& facts,
                                               ByteSource& dataFork, ByteSource& resourceFork,
                                               ByteSink& pcFile);

// Conversions between Macintosh dates (local time, since 1904) and the format's dates.
uint32_t AppleSingleDateOfMacDate(uint32_t macDate);
uint32_t MacDateOfAppleSingleDate(uint32_t date);

}  // namespace tessaport
