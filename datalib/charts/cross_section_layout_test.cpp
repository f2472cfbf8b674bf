/*
 * Tests the cross-section arithmetic on a 400 × 300 control with 50-pixel axis bands. It covers
 * the layout, ranges in metres and in feet, fitting and equal scaling, views that cannot be drawn,
 * grid lines, and the ground for each kind of channel.
 */
#include "charts/cross_section_layout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tessaronlib::charts {
namespace {

constexpr double kFeetPerMetre = 1.0 / 0.3048;

// A 400 × 300 control with 50-pixel axis bands.
const CrossSectionLayout kLayout = LayOutCrossSection(400, 300, 50, 50);

SectionView TrapezoidView() {  // top 4, bottom 2, depth 1 (m)
  // An extent of 0 … 4 by 0 … 1 m, with tenth-span margins, gives a view of x −0.4 … 4.4 and y
  // −0.1 … 1.1.
  return FitView(ComputeAxisRanges(0, 4, 0, 1, 1.0, kTrapezoid), kLayout.plot, false);
}

TEST(CrossSectionLayout, BandsAndPlotInsideFivePixelMargins) {
  EXPECT_EQ(kLayout.plot, (PixelRect{55, 5, 340, 240}));
  EXPECT_EQ(kLayout.x_band, (PixelRect{55, 245, 340, 50}));
  EXPECT_EQ(kLayout.y_band, (PixelRect{5, 5, 50, 240}));
  // Sizes that overflow 32 bits leave a plot without room rather than wrapping round.
  EXPECT_TRUE(LayOutCrossSection(400, 300, 2147483647, 2147483647).plot.empty());
}

TEST(CrossSectionLayout, ViewStepsAndMarginsFromTheExtent) {
  struct Case {
    double x_max, y_max, unit_scale;
    long type;
    double x_low, x_high, y_low, y_high, x_step, y_step;
  };
  for (const Case& c : {
           // Spans of 4 and 1 m give steps of 1 and 0.2. In feet the spans are about 13.1 and 3.3,
           // which give steps of 2 and 1.
           Case{4, 1, 1.0, kTrapezoid, -0.4, 4.4, -0.1, 1.1, 1, 0.2},
           Case{10, 2, 1.0, kIrregular, 0, 10, -0.2, 2.2, 2, 0.5},  // no x margin
           // In feet the extent is scaled before the steps are chosen.
           Case{4, 1, kFeetPerMetre, kTrapezoid, -0.4 * kFeetPerMetre, 4.4 * kFeetPerMetre,
                -0.1 * kFeetPerMetre, 1.1 * kFeetPerMetre, 2, 1},
       }) {
    const AxisRanges r = ComputeAxisRanges(0, c.x_max, 0, c.y_max, c.unit_scale, c.type);
    EXPECT_NEAR(r.x_low, c.x_low, 1e-12);
    EXPECT_NEAR(r.x_high, c.x_high, 1e-12);
    EXPECT_NEAR(r.y_low, c.y_low, 1e-12);
    EXPECT_NEAR(r.y_high, c.y_high, 1e-12);
    EXPECT_EQ(r.x_step, c.x_step);
    EXPECT_EQ(r.y_step, c.y_step);
  }
}

TEST(CrossSectionLayout, ViewFitsThePlotAndRoundChannelsStayRound) {
  const SectionView t = TrapezoidView();
  ASSERT_TRUE(t.drawable);
  // x_scale = 340/4.8 carries −0.4 to the plot's left (55) and 4.4 to its right (395).
  EXPECT_NEAR(t.X(-0.4), 55, 1e-9);
  EXPECT_NEAR(t.X(4.4), 395, 1e-9);
  // y_scale = −240/1.2 = −200 and y_offset = 5 + 200·1.1 = 225, so 1.1 lands on the plot top (5)
  // and −0.1 lands on 245.
  EXPECT_NEAR(t.Y(1.1), 5, 1e-9);
  EXPECT_NEAR(t.Y(-0.1), 245, 1e-9);

  // A pipe of 1 m in the wide plot: the x view grows until both scales are 200 px/m.
  const AxisRanges r = ComputeAxisRanges(0, 1, 0, 1, 1.0, kRound);
  const SectionView round = FitView(r, kLayout.plot, true);
  ASSERT_TRUE(round.drawable);
  // x would be 340/1.2 ≈ 283.3 px/m against 240/1.2 = 200 for y. The smaller, 200, is used for
  // both.
  EXPECT_NEAR(round.x_scale, 200, 1e-9);
  EXPECT_NEAR(round.y_scale, -200, 1e-9);
  EXPECT_NEAR(round.x_high, -0.1 + 340.0 / 200, 1e-12);
  EXPECT_NEAR(round.y_high, 1.1, 1e-12);
  EXPECT_NEAR(round.X(round.x_high), 395, 1e-9);
}

TEST(CrossSectionLayout, ViewsWithoutSizeAreNotDrawn) {
  struct Case {
    const char* what;
    double x_min, x_max, y_min, y_max;
    long type;
    int width;
  };
  for (const Case& c : {
           // A diameter of 0, a depth of 0 and a single irregular point give spans of 0. Width 60
           // leaves a plot 60 − 50 − 10 = 0 wide. NaN spreads into the span. 1e308 − (−1e308)
           // overflows to infinity. Each of these fails a check in FitView.
           Case{"round of diameter 0", 0, 0, 0, 0, kRound, 400},
           Case{"trapezoid of depth 0", 0, 4, 0, 0, kTrapezoid, 400},
           Case{"one irregular point", 2, 2, 1, 3, kIrregular, 400},
           Case{"a control smaller than its margins", 0, 4, 0, 1, kTrapezoid, 60},
           Case{"an extent that is no number", 0, std::nan(""), 0, 1, kTrapezoid, 400},
           Case{"an extent beyond doubles", -1e308, 1e308, 0, 1, kTrapezoid, 400},
       }) {
    const CrossSectionLayout l = LayOutCrossSection(c.width, 300, 50, 50);
    const AxisRanges r = ComputeAxisRanges(c.x_min, c.x_max, c.y_min, c.y_max, 1.0, c.type);
    EXPECT_FALSE(FitView(r, l.plot, c.type == kRound).drawable) << c.what;
  }
}

TEST(CrossSectionLayout, GridLinesAtTheTicks) {
  const SectionView v = TrapezoidView();
  // These are the trapezoid view's own steps, 1 and 0.2.
  const GridLines g = ComputeGrid(v, 1, 0.2, kLayout.plot, 400, 300);
  ASSERT_EQ(g.columns.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(g.columns[i], v.X(i), 1.0) << i;
  // The walk starts at trunc(−0.1/0.2 − 1)·0.2 = −0.2, which lies below y_low = −0.1.
  ASSERT_EQ(g.rows.size(), 6u);  // 0.0 … 1.0; -0.2 lies below the view
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(g.rows[i], v.Y(0.2 * i), 1.0) << i;
  EXPECT_TRUE(ComputeGrid(v, 0, 0.2, kLayout.plot, 400, 300).columns.empty());
}

TEST(CrossSectionLayout, GroundOutlines) {
  const SectionView v = TrapezoidView();
  const GroundShape trapezoid = TrapezoidGround(v, kLayout.plot, 4, 2, 1, 400, 300);
  ASSERT_EQ(trapezoid.polylines.size(), 1u);
  // With x_scale ≈ 70.83 and y mapping 1 to 25 and 0 to 225: X(0) ≈ 83.3, X(1) ≈ 154.2, X(3) ≈
  // 295.8 and X(4) ≈ 366.7, each truncated.
  const std::vector<PixelPoint> expected{{55, 25},  {83, 25},  {154, 225}, {295, 225},
                                         {366, 25}, {395, 25}, {395, 245}, {55, 245}};
  ASSERT_EQ(trapezoid.polylines[0].size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(trapezoid.polylines[0][i].x, expected[i].x, 1) << i;
    EXPECT_NEAR(trapezoid.polylines[0][i].y, expected[i].y, 1) << i;
  }

  // An irregular section runs up from the view's base to each end point.
  const SectionView iv =
      FitView(ComputeAxisRanges(0, 10, 0, 2, 1.0, kIrregular), kLayout.plot, false);
  const SectionPointD points[] = {{0, 2}, {5, 0}, {10, 2}};
  const GroundShape irregular = IrregularGround(iv, points, 400, 300);
  ASSERT_EQ(irregular.polylines.size(), 1u);
  const auto& line = irregular.polylines[0];
  // Three points plus the base start, the repeated first point and the base end make 6 vertices.
  ASSERT_EQ(line.size(), 6u);
  EXPECT_EQ(line.front(), (PixelPoint{55, 245}));
  // With no x margin, x 0 lands at 55. y runs −0.2 … 2.2 at −100 px/m with an offset of 225, so
  // Y(2) = 25 and the base Y(−0.2) = 245.
  EXPECT_EQ(line[1], (PixelPoint{55, 25}));
  EXPECT_EQ(line.back(), (PixelPoint{395, 245}));
  EXPECT_TRUE(IrregularGround(iv, std::span(points, 1), 400, 300).empty());
  // A coordinate beyond the surface is clamped to just outside it; one that is no number
  // leaves no ground.
  const SectionPointD far[] = {{0, 2}, {1e30, -1e30}};
  // Vertex 3 is the second point, since it follows the base, the first point and the first point
  // again. X(1e30) clamps to 400 and Y(−1e30) to 300.
  EXPECT_EQ(IrregularGround(iv, far, 400, 300).polylines[0][3], (PixelPoint{400, 300}));
  const SectionPointD nan[] = {{0, 2}, {std::nan(""), 1}};
  EXPECT_TRUE(IrregularGround(iv, nan, 400, 300).empty());

  // The pipe's ellipse is cut from a rectangle (D + 2 margins) · scale wide.
  const AxisRanges r = ComputeAxisRanges(0, 1, 0, 1, 1.0, kRound);
  const SectionView rv = FitView(r, kLayout.plot, true);
  const GroundShape round = RoundGround(rv, kLayout.plot, 1, r.x_margin, 400, 300);
  EXPECT_TRUE(round.polylines.empty());
  EXPECT_EQ(round.rectangle.left, 55);
  // (1 + 2·0.1)·200 = 240. The view has been widened to 1.6 m, so its right edge is at 395, past
  // the rectangle's end at 295.
  EXPECT_NEAR(round.rectangle.width, 240, 1);  // short of the widened view's right edge
  EXPECT_EQ(round.rectangle.height, 240);
  const auto box_is = [](graphics::RectD b, graphics::RectD want) {
    EXPECT_NEAR(b.left, want.left, 1e-9);
    EXPECT_NEAR(b.top, want.top, 1e-9);
    EXPECT_NEAR(b.width, want.width, 1e-9);
    EXPECT_NEAR(b.height, want.height, 1e-9);
  };
  // X(0) = 55 + 0.1·200 = 75, Y(1) = 225 − 200 = 25, and the size is 1·200 = 200.
  box_is(round.ellipse, {75, 25, 200, 200});
  const GroundShape ellipse = EllipseGround(rv, kLayout.plot, 1, 0.5, r.x_margin, 400, 300);
  // Y(0.5) = 125, and the height is |0.5·(−200)| = 100.
  box_is(ellipse.ellipse, {75, 125, 200, 100});
}

}  // namespace
}  // namespace tessaronlib::charts
