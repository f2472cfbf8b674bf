// The "Time" of an imported row, composed from date and time columns: either one
// "YearMonthDay" column (yyyymmdd) or "Year", "Month" and "Day" columns, and either one
// "HourMinute" column (hhmm) or "Hour", "Minute" and "Second" columns.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessaronlib {

enum class DateField { kYear, kMonth, kDay, kHour, kMinute, kSecond, kYearMonthDay, kHourMinute };
inline constexpr std::size_t kDateFieldCount = 8;

// The field of a column format's "FieldName" (ASCII case ignored); nullopt for any other.
std::optional<DateField> DateFieldNamed(std::string_view name);

// The cell of each field in one row: nullopt for a field that no column feeds; a cell that
// the row lacks is the empty text.
using DateCells = std::array<std::optional<std::string_view>, kDateFieldCount>;

// The automation dates of rows, one at a time. "YearMonthDay" and "HourMinute" read the
// integer their cell starts with; the other fields the number, truncated toward zero; a cell
// without one, and a field no column feeds, is 0. 0.0 when a part lies outside 0 to 65535 or
// the parts make no valid date and time. The date of the last day is kept, so that the rows
// of one day (as loggers write them) compose only their time of day.
class DateTimeComposer {
 public:
  double operator()(const DateCells& cells);

 private:
  std::int64_t year_ = -1, month_ = -1, day_ = -1;
  std::optional<double> date_;  // of year_, month_, day_ at midnight; none when not valid
};

// The automation date of one row, as DateTimeComposer gives it.
inline double ComposeDateTime(const DateCells& cells) { return DateTimeComposer()(cells); }

}  // namespace tessaronlib
