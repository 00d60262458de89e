/*
 * Decodes whole MacBinary and BinHex files into memory, builds BinHex 4.0 text by hand, and runs
 * the MacPaint and PCX conversions, all over memory sources and sinks. Each decoder reads the
 * header first and decodes the forks only when that succeeds, so a failing header leaves both
 * forks empty and its status in the result. The conversions report failures as test failures but
 * still return what was written.
 */
#include "transfer_test_support.h"

#include <gtest/gtest.h>

#include "transfer/binhex.h"
#include "transfer/crc16.h"
#include "transfer/macbinary.h"
#include "transfer/macpaint_pcx.h"

namespace tessaport::testing {

DecodedFile DecodeMacBinaryBytes(const std::vector<uint8_t>& file) {
  DecodedFile decoded;
  MemorySource source(file);
  decoded.status = ReadMacBinaryHeader(source, decoded.header);
  if (decoded.status != TransferStatus::kOk) return decoded;
  MemorySink data(decoded.data);
  MemorySink resource(decoded.resource);
  decoded.status = DecodeMacBinary(decoded.header, source, data, resource);
  return decoded;
}

// The decoder keeps its place in the text between ParseHeader and DecodeForks, so the two calls
// must come in that order.
DecodedFile DecodeBinHexBytes(const std::vector<uint8_t>& text) {
  DecodedFile decoded;
  MemorySource source(text);
  BinHexDecoder decoder(source);
  decoded.status = decoder.ParseHeader(decoded.header);
  if (decoded.status != TransferStatus::kOk) return decoded;
  MemorySink data(decoded.data);
  MemorySink resource(decoded.resource);
  decoded.status = decoder.DecodeForks(decoded.header, data, resource);
  return decoded;
}

std::vector<uint8_t> BinHexText(std::string_view nameBytes, std::string_view type,
                                std::string_view creator, uint16_t finderFlags,
                                const std::vector<uint8_t>& data,
                                const std::vector<uint8_t>& resource) {
  std::vector<uint8_t> stream;  // before the six-bit stage: 0x90 escaped, no runs
  uint16_t crc = 0;
  // Each byte feeds the CRC before escaping, so the CRC covers the unescaped byte; a run marker is
  // followed by 0 so it reads as a literal.
  const auto put = [&](uint8_t byte) {
    crc = UpdateCrc16(crc, byte);
    stream.push_back(byte);
    if (byte == binhex::kRunMarker) stream.push_back(0);
  };
  // Writes the section's CRC high byte first, escaped but not fed to the CRC, and starts the next
  // section at 0.
  const auto endSection = [&] {
    for (const uint8_t byte : {static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)}) {
      stream.push_back(byte);
      if (byte == binhex::kRunMarker) stream.push_back(0);
    }
    crc = 0;
  };
  const auto putU32 = [&](uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) put(static_cast<uint8_t>(value >> shift));
  };
  put(static_cast<uint8_t>(nameBytes.size()));
  for (const char c : nameBytes) put(static_cast<uint8_t>(c));
  put(0);
  for (const char c : type) put(static_cast<uint8_t>(c));
  for (const char c : creator) put(static_cast<uint8_t>(c));
  put(static_cast<uint8_t>(finderFlags >> 8));
  put(static_cast<uint8_t>(finderFlags));
  putU32(static_cast<uint32_t>(data.size()));
  putU32(static_cast<uint32_t>(resource.size()));
  endSection();
  for (const uint8_t byte : data) put(byte);
  endSection();
  for (const uint8_t byte : resource) put(byte);
  endSection();

  const std::string_view alphabet =
      "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";
  std::string text(binhex::kIntroduction);
  while (stream.size() % 3 != 0) stream.push_back(0);
  for (size_t i = 0; i < stream.size(); i += 3) {
    // Three bytes make four characters, high six bits first: 0x12 0x34 0x56 gives indices 4, 35,
    // 17 and 22.
    const uint32_t group = static_cast<uint32_t>(stream[i] << 16 | stream[i + 1] << 8 | stream[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) text += alphabet[(group >> shift) & 63];
  }
  // The text is one line with no breaks, ended by ":" and a newline.
  text += ":\n";
  return Bytes(text);
}

std::vector<uint8_t> ToPcx(const std::vector<uint8_t>& macPaint) {
  std::vector<uint8_t> pcx;
  EXPECT_EQ(RunStage(MacPaintToPcx, macPaint, pcx), TransferStatus::kOk);
  return pcx;
}

std::vector<uint8_t> ToMacPaint(const std::vector<uint8_t>& pcx) {
  MemorySource source(pcx);
  PcxHeader header;
  EXPECT_EQ(ReadPcxHeader(source, header), TransferStatus::kOk);
  std::vector<uint8_t> macPaint;
  MemorySink sink(macPaint);
  EXPECT_EQ(PcxToMacPaint(header, source, sink), TransferStatus::kOk);
  return macPaint;
}

}  // namespace tessaport::testing
