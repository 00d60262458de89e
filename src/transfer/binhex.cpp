/*
 * Encodes and decodes BinHex 4.0 in layered stages. In the encoder, each byte is added to the
 * section CRC, gathered into runs by PutByte and FlushRun, and escaped by Emit. PutSixBit then
 * packs three bytes into four characters, and PutEncoded writes them with line breaks. EndSection
 * closes a section with its CRC, and Finish pads the last group. The decoder mirrors this:
 * FindIntroduction skips to the first encoded character, NextGroup turns four characters into
 * three bytes, GetByte undoes runs and updates the CRC, and CheckSectionCrc compares it.
 * ParseHeader must precede DecodeForks, since it resets the decoder's state.
 */
#include "transfer/binhex.h"

#include <algorithm>

#include "disk/big_endian.h"
#include "transfer/crc16.h"

namespace tessaport {

using namespace binhex;

namespace {

constexpr std::string_view kAlphabet =
    "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";
static_assert(kAlphabet.size() == 64);

// Decoder marks beside the values 0 to 63.
constexpr uint8_t kPassOver = 0x40;  // NUL, tab, line feed, carriage return, blank
constexpr uint8_t kColon = 0x41;
constexpr uint8_t kInvalid = 0x42;

// Every byte maps to kInvalid except the 64 alphabet characters (each to its position), the
// skipped whitespace and ':'. A single lookup therefore both decodes and classifies a character.
constexpr std::array<uint8_t, 256> MakeDecodeTable() {
  std::array<uint8_t, 256> table{};
  table.fill(kInvalid);
  for (size_t value = 0; value < kAlphabet.size(); ++value) {
    table[static_cast<uint8_t>(kAlphabet[value])] = static_cast<uint8_t>(value);
  }
  for (uint8_t c : {'\0', '\t', '\n', '\r', ' '}) table[c] = kPassOver;
  table[':'] = kColon;
  return table;
}

constexpr std::array<uint8_t, 256> kDecode = MakeDecodeTable();

// The header section after the name: version, type, creator, flags, two fork lengths.
constexpr size_t kTailType = 1;
// Byte 0 of the tail is the version, left as 0. Each field's offset is the previous offset plus
// that field's size, giving 19 bytes in all.
constexpr size_t kTailCreator = 5;
constexpr size_t kTailFlags = 9;
constexpr size_t kTailDataLength = 11;
constexpr size_t kTailResourceLength = 15;
constexpr size_t kHeaderTailSize = 19;
constexpr size_t kMaxNameLength = macbinary::kNameFieldSize;

}  // namespace

// ---- Encoder ----

void BinHexEncoder::BeginFile(const TransferHeader& header) {
  for (char c : kIntroduction) out_.Put(static_cast<uint8_t>(c));
  column_ = 1;  // the ":" starts the first line
  // Run, group and CRC state start empty for each file.
  group_ = 0;
  groupCount_ = 0;
  runCount_ = 0;
  crc_ = 0;

  const TransferHeader::Bytes& bytes = header.bytes();
  uint8_t nameLength = bytes[macbinary::kNameLength];
  if (nameLength > kMaxNameLength) nameLength = kMaxNameLength;
  PutByte(nameLength);
  PutBytes(bytes.data() + macbinary::kName, nameLength);
  std::array<uint8_t, kHeaderTailSize> tail{};
  const FourCharCode type = header.Type();
  const FourCharCode creator = header.Creator();
  std::copy(type.begin(), type.end(), tail.begin() + kTailType);
  std::copy(creator.begin(), creator.end(), tail.begin() + kTailCreator);
  PutU32(tail.data() + kTailDataLength, header.DataLength());
  PutU32(tail.data() + kTailResourceLength, header.ResourceLength());
  PutBytes(tail.data(), tail.size());
  // The header section gets its own CRC before the data fork starts.
  EndSection();
}

void BinHexEncoder::PutBytes(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) PutByte(bytes[i]);
}

inline void BinHexEncoder::PutByte(uint8_t byte) {
  // The CRC covers the bytes before run-length encoding, so the decoder checks it after undoing
  // runs.
  crc_ = UpdateCrc16(crc_, byte);
  // A run grows while the same byte repeats, up to 255; the 256th equal byte starts a new run.
  if (runCount_ > 0 && byte == runByte_ && runCount_ < kLongestRun) {
    ++runCount_;
    return;
  }
  FlushRun();
  runByte_ = byte;
  runCount_ = 1;
}

void BinHexEncoder::FlushRun() {
  // Runs of three or more become byte, marker, count; shorter runs are written out. Example: five
  // "A" bytes become "A", 0x90, 5, while "AA" stays "AA". A run of 0x90 bytes writes 0x90 0x00 for
  // the byte itself, then the marker and count.
  if (runCount_ >= 3) {
    Emit(runByte_);
    PutSixBit(kRunMarker);
    PutSixBit(static_cast<uint8_t>(runCount_));
  } else {
    for (uint32_t i = 0; i < runCount_; ++i) Emit(runByte_);
  }
  runCount_ = 0;
}

