/*
 * Converts automation dates to calendar parts and text, and back again. Civil dates map to day
 * counts relative to 1970-01-01, and kEpoch shifts those counts to the automation epoch. The
 * integer part of a date selects the day, and the absolute fraction gives the time of day.
 * PartsFromDate rounds that time to the millisecond and DateText rounds it to the second, and each
 * carries a full day into the next date before checking that the year is within 100 to 9999.
 */
#include "text/automation_date.h"

#include <cmath>
#include <cstdio>

namespace text {
namespace {

// Days from 1970-01-01 to y-m-d in the proleptic Gregorian calendar (H. Hinnant's algorithm).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // Counting years from March puts February, and thus the leap day, at the end of the
  // computational year.
  y -= m <= 2;
  // Floor division, so negative years fall into the correct 400-year era. For 1970-01-01 the
  // result is 0.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Inverse of DaysFromCivil: the day count is split into era, year of era and March-based day of
// year, then mapped back to the month.
void CivilFromDays(long long z, int* year, int* month, int* day) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  *year = static_cast<int>(y + (m <= 2));
  *month = static_cast<int>(m);
  *day = static_cast<int>(d);
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// 1899-12-30 lies 25569 days before 1970-01-01, so day numbers are offset by -25569.
const long long kEpoch = DaysFromCivil(1899, 12, 30);
constexpr long long kMsPerDay = 86'400'000;
constexpr long long kSecondsPerDay = 86'400;

}  // namespace

// The negated range test on second also rejects NaN.
std::optional<double> DateFromParts(const DateParts& p) {
  if (p.year < 100 || p.year > 9999 || p.month < 1 || p.month > 12 || p.day < 1 ||
      p.day > DaysInMonth(p.year, p.month) || p.hour < 0 || p.hour > 23 || p.minute < 0 ||
      p.minute > 59 || !(p.second >= 0.0 && p.second < 60.0))
    return std::nullopt;
  const double days = static_cast<double>(
      DaysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day)) - kEpoch);
  const double time = (p.hour * 3600.0 + p.minute * 60.0 + p.second) / 86400.0;
  // Before the epoch the integer part counts days back and the fraction runs forward.
  return days < 0 ? days - time : days + time;
}

std::optional<DateParts> PartsFromDate(double date) {
  // The bound keeps the conversion to long long and the day arithmetic far from overflow. Years
  // past 9999 are still rejected after conversion.
  if (!std::isfinite(date) || std::fabs(date) > 1e7) return std::nullopt;
  const double whole = std::trunc(date);
  long long days = static_cast<long long>(whole);
  // The fraction is taken as positive, so -1.25 gives 21,600,000 ms, which is 06:00 on day -1.
  long long ms = std::llround(std::fabs(date - whole) * static_cast<double>(kMsPerDay));
  if (ms >= kMsPerDay) {  // rounds up to midnight of the next day
    ms -= kMsPerDay;
    ++days;
  }
  DateParts p;
  CivilFromDays(days + kEpoch, &p.year, &p.month, &p.day);
  // The check comes after the carry, so a date rounding into a year past 9999 also fails.
  if (p.year < 100 || p.year > 9999) return std::nullopt;
  p.hour = static_cast<int>(ms / 3'600'000);
  p.minute = static_cast<int>(ms / 60'000 % 60);
  p.second = static_cast<double>(ms % 60'000) / 1000.0;
  return p;
}

std::optional<std::string> DateText(double date, TimeOfDay time) {
  if (!std::isfinite(date) || std::fabs(date) > 1e7) return std::nullopt;
  const double whole = std::trunc(date);
  long long days = static_cast<long long>(whole);
  // The fraction is the time of day, forward from midnight also before the epoch.
  long long seconds = std::llround(std::fabs(date - whole) * static_cast<double>(kSecondsPerDay));
  if (seconds >= kSecondsPerDay) {
    seconds -= kSecondsPerDay;
    ++days;
  }
  int year = 0, month = 0, day = 0;
  CivilFromDays(days + kEpoch, &year, &month, &day);
  if (year < 100 || year > 9999) return std::nullopt;
  // "YYYY-MM-DD HH:MM:SS" is 19 characters, well within the buffer.
  char buffer[32];
  int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
  // With kUnlessMidnight the time is omitted only when it rounds to exactly 00:00:00.
  if (seconds != 0 || time == TimeOfDay::kAlways) {
    n += std::snprintf(buffer + n, sizeof buffer - static_cast<std::size_t>(n), " %02d:%02d:%02d",
                       static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                       static_cast<int>(seconds % 60));
  }
  return std::string(buffer, static_cast<std::size_t>(n));
}

}  // namespace text
