// The number grammar on arbitrary text: it never crashes, a whole number reads the same from
// the start of the text, and the shortest form of what it reads reads back the same.
#include "text/number.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view s(reinterpret_cast<const char*>(data), size);
  const double leading = text::ReadLeadingNumber(s);
  if (const auto v = text::ParseDouble(s)) {
    if (!std::isfinite(*v) || *v != leading) std::abort();
    if (text::ParseDouble(text::FormatShortest(*v)) != *v) std::abort();
    (void)text::FormatFixed(*v, static_cast<int>(size % 31));
  }
  return 0;
}
