#include "hfs/mac_date.h"

#include <time.h>

namespace tessaport {

namespace {

// The local time zone's offset from UTC at a Unix time, in seconds.
int64_t LocalOffset(int64_t unixSeconds) {
  const auto t = static_cast<time_t>(unixSeconds);
  struct tm local {};
  if (localtime_r(&t, &local) == nullptr) return 0;
  return local.tm_gmtoff;
}

}  // namespace

uint32_t MacDateFromUnix(int64_t unixSeconds) {
  return static_cast<uint32_t>(
      static_cast<uint64_t>(unixSeconds + LocalOffset(unixSeconds) + kMacEpochOffset));
}

int64_t UnixFromMacDate(uint32_t macDate) {
  const int64_t localSeconds = int64_t{macDate} - kMacEpochOffset;
  return localSeconds - LocalOffset(localSeconds);
}

uint32_t MacDateNow() { return MacDateFromUnix(static_cast<int64_t>(time(nullptr))); }

}  // namespace tessaport
