#include "transfer_test_support.h"

#include <gtest/gtest.h>

#include "transfer/binhex.h"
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
