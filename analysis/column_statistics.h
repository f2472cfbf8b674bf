// Descriptive statistics of a column of doubles with an optional validity mask.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace statvane {

// The descriptive statistics of one column; every field is 0 when no value is valid.
struct ColumnStatistics {
  double min = 0;
  double max = 0;
  double mean = 0;
  double sum = 0;
  double variance = 0;        // population variance: centred sum of squares / count
  double sum_of_squares = 0;  // sum of value^2, not centred
  std::size_t count = 0;      // number of valid values

  // Sum of (value - mean)^2 over the valid values.
  double CentredSumOfSquares() const { return variance * static_cast<double>(count); }
};

// Statistics of the values whose mask byte has bit 0 set; a null mask makes every value valid.
// `mask`, when given, has one byte per value. Min and max start at the first valid value and
// move only on a strictly smaller or larger one. When all valid values are equal the mean is
// that value and the variance exactly 0.
ColumnStatistics DescriptiveStatistics(std::span<const double> values,
                                       const std::uint8_t* mask = nullptr);

// Ascending order for sorting: -1 when a < b, 1 when a > b, else 0.
int CompareDoubles(double a, double b);

}  // namespace statvane
