#include "charts/chart_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessaronlib::charts {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ChartGeometry, PixelsAreTruncatedAfterClampingToTheSurface) {
  struct Case {
    double v;
    std::optional<int> pixel;
  };
  for (const Case& c :
       {Case{12.7, 12}, Case{-0.5, 0}, Case{-7, -1}, Case{400, 400}, Case{1e300, 400},
        Case{-kInf, -1}, Case{kInf, 400}, Case{std::nan(""), std::nullopt}})
    EXPECT_EQ(ToPixel(c.v, 400), c.pixel) << c.v;
}

TEST(ChartGeometry, TicksAreTheMultiplesOfTheStepInTheRange) {
  struct Case {
    double r0, r1, step;
    std::vector<double> ticks;
  };
  for (const Case& c : {
           Case{-0.4, 4.4, 1, {0, 1, 2, 3, 4}},  // the first candidate, -1, is skipped
           Case{1.1, -0.1, 0.2, {0, 0.2, 0.4, 0.6, 0.8, 1.0}}, Case{0, 10, 0, {}},
           Case{0, 10, std::nan(""), {}},
           // Around 1e17 a step of 5 is lost in rounding: one tick, and the walk ends.
           Case{1e17, 1e17 + 16, 5, {1e17}},
           Case{0, 10, -1, {1}},  // a step that does not make t grow: one tick
       }) {
    const auto ticks = TickValues(c.r0, c.r1, c.step);
    ASSERT_EQ(ticks.size(), c.ticks.size()) << c.r0 << " " << c.r1 << " " << c.step;
    for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9);
  }
  // However long the range, an axis stops after kMaxTicks candidates.
  EXPECT_EQ(TickValues(0, 1e9, 1).size(), std::size_t{kMaxTicks - 1});
}

}  // namespace
}  // namespace tessaronlib::charts
