/*
 * Turns calendar parts into an automation date (days as a double, time of day as its fraction) by
 * cutting each part to its low 16 bits and handing them to text::DateFromParts; the plain form
 * turns an empty answer into 0.0.
 */
#include "common/variant_date.h"

#include "text/automation_date.h"

std::optional<double> TryMakeVariantDate(std::int32_t year, std::int32_t month, std::int32_t day,
                                         std::int32_t hour, std::int32_t minute,
                                         std::int32_t second) {
  // The parts travel as 16-bit words, as in a system-time record.
  const auto word = [](std::int32_t v) { return static_cast<int>(static_cast<std::uint16_t>(v)); };
  text::DateParts parts;
  parts.year = word(year);
  parts.month = word(month);
  parts.day = word(day);
  parts.hour = word(hour);
  parts.minute = word(minute);
  parts.second = word(second);
  return text::DateFromParts(parts);
}

double MakeVariantDate(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour,
                       std::int32_t minute, std::int32_t second) {
  // A rejected date gives 0.0, the same value as midnight of 1899-12-30; callers needing to tell
  // them apart use TryMakeVariantDate.
  return TryMakeVariantDate(year, month, day, hour, minute, second).value_or(0.0);
}
