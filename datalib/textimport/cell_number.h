// The one number rule of imported cells, for the row check, the sort and the values alike:
// after blanks, the longest prefix in the system's number grammar ('.' as the decimal point,
// never the user's locale). "12abc" is 12, "0x1A" is 0 and "1,5" is 1; "n/a", "nan", "inf"
// and "1e999" are no number.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tessaronlib {

// The number `cell` starts with; nullopt when it starts with none or with one beyond the
// range of a double.
std::optional<double> CellNumber(std::string_view cell);

// The integer `cell` starts with (after blanks, an optional sign and decimal digits); a
// magnitude beyond 64 bits reads as the largest of its sign. nullopt when there is none.
std::optional<std::int64_t> CellInteger(std::string_view cell);

}  // namespace tessaronlib
