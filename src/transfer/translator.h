// A translation between a Macintosh file (its facts and two forks) and a set of PC files:
// one PC file for most, two for AppleDouble (the data fork, and a header file beside it).
// Each translation is one object; the translator registry lists them and says which one a
// file takes.
//
// To the PC, the copy engine opens one sink per PC file the translator names and hands it
// the Macintosh file's facts and forks. To the Macintosh, the engine opens the PC file, the
// translator reads and checks what precedes the forks (Prepare: nothing is written yet and
// the facts of the new file are known after it), then streams the forks (ToMac).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/apple_single.h"
#include "transfer/byte_stream.h"
#include "transfer/file_type_tables.h"
#include "transfer/mac_file_facts.h"
#include "transfer/pcx_header.h"
#include "transfer/text_line_ends.h"
#include "transfer/transfer_header.h"

namespace tessaport {

enum class TranslatorId : uint8_t {
  kDataFork,  // the five translation types first, in their order
  kResourceFork,
  kAsciiText,
  kMacPaintPcx,
  kDataAndResourceForks,
  kMacBinary,
  kBinHex,
  kAppleSingle,
  kAppleDouble,
};

// Where an AppleDouble header file goes beside its data file NAME: "._NAME" in the same
// folder (as macOS and archivers write it), or "NAME" in the folder ".AppleDouble" there
// (as file servers keep it).
enum class AppleDoubleLayout : uint8_t { kBeside, kFolder };

struct TranslateOptions {
  PcLineEnds pcLineEnds = PcLineEnds::kCrLf;  // what text to the PC ends its lines with
  AppleDoubleLayout appleDouble = AppleDoubleLayout::kBeside;
};

// A PC file on its way to the Macintosh.
struct PcFileIn {
  PcFileSource& file;
  const std::string& path;     // as opened
  const std::string& name;     // the PC name, UTF-8
  const PcExtensionRow& row;   // its extension's row of the PC extension table
  bool autoDetect;             // chosen by Auto-Detect rather than named
};

// What Prepare learned, for ToMac: the new file's facts (name in Mac Roman; an empty name
// takes the PC file's name), how many pieces the progress bar counts, and what the
// translation read ahead of the forks.
struct ToMacPlan {
  MacFileFacts facts;
  uint64_t pieces = 0;
  TransferHeader header;  // MacBinary and BinHex
  PcxHeader pcx;          // MacPaint/PCX
  AppleSingleFile container;  // AppleSingle and AppleDouble
  // AppleDouble: the header file, open; when it is the file being copied, the data file
  // (if any).
  std::unique_ptr<PcFileSource> companion;
  bool copiedIsHeader = false;  // AppleDouble: the file copied is the header file
};

class Translator {
 public:
  virtual ~Translator() = default;

  virtual TranslatorId Id() const = 0;
  // "MacBinary II", "BinHex", "AppleSingle", "AppleDouble", or the translation type's name.
  virtual std::string_view Name() const = 0;
  // A short lower-case name for scripts and settings: "macbinary", "data", "rsrc"...
  virtual std::string_view Key() const = 0;
  // True for the translations that carry the whole file in a format of their own (its name,
  // type and creator among it); false for the five translation types.
  virtual bool IsContainer() const = 0;

  // Macintosh to PC: the extension the PC file gets under this translation (without the
  // dot; may be empty), given the file's Macintosh type row.
  virtual std::string_view PcExtension(const MacTypeRow& row, bool autoDetect) const = 0;
  // The PC files written besides the one at `mainPath`, in the order ToPc takes their sinks.
  virtual std::vector<std::string> CompanionPaths(const std::string& mainPath,
                                                  const TranslateOptions& options) const;
  // Writes the file into `pcFiles`: the main file, then each companion.
  [[nodiscard]] virtual TransferStatus ToPc(const MacFileFacts& facts, ByteSource& data,
                                            ByteSource& resource,
                                            std::span<ByteSink* const> pcFiles,
                                            const TranslateOptions& options) const = 0;

  // PC to Macintosh: reads and checks what precedes the forks and fills the plan. The
  // failures are the statuses the engine turns into its messages (kNotMacBinary, kNotPcx,
  // kSourceReadError...).
  [[nodiscard]] virtual TransferStatus Prepare(PcFileIn& in, ToMacPlan& plan) const = 0;
  [[nodiscard]] virtual TransferStatus ToMac(PcFileIn& in, ToMacPlan& plan, ByteSink& data,
                                             ByteSink& resource) const = 0;
};

// A four-character code from a table's text, blank-padded.
FourCharCode CodeOfText(std::string_view text);

}  // namespace tessaport
