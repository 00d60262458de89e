#include "ui/date_time_text.h"

#include <fmt/format.h>
#include <time.h>

#include "hfs/mac_date.h"

namespace tessaport {

namespace {

ClockTime FromTm(const struct tm& parts) {
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
          parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

}  // namespace

std::string ShortDateText(const ClockTime& time) {
  return fmt::format("{:02d}/{:02d}/{:02d}", time.month, time.day, ((time.year % 100) + 100) % 100);
}

std::string ClockTimeText(const ClockTime& time) {
  const int hour12 = time.hour % 12 == 0 ? 12 : time.hour % 12;
  return fmt::format("{}:{:02d}:{:02d} {}", hour12, time.minute, time.second,
                     time.hour < 12 ? "am" : "pm");
}

ClockTime LocalClockTime(int64_t unixSeconds) {
  const auto t = static_cast<time_t>(unixSeconds);
  struct tm parts {};
  if (localtime_r(&t, &parts) == nullptr) return {};
  return FromTm(parts);
}

ClockTime MacDateClockTime(uint32_t macDate) {
  // A Macintosh date counts local seconds: broken down as if it were UTC, it reads as the
  // local clock did.
  const auto t = static_cast<time_t>(int64_t{macDate} - kMacEpochOffset);
  struct tm parts {};
  if (gmtime_r(&t, &parts) == nullptr) return {};
  return FromTm(parts);
}

}  // namespace tessaport
