// RFC 3339 text of the UTC clock.
#include "utc_time.h"

#include <chrono>  // std::chrono::sys_days, year_month_day
#include <cstdio>  // std::snprintf
#include <ctime>   // clock_gettime

namespace tarnivo::commands {

// Splits a count of seconds into a calendar date and a time of day, prints both, and appends the
// shortest exact fraction and a fixed UTC offset; the clock reading below feeds its two fields
// through the same path.
std::string rfc3339_utc(std::int64_t seconds_since_epoch, std::uint32_t nanoseconds) {
  using namespace std::chrono;
  const sys_seconds instant{seconds{seconds_since_epoch}};
  // Rounds down, not towards zero, so times before 1970 work: -1 falls on 1969-12-31 and leaves
  // 23:59:59 as the time.
  const sys_days day = floor<days>(instant);
  const year_month_day date{day};
  const hh_mm_ss time{instant - day};

  char text[64];
  int length = std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02lld", static_cast<int>(date.year()),
                             static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                             static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                             static_cast<long long>(time.seconds().count()));
  if (nanoseconds != 0) {
    // Coarsest unit first, zero-padded: 120,000,000 gives ".120", 1,500,000 gives ".001500" and 5
    // gives ".000000005".
    if (nanoseconds % 1'000'000 == 0) {
      length += std::snprintf(text + length, sizeof text - length, ".%03u", nanoseconds / 1'000'000);
    } else if (nanoseconds % 1'000 == 0) {
      length += std::snprintf(text + length, sizeof text - length, ".%06u", nanoseconds / 1'000);
    } else {
      length += std::snprintf(text + length, sizeof text - length, ".%09u", nanoseconds);
    }
  }
  return std::string(text, static_cast<std::size_t>(length)) + "+00:00";
}

std::string now_rfc3339_utc() {
  timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  return rfc3339_utc(now.tv_sec, static_cast<std::uint32_t>(now.tv_nsec));
}

}  // namespace tarnivo::commands