inline void BinHexEncoder::Emit(uint8_t byte) {
  PutSixBit(byte);
  // A literal 0x90 is followed by a zero count so the decoder does not take it for a run marker.
  if (byte == kRunMarker) PutSixBit(0);
}

void BinHexEncoder::EndSection() {
  FlushRun();
  // The CRC bytes go through Emit, not PutByte, so they are neither folded into a run nor added to
  // the CRC.
  Emit(static_cast<uint8_t>(crc_ >> 8));
  Emit(static_cast<uint8_t>(crc_));
  crc_ = 0;
}

inline void BinHexEncoder::PutSixBit(uint8_t byte) {
  // Bytes gather in the low 24 bits. After three bytes, the four characters come from bits 23–18,
  // 17–12, 11–6 and 5–0.
  group_ = (group_ << 8) | byte;
  if (++groupCount_ < 3) return;
  const uint32_t group = group_;
  for (int shift = 18; shift >= 0; shift -= 6) PutEncoded(group >> shift);
  group_ = 0;
  groupCount_ = 0;
}

inline void BinHexEncoder::PutEncoded(uint32_t value) {
  out_.Put(static_cast<uint8_t>(kAlphabet[value & 63]));
  // After the 64th character on a line a line feed follows, and counting starts again.
  if (++column_ == kLineLength) {
    out_.Put('\n');
    column_ = 0;
  }
}

bool BinHexEncoder::Finish() {
  if (groupCount_ > 0) {
    // The group padded with zero bytes; its first three characters.
    const uint32_t group = group_ << (8 * (3 - groupCount_));
    // The partial group is shifted up as if zero bytes followed, and three characters are written.
    // With two bytes held, the shift is 8 and the three characters carry 18 bits, enough for the
    // 16 real ones.
    for (int shift = 18; shift >= 6; shift -= 6) PutEncoded(group >> shift);
    group_ = 0;
    groupCount_ = 0;
  }
  out_.Put(':');
  out_.Put('\n');
  return out_.Flush();
}

TransferStatus EncodeBinHex(const TransferHeader& header, ByteSource& dataFork,
                            ByteSource& resourceFork, ByteSink& pcFile) {
  BinHexEncoder encoder(pcFile);
  encoder.BeginFile(header);
  // Always returns true; write failures are kept by the writer and surface only from Finish.
  const auto put = [&encoder](const uint8_t* piece, size_t size) {
    encoder.PutBytes(piece, size);
    return true;
  };
  // A failed fork read returns its status at once, so Finish is never called and no closing ':' is
  // written.
  TransferStatus status = ReadPieces(dataFork, header.DataLength(), put);
  if (status != TransferStatus::kOk) return status;
  encoder.EndSection();
  status = ReadPieces(resourceFork, header.ResourceLength(), put);
  if (status != TransferStatus::kOk) return status;
  encoder.EndSection();
  return encoder.Finish() ? TransferStatus::kOk : TransferStatus::kTargetWriteError;
}

// ---- Decoder ----

bool BinHexDecoder::FindIntroduction() {
  while (true) {
    int c = in_.Next();
    if (c == '\n') c = in_.Next();  // the line feed of a carriage return and line feed
    // Each pass starts at the beginning of a line and compares it with the signature character by
    // character.
    size_t matched = 0;
    while (c == kSignature[matched]) {
      if (++matched == kSignature.size()) {
        // After a full match, everything up to and including the next ':' is consumed, so the next
        // read is the first encoded character.
        do c = in_.Next();
        while (c >= 0 && c != ':');
        return c == ':';
      }
      c = in_.Next();
    }
    // Skip the rest of the line, unless the character that did not match ended it.
    while (c >= 0 && c != '\r' && c != '\n') c = in_.Next();
    // The text ended without the signature at the start of any line.
    if (c < 0) return false;
  }
}

bool BinHexDecoder::NextGroup() {
  groupPosition_ = 0;
  if (textEnded_) {
    // Data asked for past the closing ":" or the end of the text: the file is cut short.
    overrun_ = true;
    group_ = {};
    return false;
  }
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    // Each of the four positions keeps 0 when its character is ':', invalid, or past the end.
    // Whitespace is skipped without using up a position.
    uint8_t value = 0;
    while (!textEnded_) {
      const int c = in_.Next();
      if (c < 0) {
        textEnded_ = true;
        break;
      }
      const uint8_t decoded = kDecode[static_cast<uint8_t>(c)];
      if (decoded < 64) {
        value = decoded;
        break;
      }
      if (decoded == kPassOver) continue;
      if (decoded == kColon) textEnded_ = true;
      break;  // an invalid character spoils its group; the CRC check rejects it
    }
    bits = (bits << 6) | value;
  }
  // Returns true even when the text ended inside this group; only the next call sets overrun_.
  group_ = {static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 8),
            static_cast<uint8_t>(bits)};
  return true;
}

