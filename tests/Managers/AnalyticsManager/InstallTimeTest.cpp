/*
 * Checks that tick counts become ten-digit UTC hours, with minutes dropped rather than rounded.
 */
#include "Managers/AnalyticsManager/InstallTime.h"

#include <chrono>

#include <gtest/gtest.h>

namespace {

// 100 ns ticks since 0001-01-01 of a UTC date and time.
int64_t Ticks(int y, unsigned m, unsigned d, int hour, int minute) {
  // Whole days since 1970, negative for earlier dates.
  const auto days = std::chrono::sys_days(std::chrono::year(y) / m / d).time_since_epoch().count();
  constexpr int64_t kUnixEpoch = 621'355'968'000'000'000;
  // A minute is 600,000,000 ticks; 1 January 1970, 00:00 adds nothing to the epoch.
  return kUnixEpoch + ((days * 24 + hour) * 60 + minute) * 600'000'000LL;
}

TEST(InstallTime, FormatsTheUtcHourAsYearMonthDayHour) {
  const struct {
    int64_t ticks;
    const char* text;
  } cases[] = {
      {Ticks(2020, 3, 5, 14, 7), "2020030514"},    {Ticks(2020, 3, 5, 0, 0), "2020030500"},
      {Ticks(2020, 3, 5, 23, 59), "2020030523"},   {Ticks(2024, 2, 29, 9, 30), "2024022909"},
      {Ticks(1999, 12, 31, 23, 59), "1999123123"}, {0, "0001010100"},
      {621'355'968'000'000'000, "1970010100"},
  };
  // The cases include a leap day, both ends of a day and tick zero.
  for (const auto& c : cases) EXPECT_EQ(Velunor::FormatInstallTime(c.ticks), c.text);
}

}  // namespace
