#include "textimport/date_time_fields.h"

#include <cmath>
#include <cstdint>

#include "text/ascii.h"
#include "text/automation_date.h"
#include "textimport/cell_number.h"

namespace tessaronlib {
namespace {

constexpr std::array<std::string_view, kDateFieldCount> kNames = {
    "Year", "Month", "Day", "Hour", "Minute", "Second", "YearMonthDay", "HourMinute"};

const std::optional<std::string_view>& CellOf(const DateCells& cells, DateField f) {
  return cells[static_cast<std::size_t>(f)];
}

std::int64_t IntegerOf(const DateCells& cells, DateField f) {
  const auto& cell = CellOf(cells, f);
  std::int64_t v = 0;
  return cell && ReadCellInteger(*cell, &v) ? v : 0;
}

// A part read as a number, truncated toward zero; anything beyond 64 bits is out of range
// all the same.
std::int64_t PartOf(const DateCells& cells, DateField f) {
  const auto& cell = CellOf(cells, f);
  double v = 0.0;
  if (!cell || !ReadCellNumber(*cell, &v)) v = 0.0;
  v = std::trunc(v);
  return std::fabs(v) < 1e18 ? static_cast<std::int64_t>(v) : -1;
}

}  // namespace

std::optional<DateField> DateFieldNamed(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (text::EqualsIgnoreCase(name, kNames[i])) return static_cast<DateField>(i);
  }
  return std::nullopt;
}

double DateTimeComposer::operator()(const DateCells& cells) {
  std::int64_t year, month, day, hour, minute, second;
  if (CellOf(cells, DateField::kYearMonthDay)) {
    const std::int64_t n = IntegerOf(cells, DateField::kYearMonthDay);
    year = n / 10000;
    month = (n - year * 10000) / 100;
    day = n - year * 10000 - month * 100;
  } else {
    year = PartOf(cells, DateField::kYear);
    month = PartOf(cells, DateField::kMonth);
    day = PartOf(cells, DateField::kDay);
  }
  if (CellOf(cells, DateField::kHourMinute)) {
    const std::int64_t n = IntegerOf(cells, DateField::kHourMinute);
    hour = n / 100;
    minute = n - hour * 100;
    second = 0;
  } else {
    hour = PartOf(cells, DateField::kHour);
    minute = PartOf(cells, DateField::kMinute);
    second = PartOf(cells, DateField::kSecond);
  }
  for (const std::int64_t part : {year, month, day, hour, minute, second}) {
    if (part < 0 || part > 65535) return 0.0;
  }
  // Within 16 bits the parts are as MakeVariantDate passes them on. A date is its day at
  // midnight plus the time of day, counted forward also before 1899-12-30: composed apart,
  // by the calendar's own arithmetic, the two give the very double the parts give together.
  if (year != year_ || month != month_ || day != day_) {
    year_ = year, month_ = month, day_ = day;
    date_ = text::DateFromParts(
        {static_cast<int>(year), static_cast<int>(month), static_cast<int>(day), 0, 0, 0.0});
  }
  if (!date_ || hour > 23 || minute > 59 || second > 59) return 0.0;
  const double time = (static_cast<double>(hour) * 3600.0 + static_cast<double>(minute) * 60.0 +
                       static_cast<double>(second)) /
                      86400.0;
  return *date_ < 0 ? *date_ - time : *date_ + time;
}

}  // namespace tessaronlib
