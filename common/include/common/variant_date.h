// Automation dates from calendar parts.
#pragma once

#include <cstdint>
#include <optional>

// The automation date (days since 1899-12-30 00:00, time of day as the fraction) of the
// parts, of each of which the low 16 bits count. 0.0 when a part is out of range (month
// 1-12, day within the month, hour 0-23, minute and second 0-59, year 100-9999).
double MakeVariantDate(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour,
                       std::int32_t minute, std::int32_t second);

// As MakeVariantDate, but nullopt when a part is out of range: a date that cannot be, told
// apart from 1899-12-30 00:00.
std::optional<double> TryMakeVariantDate(std::int32_t year, std::int32_t month, std::int32_t day,
                                         std::int32_t hour, std::int32_t minute,
                                         std::int32_t second);
