// Automation dates: days since 1899-12-30 00:00 in the proleptic Gregorian calendar. Before
// that day the integer part counts days back and the fraction is still the time of day
// forward (-1.25 is 1899-12-29 06:00).
#pragma once

#include <optional>
#include <string>

namespace text {

struct DateParts {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0;
  double second = 0.0;
};

// Valid parts: month 1-12, day within the month, hour 0-23, minute 0-59, second in [0, 60),
// year 100 to 9999. Anything else answers nullopt.
std::optional<double> DateFromParts(const DateParts& p);
// The parts of a date, the second rounded to the millisecond (carrying into the minute).
// nullopt for non-finite values or years outside 100 to 9999.
std::optional<DateParts> PartsFromDate(double date);

// Whether DateText writes the time of a date at midnight.
enum class TimeOfDay { kAlways, kUnlessMidnight };

// The date as "YYYY-MM-DD HH:MM:SS". The time of day is rounded to the nearest whole second,
// half a second up, carrying into the minute, the hour and the day: 23:59:59.6 is the next
// day's 00:00:00, 23:59:59.4 stays 23:59:59. With kUnlessMidnight a time that rounds to
// 00:00:00 is left out ("YYYY-MM-DD"). nullopt for non-finite dates or a rounded year outside
// 100 to 9999.
std::optional<std::string> DateText(double date, TimeOfDay time);

}  // namespace text
