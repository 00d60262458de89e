// Macintosh dates: unsigned 32-bit seconds since 1904-01-01 00:00 local time, as
// Macintosh systems keep them.
#pragma once

#include <cstdint>

namespace tessaport {

// Seconds from 1904-01-01 to 1970-01-01.
inline constexpr int64_t kMacEpochOffset = 2082844800;

// The Macintosh date of a Unix time (seconds since 1970-01-01 UTC), modulo 2^32.
uint32_t MacDateFromUnix(int64_t unixSeconds);
// The Unix time of a Macintosh date.
int64_t UnixFromMacDate(uint32_t macDate);

// The current date, in host order (store it with PutU32).
uint32_t MacDateNow();

}  // namespace tessaport
