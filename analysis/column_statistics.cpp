/*
 * Computes the statistics in two passes over the valid values. The first pass gathers count, sum,
 * min, max and mean; the second sums squared deviations from that mean for the variance, together
 * with the raw sum of squares.
 */
#include "column_statistics.h"

namespace statvane {

namespace {
// Only bit 0 decides validity; a null mask makes every index valid.
bool IsValid(const std::uint8_t* mask, std::size_t i) { return !mask || (mask[i] & 1) != 0; }
}  // namespace

ColumnStatistics DescriptiveStatistics(std::span<const double> values, const std::uint8_t* mask) {
  ColumnStatistics s;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!IsValid(mask, i)) continue;
    const double v = values[i];
    if (s.count == 0) {
      s.min = s.max = v;
    } else if (v < s.min) {
      s.min = v;
    } else if (v > s.max) {
      s.max = v;
    }
    s.sum += v;
    ++s.count;
  }
  // With no valid value, the default struct is returned so that every field is 0.
  if (s.count == 0) return ColumnStatistics{};
  s.mean = s.sum / static_cast<double>(s.count);
  // Equal values have no spread; rounding in the mean must not invent one.
  if (s.min == s.max) s.mean = s.min;
  // Centring on the mean first keeps the variance accurate for values far from zero.
  double centred = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!IsValid(mask, i)) continue;
    const double d = values[i] - s.mean;
    centred += d * d;
    s.sum_of_squares += values[i] * values[i];
  }
  s.variance = centred / static_cast<double>(s.count);
  return s;
}

int CompareDoubles(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace statvane
