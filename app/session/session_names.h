// The small name rules of a session: the file-name part of a stored or given name, and the
// numbered names of sources ("00007") and images ("0003").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessaron {

// The text after the last '/' or '\' of `name` (the whole name when it has neither). Names
// that came from other systems use either separator.
std::string_view FileNamePart(std::string_view name);

// The integer at the start of `name`: leading blanks, an optional sign and decimal digits,
// the reading stopping at the first other character. 0 when the name does not begin with
// one; digits beyond the 64-bit range saturate.
std::int64_t LeadingInteger(std::string_view name);

// `number` in decimal with leading zeros to at least `width` characters ("%05d").
std::string ZeroPadded(std::int64_t number, int width);

// The largest number a numbered name may carry (a 32-bit integer).
inline constexpr std::int64_t kMaxNameNumber = 2147483647;

}  // namespace tessaron
