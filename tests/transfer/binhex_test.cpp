// BinHex 4.0 on memory: the encoder's exact output for small files, its run-length and
// line rules, the decoder's header search, and what it refuses.
#include <gtest/gtest.h>

#include <algorithm>

#include "transfer/binhex.h"
#include "transfer_test_support.h"

namespace tessaport::testing {
namespace {

// A file as the tests see it: a name, both forks, and a type and creator that default to TEXT and
// ttxt.
struct MacFileImage {
  std::string name;
  std::vector<uint8_t> data;
  std::vector<uint8_t> resource;
  std::string type = "TEXT";
  std::string creator = "ttxt";
};

// Sets only the name, type, creator and fork lengths; flags and dates keep the defaults of
// MacFileFacts. The text is returned as a string so tests can index into it and cut it.
std::string Encode(const MacFileImage& file) {
  MacFileFacts facts;
  facts.name = file.name;
  facts.type = Code(file.type);
  facts.creator = Code(file.creator);
  facts.dataLength = static_cast<uint32_t>(file.data.size());
  facts.resourceLength = static_cast<uint32_t>(file.resource.size());
  MemorySource data(file.data);
  MemorySource resource(file.resource);
  std::vector<uint8_t> out;
  MemorySink sink(out);
  EXPECT_EQ(EncodeBinHex(FillTransferHeader(facts), data, resource, sink), TransferStatus::kOk);
  return {out.begin(), out.end()};
}

DecodedFile Decode(const std::string& text) { return DecodeBinHexBytes(Bytes(text)); }

// The run-length stream of encoded text: the characters after the first ":" turned back
// into bytes, six bits each, without any run expansion.
std::vector<uint8_t> RunLengthStream(const std::string& text) {
  // The 64 characters of the encoding, each placed at the index of the six-bit value it carries;
  // the same string appears again in a later test.
  const std::string alphabet = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";
  std::vector<uint8_t> values;
  // Starts after the first ':' and stops at the next one, skipping any character outside the
  // alphabet, such as line ends.
  for (size_t i = text.find(':') + 1; i < text.size() && text[i] != ':'; ++i) {
    const size_t value = alphabet.find(text[i]);
    if (value != std::string::npos) values.push_back(static_cast<uint8_t>(value));
  }
  std::vector<uint8_t> stream;
  uint32_t bits = 0;
  int held = 0;
  // Each value adds six bits, and once eight or more are held, the top eight come out as a byte.
  // Four characters give 24 bits, which is three bytes; fewer than eight bits left at the end are
  // dropped.
  for (uint8_t value : values) {
    bits = (bits << 6) | value;
    held += 6;
    if (held >= 8) {
      held -= 8;
      stream.push_back(static_cast<uint8_t>(bits >> held));
    }
  }
  return stream;
}

// True when `part` appears contiguously anywhere in `stream`.
bool Contains(const std::vector<uint8_t>& stream, const std::vector<uint8_t>& part) {
  return std::search(stream.begin(), stream.end(), part.begin(), part.end()) != stream.end();
}

// Splits at each '\n' and drops it. A text ending in '\n' gives no empty last line, and a lone
// '\n' gives an empty string.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

TEST(BinHexEncode, AnEmptyFileIsTheIntroductionAndOneLine) {
  const std::string text = Encode({"A", {}, {}});
  // The introduction is a newline, the 45-character notice line, a newline, an empty line's
  // newline and the opening ':', for 1 + 45 + 1 + 1 + 1 = 49 characters.
  const std::string intro(binhex::kIntroduction);
  ASSERT_EQ(text.substr(0, intro.size()), intro);
  EXPECT_EQ(intro.size(), 49u);
  // Starts at the introduction's last character, the opening colon. The line is then that colon,
  // 27 encoded characters, the closing colon at index 28 and the final newline.
  const std::string line = text.substr(intro.size() - 1);
  EXPECT_EQ(line.size(), 1 + 27 + 1 + 1u) << line;
  EXPECT_EQ(line.find(':', 1), 28u);
  EXPECT_EQ(line.back(), '\n');

  // Even with no fork bytes, the text carries a header that the decoder accepts.
  const DecodedFile decoded = Decode(text);
  ASSERT_EQ(decoded.status, TransferStatus::kOk);
  EXPECT_EQ(decoded.header.MacName(), "A");
  EXPECT_EQ(decoded.header.Type(), Code("TEXT"));
  EXPECT_EQ(decoded.header.Creator(), Code("ttxt"));
  EXPECT_EQ(decoded.header.DataLength(), 0u);
  EXPECT_EQ(decoded.header.ResourceLength(), 0u);
}

TEST(BinHexEncode, RunsAndTheMarkerByte) {
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    std::vector<uint8_t> expected;  // in the run-length stream
  };
  // 0x90 is the marker byte of the run-length scheme, so a literal 0x90 is written as 0x90 0x00.
  const std::vector<uint8_t> three90 = {0x90, 0x90, 0x90};
  // Traced expectations: 300 bytes of 0x41 become 0x41 0x90 0xFF, a run of 255 counting the first
  // byte, then 0x41 0x90 0x2D for the other 45. Three 0x90 become the escaped byte followed by a
  // count of 3. Two 0x90 are each escaped. A run of two stays literal, two bytes against the three
  // a marker form needs.
  for (const Case& c : {
           Case{"300 bytes of 0x41", std::vector<uint8_t>(300, 0x41),
                {0x41, 0x90, 0xFF, 0x41, 0x90, 0x2D}},
           Case{"three 0x90", three90, {0x90, 0x00, 0x90, 0x03}},
           Case{"two 0x90", {0x90, 0x90, 0x07}, {0x90, 0x00, 0x90, 0x00, 0x07}},
           Case{"a run of two is not compressed", {0x07, 0x55, 0x55, 0x07}, {0x07, 0x55, 0x55, 0x07}},
           Case{"a run of three is", {0x07, 0x55, 0x55, 0x55, 0x07}, {0x07, 0x55, 0x90, 0x03, 0x07}},
       }) {
    const std::string text = Encode({"R", c.data, {}});
    // Uses Contains rather than equality because the stream also holds the header and the CRCs
    // around the fork bytes.
    EXPECT_TRUE(Contains(RunLengthStream(text), c.expected)) << c.what;
    const DecodedFile decoded = Decode(text);
    ASSERT_EQ(decoded.status, TransferStatus::kOk) << c.what;
    EXPECT_EQ(decoded.data, c.data) << c.what;
  }
}

TEST(BinHexEncode, LinesOf64CharactersTheFirstOpenedByTheColon) {
  const std::string text = Encode({"Lines", MixedBytes(5000, 1), MixedBytes(777, 2)});
  std::vector<std::string> lines = Lines(text);
  // "", the introduction line, "", then the encoded lines.
  ASSERT_GT(lines.size(), 5u);
  EXPECT_EQ(lines[1], "(This file must be converted with BinHex 4.0)");
  EXPECT_EQ(lines[3][0], ':');
  // From the colon line on, every line but the last is exactly 64 characters long; on the first
  // line the opening colon counts as one of them.
  for (size_t i = 3; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 64u) << "line " << i;
  EXPECT_LE(lines.back().size(), 64u);
  // The last line may be shorter and ends with the closing colon.
  EXPECT_EQ(lines.back().back(), ':');
  EXPECT_EQ(text.back(), '\n');
  // Lines end with '\n' only.
  EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST(BinHex, RoundTripsBothForks) {
  // Sizes 0 to 3 cover tiny forks, and the last size spans two whole pieces plus part of a third.
  // Each resource fork is a third the size of its data fork.
  for (size_t size : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{255}, size_t{256},
                      kPieceSize * 2 + 5}) {
    const MacFileImage file{"Round: Trip", MixedBytes(size, 3), MixedBytes(size / 3, 4), "APPL",
                            "????"};
    const DecodedFile decoded = Decode(Encode(file));
    ASSERT_EQ(decoded.status, TransferStatus::kOk) << size;
    EXPECT_EQ(decoded.data, file.data);
    EXPECT_EQ(decoded.resource, file.resource);
    // The ':' in the name comes back as '/'.
    EXPECT_EQ(decoded.header.MacName(), "Round/ Trip");
    EXPECT_EQ(decoded.header.Type(), Code("APPL"));
  }
}

TEST(BinHexDecode, FindsTheHeaderLineAfterAnyLinesWithEitherLineEnd) {
  const std::string encoded = Encode({"Found", Bytes("hello"), {}});
  // Drops the leading newline so the text begins at the notice line.
  const std::string body = encoded.substr(1);  // from "(This file..."
  std::string crlf;
  // The same text is built three ways: with LF, with CRLF and with lone-CR line ends.
  for (char c : body) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::string cr = body;
  std::replace(cr.begin(), cr.end(), '\n', '\r');
  // The last three cases replace the notice line with an unfinished or different one. The decoder
  // must then find the data by its colon line rather than by the exact notice.
  for (const std::string& text : {
           body,
           "From: someone\nSubject: a file\n\n" + body,
           "From: someone\r\nSubject: a file\r\n\r\n" + crlf,
           "Old Macintosh text\r\r" + cr,
           "\n\n\n" + body,
           "(This\n" + body,                    // a line that is only a start of the header line
           "(This file must be converted with BinHex\n" + body.substr(body.find('\n') + 1),
           "(This file must be converted with BinHex 4.1)\n" + body.substr(body.find('\n') + 1),
       }) {
    const DecodedFile decoded = Decode(text);
    ASSERT_EQ(decoded.status, TransferStatus::kOk) << text.substr(0, 80);
    EXPECT_EQ(decoded.header.MacName(), "Found");
    EXPECT_EQ(decoded.data, Bytes("hello"));
  }
}

TEST(BinHexDecode, RefusesTextWithoutAValidHeader) {
  const std::string good = Encode({"Good", Bytes("data"), {}});
  std::string badHeaderCrc = good;
  // Flips the low bit of a character near the start of the encoded text, inside the header, so the
  // header CRC fails. Header damage is refused as not BinHex, unlike fork damage in a later test.
  badHeaderCrc[binhex::kIntroduction.size() + 3] ^= 1;  // a character of the header section
  // Ends just before the opening colon, so no encoded text is left at all.
  std::string noColon = good.substr(0, good.find(':'));
  for (const std::string& text : {std::string(), std::string("just text\nand more\n"),
                                  std::string(" (This file must be converted with BinHex 4.0)\n:"),
                                  noColon, badHeaderCrc}) {
    EXPECT_EQ(Decode(text).status, TransferStatus::kNotBinHex) << text.substr(0, 80);
  }
  // A name length of 0 or over 63 cannot come from a Macintosh file.
  for (int length : {0, 64, 255}) {
    std::string text = Encode({"N", {}, {}});
    // The first encoded character holds the top six bits of the name length.
    const std::string alphabet = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";
    const size_t first = binhex::kIntroduction.size();
    // `second` is the next character's six-bit value. Its low four bits belong to the name's first
    // byte and are kept.
    const size_t second = alphabet.find(text[first + 1]);
    // Worked for 64: the first character is alphabet[16], and the second's top two bits are 64 & 3
    // = 0. For 255 they are alphabet[63] and 3.
    text[first] = alphabet[length >> 2];
    text[first + 1] = alphabet[((length & 3) << 4) | (second & 15)];
    EXPECT_EQ(Decode(text).status, TransferStatus::kNotBinHex) << length;
  }
}

// The header's flags come whole (both bytes); a name that ends at its first byte (a C
// string that is empty) is no file name.
TEST(BinHexDecode, TakesBothFlagBytesAndRefusesANameThatIsAZeroByte) {
  DecodedFile decoded =
      DecodeBinHexBytes(BinHexText("App", "APPL", "WORK", 0x2D0F, Bytes("d"), Bytes("r")));
  ASSERT_EQ(decoded.status, TransferStatus::kOk);
  EXPECT_EQ(decoded.header.FinderFlags(), 0x2D0F);
  EXPECT_EQ(decoded.header.MacName(), "App");
  EXPECT_EQ(decoded.data, Bytes("d"));
  // The explicit length of 7 keeps the zero byte and the bytes after it in the encoded name, and
  // the decoder stops the name at that zero.
  decoded = DecodeBinHexBytes(BinHexText(std::string("Ab\0junk", 7), "TEXT", "ttxt", 0, {}, {}));
  ASSERT_EQ(decoded.status, TransferStatus::kOk);
  EXPECT_EQ(decoded.header.MacName(), "Ab");
  // A zero byte at the start leaves an empty name, which is refused as not BinHex.
  decoded = DecodeBinHexBytes(BinHexText(std::string("\0junk", 5), "TEXT", "ttxt", 0, {}, {}));
  EXPECT_EQ(decoded.status, TransferStatus::kNotBinHex);
}

TEST(BinHexDecode, ForkCrcErrorsAndCutTextAreReadErrors) {
  const MacFileImage file{"Forks", MixedBytes(3000, 5), MixedBytes(900, 6)};
  const std::string good = Encode(file);
  const size_t lastColon = good.rfind(':');
  std::string badData = good;
  // Changes a character 200 places into the encoded text, inside the data fork, to another
  // alphabet character, so only the data fork's CRC fails.
  badData[binhex::kIntroduction.size() + 200] = badData[binhex::kIntroduction.size() + 200] == 'a' ? 'b' : 'a';
  std::string badResource = good;
  // Ten characters before the closing colon lie in the resource fork's section.
  badResource[lastColon - 10] = badResource[lastColon - 10] == 'a' ? 'b' : 'a';
  std::string junkInside = good;
  // '~' is outside the alphabet.
  junkInside[binhex::kIntroduction.size() + 300] = '~';
  // The cut texts end either 30 characters short of the closing colon or after the first 1000
  // characters. Because each header is sound, every case is a read error rather than not BinHex.
  for (const std::string& text : {badData, badResource, junkInside, good.substr(0, lastColon - 30),
                                  good.substr(0, 1000)}) {
    DecodedFile decoded = Decode(text);
    ASSERT_EQ(decoded.status, TransferStatus::kSourceReadError);
  }
  EXPECT_EQ(Decode(good).status, TransferStatus::kOk);
}

TEST(BinHexDecode, AHeaderThatPromisesMoreThanTheTextHoldsFailsWithoutDecodingIt) {
  // Empty forks' text with the data length claimed as 4 GB - 1: the decoder stops where the
  // text ends instead of making up the rest.
  MacFileFacts facts;
  facts.name = "Huge";
  // The forks written below are empty, but the header claims 0xFFFFFFFF data bytes.
  facts.dataLength = 0xFFFFFFFF;
  MemorySource none(std::span<const uint8_t>{});
  std::vector<uint8_t> out;
  MemorySink sink(out);
  BinHexEncoder encoder(sink);
  encoder.BeginFile(FillTransferHeader(facts));
  // The two EndSection calls end the data and resource sections with no bytes in either.
  encoder.EndSection();
  encoder.EndSection();
  ASSERT_TRUE(encoder.Finish());
  MemorySource source(out);
  BinHexDecoder decoder(source);
  TransferHeader header;
  ASSERT_EQ(decoder.ParseHeader(header), TransferStatus::kOk);
  DiscardSink data;
  DiscardSink resource;
  EXPECT_EQ(decoder.DecodeForks(header, data, resource), TransferStatus::kSourceReadError);
  // Fewer than two pieces written shows that the decoder stopped near the end of the text.
  EXPECT_LT(data.Written(), 2 * kPieceSize);
}

}  // namespace
}  // namespace tessaport::testing
