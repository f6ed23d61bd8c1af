#pragma once
// UTC time stamps in RFC 3339, as the attachment records carry them.

#include <cstdint>  // std::int64_t, std::uint32_t
#include <string>   // std::string

namespace tarnivo::commands {

/// The instant as "YYYY-MM-DDTHH:MM:SS[.fraction]+00:00": the fraction has 3, 6 or 9 digits, the fewest
/// that hold the sub-second part exactly, and is left out when that part is zero.
/// `nanoseconds` is the part of the second, 0 to 999,999,999.
std::string rfc3339_utc(std::int64_t seconds_since_epoch, std::uint32_t nanoseconds);

/// The current time of the system's real-time clock, in the form above.
std::string now_rfc3339_utc();

}  // namespace tarnivo::commands
