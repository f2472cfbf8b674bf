/*
 * Runs the span-based Kolmogorov-Smirnov test on two Base double arrays through
 * base_calls::ArrayData.
 */
#include "kolmogorov_smirnov_arrays.h"

#include "common/base_calls.h"
#include "kolmogorov_smirnov.h"

namespace statvane {

double KolmogorovSmirnovTest(IDoubleArray* a, IDoubleArray* b) {
  return KolmogorovSmirnovTest(base_calls::ArrayData(a), base_calls::ArrayData(b));
}

}  // namespace statvane
