// The one number rule of imported cells, for the row check, the sort and the values alike:
// after blanks, the longest prefix in the system's number grammar ('.' as the decimal point,
// never the user's locale). "12abc" is 12, "0x1A" is 0 and "1,5" is 1; "n/a", "nan", "inf"
// and "1e999" are no number.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tessaronlib {

// Whether `cell` starts with a number, with the number in *value; false when it starts with
// none or with one beyond the range of a double.
bool ReadCellNumber(std::string_view cell, double* value);

// As ReadCellNumber: the number, or nullopt.
inline std::optional<double> CellNumber(std::string_view cell) {
  double v;
  return ReadCellNumber(cell, &v) ? std::optional<double>(v) : std::nullopt;
}

// Whether `cell` starts with an integer (after blanks, an optional sign and decimal digits),
// with it in *value; a magnitude beyond 64 bits reads as the largest of its sign.
bool ReadCellInteger(std::string_view cell, std::int64_t* value);

// As ReadCellInteger: the integer, or nullopt.
inline std::optional<std::int64_t> CellInteger(std::string_view cell) {
  std::int64_t v;
  return ReadCellInteger(cell, &v) ? std::optional<std::int64_t>(v) : std::nullopt;
}

}  // namespace tessaronlib
