/*
 * Splits a tick count into whole days and the hour of the last day, then lets the chrono calendar
 * turn the day number into a date.
 */
#include "Managers/AnalyticsManager/InstallTime.h"

#include <chrono>

#include <fmt/format.h>

namespace Velunor {

std::string FormatInstallTime(int64_t utcTicks) {
  constexpr int64_t kTicksPerHour = 36'000'000'000;
  constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;
  constexpr int64_t kDaysFromYearOneToUnixEpoch = 719'162;
  // Negative readings count as 0, which gives "0001010100".
  const int64_t ticks = utcTicks < 0 ? 0 : utcTicks;
  const std::chrono::sys_days day{
      std::chrono::days{ticks / kTicksPerDay - kDaysFromYearOneToUnixEpoch}};
  const std::chrono::year_month_day date{day};
  // The remainder is always 0 to 23, with minutes cut off: 05:59 gives 05.
  const int64_t hour = ticks % kTicksPerDay / kTicksPerHour;
  return fmt::format("{:04}{:02}{:02}{:02}", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), hour);
}

}  // namespace Velunor
