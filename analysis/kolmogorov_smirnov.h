// The two-sample Kolmogorov-Smirnov test.
#pragma once

#include <span>

namespace statvane {

// The significance of the largest distance D between the empirical distributions of a and b
// (all their values, sorted ascending): Q((e + 0.12 + 0.11/e) D) with e = sqrt(Na Nb / (Na + Nb)).
// Values that are not numbers are left out; a sample without values answers 1.0.
double KolmogorovSmirnovTest(std::span<const double> a, std::span<const double> b);

}  // namespace statvane
