// Dates and times as the information dialogs show them: "03/07/96" and "1:05:08 pm".
#pragma once

#include <cstdint>
#include <string>

namespace tessaport {

struct ClockTime {
  int year = 1980;  // four digits
  int month = 1;    // 1 to 12
  int day = 1;
  int hour = 0;  // 0 to 23
  int minute = 0;
  int second = 0;
};

// "%02d/%02d/%02d": month, day and the year's last two digits.
std::string ShortDateText(const ClockTime& time);
// "%d:%02d:%02d %s": the hour on a 12-hour clock (0 shows as 12), minutes, seconds, "am"
// or "pm".
std::string ClockTimeText(const ClockTime& time);

// A Unix time in the local time zone.
ClockTime LocalClockTime(int64_t unixSeconds);
// A Macintosh date (local time already), without any time zone arithmetic.
ClockTime MacDateClockTime(uint32_t macDate);

}  // namespace tessaport
