#include "commands/utc_time.h"

#include <gtest/gtest.h>

#include <regex>  // std::regex

namespace tarnivo::commands {
namespace {

TEST(UtcTimeTest, WritesTheFewestFractionDigitsThatHoldTheInstant) {
  struct Case {
    std::int64_t seconds;
    std::uint32_t nanoseconds;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, "1970-01-01T00:00:00+00:00"},
      {1709210096, 0, "2024-02-29T12:34:56+00:00"},
      {1709210096, 500'000'000, "2024-02-29T12:34:56.500+00:00"},
      {1709210096, 120'000'000, "2024-02-29T12:34:56.120+00:00"},
      {1709210096, 1'000'000, "2024-02-29T12:34:56.001+00:00"},
      {1709210096, 123'456'000, "2024-02-29T12:34:56.123456+00:00"},
      {1709210096, 1'000, "2024-02-29T12:34:56.000001+00:00"},
      {1709210096, 123'456'789, "2024-02-29T12:34:56.123456789+00:00"},
      {1709210096, 1, "2024-02-29T12:34:56.000000001+00:00"},
      {946684799, 999'999'999, "1999-12-31T23:59:59.999999999+00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(rfc3339_utc(c.seconds, c.nanoseconds), c.text);
  }
}

TEST(UtcTimeTest, NowIsWrittenInTheSameForm) {
  const std::regex form(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.(\d{3}|\d{6}|\d{9}))?\+00:00)");
  EXPECT_TRUE(std::regex_match(now_rfc3339_utc(), form));
}

}  // namespace
}  // namespace tarnivo::commands