inline uint8_t BinHexDecoder::SixBitByte() {
  // The result of NextGroup is not needed here, because after an overrun the group holds zeros.
  if (groupPosition_ == group_.size()) NextGroup();
  return group_[groupPosition_++];
}

inline uint8_t BinHexDecoder::GetByte() {
  // Repeats of a run are served from owed_, and each is still added to the CRC.
  if (owed_ > 0) {
    --owed_;
    crc_ = UpdateCrc16(crc_, lastByte_);
    return lastByte_;
  }
  while (true) {
    const uint8_t b = SixBitByte();
    if (b != kRunMarker) {
      lastByte_ = b;
      break;
    }
    // After a marker, a count of 0 is a literal 0x90. A count n ≥ 2 means the last byte n times in
    // all, with one copy already returned, so this call returns it once more and n − 2 stay owed.
    // Example: "A", 0x90, 5 yields five "A" bytes.
    const uint8_t count = SixBitByte();
    if (count == 0) {
      lastByte_ = kRunMarker;
      break;
    }
    if (count >= 2) {
      owed_ = count - 2u;
      break;
    }
    // A count of 1 stands for nothing: read on.
  }
  crc_ = UpdateCrc16(crc_, lastByte_);
  return lastByte_;
}

bool BinHexDecoder::CheckSectionCrc() {
  // The CRC is taken before the two CRC bytes are read, since reading them updates crc_.
  const uint16_t expected = crc_;
  const uint8_t high = GetByte();
  const uint8_t low = GetByte();
  crc_ = 0;
  // overrun_ makes a section fail when its CRC bytes lay past the end of the text, even if the
  // zero padding happened to match.
  return !overrun_ && high == static_cast<uint8_t>(expected >> 8) &&
         low == static_cast<uint8_t>(expected);
}

TransferStatus BinHexDecoder::ParseHeader(TransferHeader& header) {
  if (!FindIntroduction()) {
    return in_.Failed() ? TransferStatus::kSourceReadError : TransferStatus::kNotBinHex;
  }
  // Forces a fresh group on the first read and clears any state left by an earlier parse.
  groupPosition_ = group_.size();
  textEnded_ = overrun_ = false;
  owed_ = 0;
  crc_ = 0;

  const uint8_t nameLength = GetByte();
  // A name length of 0 or beyond the field fails before the name is read.
  if (nameLength == 0 || nameLength > kMaxNameLength) return TransferStatus::kNotBinHex;
  std::string name(nameLength, '\0');
  for (char& c : name) c = static_cast<char>(GetByte());
  std::array<uint8_t, kHeaderTailSize> tail;
  for (uint8_t& b : tail) b = GetByte();
  if (!CheckSectionCrc()) {
    return in_.Failed() ? TransferStatus::kSourceReadError : TransferStatus::kNotBinHex;
  }
  // The header is replaced only after the header CRC matches.
  header = TransferHeader();
  header.SetName(name);
  if (header.MacName().empty()) return TransferStatus::kNotBinHex;  // the name is a zero byte
  FourCharCode type;
  FourCharCode creator;
  std::copy_n(tail.begin() + kTailType, type.size(), type.begin());
  std::copy_n(tail.begin() + kTailCreator, creator.size(), creator.begin());
  header.SetType(type);
  header.SetCreator(creator);
  header.SetFinderFlags(GetU16(tail.data() + kTailFlags));
  header.SetDataLength(GetU32(tail.data() + kTailDataLength));
  header.SetResourceLength(GetU32(tail.data() + kTailResourceLength));
  return TransferStatus::kOk;
}

TransferStatus BinHexDecoder::DecodeSection(uint64_t count, ByteSink& sink) {
  std::array<uint8_t, kPieceSize> piece;
  while (count > 0) {
    const size_t want = static_cast<size_t>(count < piece.size() ? count : piece.size());
    for (size_t i = 0; i < want; ++i) {
      piece[i] = GetByte();
      // An overrun is caught at the byte where it happens, before the piece is written; pieces
      // already written stay in the sink.
      if (overrun_) return TransferStatus::kSourceReadError;
    }
    if (!sink.Write(piece.data(), want)) return TransferStatus::kTargetWriteError;
    count -= want;
  }
  if (!CheckSectionCrc()) return TransferStatus::kSourceReadError;
  // in_.Failed separates a read failure from text that ended normally.
  return in_.Failed() ? TransferStatus::kSourceReadError : TransferStatus::kOk;
}

TransferStatus BinHexDecoder::DecodeForks(const TransferHeader& header, ByteSink& dataFork,
                                          ByteSink& resourceFork) {
  const TransferStatus data = DecodeSection(header.DataLength(), dataFork);
  if (data != TransferStatus::kOk) return data;
  // The resource fork is decoded only after the data fork and its CRC pass.
  return DecodeSection(header.ResourceLength(), resourceFork);
}

}  // namespace tessaport
