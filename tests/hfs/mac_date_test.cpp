// Macintosh dates (local seconds since 1904) and the byte swaps of big-endian fields.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

#include "disk/big_endian.h"
#include "hfs/mac_date.h"

namespace tessaport::testing {
namespace {

// Runs with the TZ variable set, restoring it afterwards.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* old = getenv("TZ")) saved_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (saved_.empty()) {
      unsetenv("TZ");
    } else {
      setenv("TZ", saved_.c_str(), 1);
    }
    tzset();
  }

 private:
  std::string saved_;
};

TEST(MacDate, CountsLocalSecondsFrom1904) {
  {
    TimeZone utc("UTC0");
    EXPECT_EQ(MacDateFromUnix(0), 2082844800u);
    EXPECT_EQ(UnixFromMacDate(2082844800u), 0);
  }
  // Central European time without the zone database: UTC+1, UTC+2 in summer.
  TimeZone berlin("CET-1CEST,M3.5.0,M10.5.0/3");
  EXPECT_EQ(MacDateFromUnix(0), 2082844800u + 3600);
  const int64_t summer = 1719835200;  // 2024-07-01 12:00 UTC
  EXPECT_EQ(MacDateFromUnix(summer), static_cast<uint32_t>(summer + 2082844800 + 7200));
  EXPECT_EQ(UnixFromMacDate(MacDateFromUnix(summer)), summer);
  const int64_t now = time(nullptr);
  EXPECT_LE(MacDateNow() - MacDateFromUnix(now), 1u);
}

TEST(BigEndian, SwapsAndFields) {
  EXPECT_EQ(SwapWord(0x1234), 0x3412);
  EXPECT_EQ(SwapLong(0x12345678u), 0x78563412u);
  uint8_t bytes[4];
  PutU32(bytes, 0x4244ABCDu);
  EXPECT_EQ(bytes[0], 0x42);
  EXPECT_EQ(GetU16(bytes), 0x4244);
  EXPECT_EQ(GetU32(bytes), 0x4244ABCDu);
}

}  // namespace
}  // namespace tessaport::testing
