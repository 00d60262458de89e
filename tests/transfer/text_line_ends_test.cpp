// Line ends between the Macintosh and the PC, including pairs split between two pieces.
#include <gtest/gtest.h>

#include "transfer/text_line_ends.h"
#include "transfer_test_support.h"

namespace tessaport::testing {
namespace {

TEST(TextLineEnds, BothDirections) {
  struct Case {
    std::string mac;
    std::string pc;
    std::string backToMac;
  };
  for (const Case& c : {Case{"A\rB", "A\r\nB", "A\rB"},
                        Case{"", "", ""},
                        Case{"\r\r", "\r\n\r\n", "\r\r"},
                        Case{"ends\r", "ends\r\n", "ends\r"},
                        Case{"lf\nalone", "lf\nalone", "lf\ralone"}}) {
    std::vector<uint8_t> pc;
    ASSERT_EQ(RunStage(TextToPc, Bytes(c.mac), pc), TransferStatus::kOk);
    EXPECT_EQ(pc, Bytes(c.pc));
    std::vector<uint8_t> mac;
    ASSERT_EQ(RunStage(TextToMacintosh, pc, mac), TransferStatus::kOk);
    EXPECT_EQ(mac, Bytes(c.backToMac));
  }
  for (const auto& [pc, mac] : std::vector<std::pair<std::string, std::string>>{
           {"A\r\n\nB", "A\r\rB"}, {"\r\r\n", "\r\r"}, {"last\r", "last\r"}, {"\n\r", "\r\r"},
           {"unix\ntext\n", "unix\rtext\r"}}) {
    std::vector<uint8_t> out;
    ASSERT_EQ(RunStage(TextToMacintosh, Bytes(pc), out), TransferStatus::kOk);
    EXPECT_EQ(out, Bytes(mac));
  }
}

TEST(TextLineEnds, APairSplitBetweenPiecesIsStillOneLineEnd) {
  // The carriage return is the last byte of the first piece, its line feed the first of the
  // second; and a text of many pieces keeps its length arithmetic.
  std::vector<uint8_t> pc(kPieceSize - 1, 'x');
  pc.push_back('\r');
  pc.push_back('\n');
  pc.insert(pc.end(), 3 * kPieceSize, '\n');
  std::vector<uint8_t> mac;
  ASSERT_EQ(RunStage(TextToMacintosh, pc, mac), TransferStatus::kOk);
  ASSERT_EQ(mac.size(), pc.size() - 1);
  EXPECT_EQ(mac[kPieceSize - 1], '\r');
  EXPECT_EQ(mac[kPieceSize], '\r');  // the line feeds alone after it

  const std::vector<uint8_t> crs(2 * kPieceSize + 1, '\r');
  std::vector<uint8_t> doubled;
  ASSERT_EQ(RunStage(TextToPc, crs, doubled), TransferStatus::kOk);
  EXPECT_EQ(doubled.size(), 2 * crs.size());
}

TEST(TextLineEnds, LineFeedsForThePcWhenAsked) {
  const std::vector<uint8_t> mac = Bytes("one\rtwo\r\rend");
  std::vector<uint8_t> pc;
  ASSERT_EQ(RunStage(TextToPcLineFeeds, mac, pc), TransferStatus::kOk);
  EXPECT_EQ(pc, Bytes("one\ntwo\n\nend"));
  std::vector<uint8_t> back;
  ASSERT_EQ(RunStage(TextToMacintosh, pc, back), TransferStatus::kOk);
  EXPECT_EQ(back, mac);
}

}  // namespace
}  // namespace tessaport::testing
