/*
 * Checks that a DiskResult<uint16_t> holds either a value or a failure Status. Each table case is
 * checked through Ok(), bool conversion, Failure(), ValueOr(7) and comparison with a Status or a
 * value; a second test checks equality between results.
 */
#include "disk/expected.h"

#include <gtest/gtest.h>

#include "disk/status.h"

namespace tessaport::testing {
namespace {

using Kind = DiskResult<uint16_t>;

TEST(Expected, AValueOrAFailureAndNeverASuccessWithoutAValue) {
  struct Case {
    const char* what;
    Kind result;
    bool ok;
    Status failure;
    uint16_t valueOr;
  };
  const Case cases[] = {
      {"a value", Kind(kKindCdRom), true, kStatusOk, kKindCdRom},
      {"a value that is zero", Kind(uint16_t{0}), true, kStatusOk, 0},
      {"a named failure", Kind(kBiosNotReady), false, kBiosNotReady, 7},
      // A success given as a failure must not read as a success.
      {"success given as a failure", Kind(kStatusOk), false, kStatusNoDevice, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.result.Ok(), c.ok);
    EXPECT_EQ(static_cast<bool>(c.result), c.ok);
    // A result holding a value reports kStatusOk here, and one built from kStatusOk reports
    // kStatusNoDevice.
    EXPECT_EQ(c.result.Failure(), c.failure);
    EXPECT_TRUE(c.result == c.failure);
    EXPECT_EQ(c.result.ValueOr(7), c.valueOr);
    // A result matches a bare value only when it holds one, so failures never compare equal to 7.
    EXPECT_EQ(c.result == c.valueOr, c.ok);
  }
}

TEST(Expected, ComparesByWhatItHolds) {
  EXPECT_EQ(Kind(kKind720K), Kind(kKind720K));
  EXPECT_NE(Kind(kKind720K), Kind(kKind1440K));
  EXPECT_NE(Kind(kKind720K), Kind(kBiosNotReady));
  EXPECT_EQ(Kind(kBiosNotReady), Kind(kBiosNotReady));
  EXPECT_NE(Kind(kBiosNotReady), Kind(kBiosMediaError));
}

}  // namespace
}  // namespace tessaport::testing
