// Comparing sequences of numbers within a tolerance, for EXPECT_TRUE / ASSERT_TRUE.
#pragma once

#include <gtest/gtest.h>

#include <span>

namespace testenv {

// Success when `actual` and `expected` have the same length and each actual value lies
// within `tolerance` + `relative` x |expected| of its expected value; otherwise a failure
// naming the first value that does not and how many do not.
::testing::AssertionResult AllNear(std::span<const double> actual, std::span<const double> expected,
                                   double tolerance, double relative = 0.0);

}  // namespace testenv
