// BinHex 4.0: a Macintosh file's name, type, creator, flags and both forks as seven-bit
// text. The byte stream is three sections (header, data fork, resource fork), each followed
// by its CRC-16/XMODEM; it is run-length encoded (0x90 marks a run) and written six bits a
// character in lines of 64 characters after the introduction line.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "transfer/byte_stream.h"
#include "transfer/transfer_header.h"

namespace tessaport {

namespace binhex {
// What the encoder writes before the first encoded character.
inline constexpr std::string_view kIntroduction =
    "\n(This file must be converted with BinHex 4.0)\n\n:";
// The part of the introduction line the decoder looks for at the start of a line.
inline constexpr std::string_view kSignature = "(This file must be converted with BinHex";
inline constexpr size_t kLineLength = 64;
inline constexpr uint8_t kRunMarker = 0x90;
inline constexpr uint8_t kLongestRun = 255;
}  // namespace binhex

// Writes one file in BinHex 4.0 to a sink: BeginFile, the data fork's bytes, EndSection,
// the resource fork's bytes, EndSection, Finish. Output is written in pieces of kPieceSize;
// a failed write is remembered and reported by Finish.
class BinHexEncoder {
 public:
  explicit BinHexEncoder(ByteSink& sink) : out_(sink) {}

  // The introduction and the header section from the transfer header: name, type, creator,
  // fork lengths. The Finder flags are written as 0.
  void BeginFile(const TransferHeader& header);
  void PutBytes(const uint8_t* bytes, size_t count);
  // Flushes the pending run and writes the section's CRC.
  void EndSection();
  // Writes the last partial group, the closing ":" and a line feed; false when any write
  // to the sink failed.
  [[nodiscard]] bool Finish();

 private:
  void PutByte(uint8_t byte);
  void FlushRun();
  void Emit(uint8_t byte);  // a byte of the run-length output, 0x90 escaped
  void PutSixBit(uint8_t byte);
  void PutEncoded(uint32_t value);  // the character of the low six bits, then the line rule

  PieceWriter out_;
  uint16_t crc_ = 0;
  uint8_t runByte_ = 0;
  uint32_t runCount_ = 0;
  uint32_t group_ = 0;
  uint32_t groupCount_ = 0;
  size_t column_ = 0;
};

// Encodes a whole file: the header's fork lengths say how much to take from each source.
[[nodiscard]] TransferStatus EncodeBinHex(const TransferHeader& header, ByteSource& dataFork,
                                          ByteSource& resourceFork, ByteSink& pcFile);

// Reads BinHex 4.0 text from a source: ParseHeader, then DecodeForks.
class BinHexDecoder {
 public:
  explicit BinHexDecoder(ByteSource& source) : in_(source) {}

  // Finds the introduction line (at the start of any line, after any other lines, with
  // carriage-return or line-feed line ends) and reads the header section into the transfer
  // header: name (1 to 63 characters), type, creator, Finder flags (both bytes), fork
  // lengths. kOk, kNotBinHex (no introduction, no ":", a bad name length, a name that is
  // empty up to its first zero byte, or a bad header CRC) or kSourceReadError.
  [[nodiscard]] TransferStatus ParseHeader(TransferHeader& header);
  // Decodes both forks with their CRC checks. A CRC mismatch or text that ends early is
  // kSourceReadError; run it into DiscardSinks first to learn that before writing.
  [[nodiscard]] TransferStatus DecodeForks(const TransferHeader& header, ByteSink& dataFork,
                                           ByteSink& resourceFork);

 private:
  bool FindIntroduction();
  bool NextGroup();
  uint8_t SixBitByte();
  uint8_t GetByte();
  // Decodes `count` bytes of the current section into the sink, then checks its CRC.
  TransferStatus DecodeSection(uint64_t count, ByteSink& sink);
  bool CheckSectionCrc();

  PieceReader in_;
  // Six-bit stage: the decoded bytes of the current group.
  std::array<uint8_t, 3> group_{};
  size_t groupPosition_ = 3;
  bool textEnded_ = false;  // a ":" or the end of the text has been met in the encoded data
  bool overrun_ = false;    // data was asked for after the text ended
  // Run-length stage.
  uint8_t lastByte_ = 0;
  uint32_t owed_ = 0;
  uint16_t crc_ = 0;
};

}  // namespace tessaport
