#include "flowdata/geo_points.h"

#include <gtest/gtest.h>

namespace tessaronlib {
namespace {

std::vector<SectionPoint> Line(int n, double dx, double slope) {
  std::vector<SectionPoint> pts;
  for (int i = 0; i < n; ++i) pts.push_back({i * dx, 1 + slope * i * dx});
  return pts;
}

TEST(ResamplePointsTest, TwentyOrFewerStayAsTheyAre) {
  const auto pts = Line(20, 0.3, 2);
  EXPECT_EQ(ResamplePointsForGeoFile(pts), pts);
  EXPECT_TRUE(ResamplePointsForGeoFile({}).empty());
}

TEST(ResamplePointsTest, MoreBecomeTwentyEvenSteps) {
  const auto pts = Line(57, 0.25, -0.5);  // x 0 … 14
  const auto out = ResamplePointsForGeoFile(pts);
  ASSERT_EQ(out.size(), 20u);
  EXPECT_EQ(out.front(), pts.front());
  EXPECT_EQ(out.back(), pts.back());
  double x = 0;
  for (std::size_t k = 1; k < 19; ++k) {
    x += 14.0 / 19;
    EXPECT_EQ(out[k].x, x);
    EXPECT_NEAR(out[k].y, 1 - 0.5 * x, 1e-12);  // on the line
  }
}

TEST(ResamplePointsTest, UnbracketedPositionsGetZero) {
  // x runs backwards for the first half: positions only the second half brackets keep a y.
  std::vector<SectionPoint> pts;
  for (int i = 0; i < 11; ++i) pts.push_back({10.0 - i, 5});
  for (int i = 1; i <= 11; ++i) pts.push_back({i * 2.0, 3});
  const auto out = ResamplePointsForGeoFile(pts);  // from x 10 to x 22
  ASSERT_EQ(out.size(), 20u);
  for (std::size_t k = 1; k < 19; ++k) EXPECT_EQ(out[k].y, 3.0) << k;
  // Reversed entirely: nothing brackets.
  std::vector<SectionPoint> back;
  for (int i = 0; i < 25; ++i) back.push_back({25.0 - i, 4});
  const auto none = ResamplePointsForGeoFile(back);
  for (std::size_t k = 1; k < 19; ++k) EXPECT_EQ(none[k].y, 0.0);
  EXPECT_EQ(none.back(), back.back());
}

}  // namespace
}  // namespace tessaronlib
