// The two-sample Kolmogorov-Smirnov test over Base double arrays.
#pragma once

#include "base/double_array.h"

namespace statvane {

// The significance of every value of `a` against every value of `b` (masks not consulted).
double KolmogorovSmirnovTest(IDoubleArray* a, IDoubleArray* b);

}  // namespace statvane
