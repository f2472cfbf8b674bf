/*
 * Checks the layout arithmetic of pie_layout.h against numbers worked by hand: the legend box and
 * rows for three measured sizes, the pie's square for three widths of surface and legend, and the
 * slices' angles and labels for ordinary, borderline, negative, non-finite and overflowing values.
 */
#include "charts/pie_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessaronlib::charts {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(PieLayout, LegendBoxAndRows) {
  // Widths truncate to 50, 30 and 44, so d is 50; heights truncate to 12 each, so e is 36.
  const graphics::TextSize measured[] = {{50.7, 12.9}, {30.2, 12.9}, {44.9, 12.2}};
  const Legend l = LayOutLegend(400, measured);
  EXPECT_EQ(l.d, 50);
  EXPECT_EQ(l.e, 36);
  EXPECT_EQ(l.row_height, 12);  // the last one measured
  // x = 400 − 50 − 23 = 327, width 50 + 19 = 69, height 36 + 15 = 51.
  EXPECT_EQ(l.box, (PixelRect{327, 4, 69, 51}));
  EXPECT_EQ(l.title_at.x, 343);
  EXPECT_EQ(l.title_at.y, 4);
  ASSERT_EQ(l.rows.size(), 2u);
  // The first row sits at 4 + 12 + 3 = 19 and each further row 15 lower; the second swatch is at
  // (327 + 3, 34 + 1).
  EXPECT_EQ(l.rows[0].name_at.y, 19);
  EXPECT_EQ(l.rows[1].name_at.y, 34);
  EXPECT_EQ(l.rows[1].swatch, (PixelRect{330, 35, 10, 10}));
}

TEST(PieLayout, PieBesideTheLegend) {
  struct Case {
    int width, height;
    std::int64_t d;
    PieSquare pie;
  };
  for (const Case& c : {
           // 400 − 50 − 39 = 311; diameter min(311, 280) = 280; left 155 − 140 + 10 = 25; top 140
           // + 10 − 140 = 10.
           Case{400, 300, 50, {311, 280, 25, 10}},
           Case{400, 300, 250, {111, 111, 10, 94}},  // a wide legend narrows the pie
           Case{100, 300, 80, {-19, -19, 10, 159}},  // no room
       }) {
    const PieSquare p = LayOutPie(c.width, c.height, c.d);
    EXPECT_EQ(p.free_width, c.pie.free_width) << c.d;
    EXPECT_EQ(p.diameter, c.pie.diameter) << c.d;
    EXPECT_EQ(p.left, c.pie.left) << c.d;
    EXPECT_EQ(p.top, c.pie.top) << c.d;
  }
  EXPECT_TRUE(LayOutPie(100, 300, 80).empty());
}

TEST(PieLayout, SlicesFromTheTopWithLabelsAboveFifteenDegrees) {
  const PieSquare pie = LayOutPie(400, 300, 50);  // centre (165, 150), diameter 280
  struct Case {
    std::vector<double> values;
    std::vector<float> sweeps;
    std::vector<std::string> labels;  // "" for none
  };
  for (const Case& c : {
           Case{{30, 60, 10}, {108, 216, 36}, {"30.0%", "60.0%", "10.0%"}},
           Case{{1, 23}, {15, 345}, {"", "95.8%"}},
           Case{{15.1, 344.9}, {15.1f, 344.9f}, {"4.2%", "95.8%"}},
           Case{{100, -50}, {720, -360}, {"200.0%", ""}},  // negative values count
           Case{{std::nan(""), 30, kInf, 10}, {270, 90}, {"75.0%", "25.0%"}},
           Case{{-5, 5}, {}, {}},         // a total of 0
           Case{{1e308, 1e308}, {}, {}},  // a total beyond doubles
       }) {
    const auto slices = PieSlices(c.values, pie);
    ASSERT_EQ(slices.size(), c.sweeps.size()) << c.values.size();
    float start = -90;
    for (std::size_t i = 0; i < slices.size(); ++i) {
      EXPECT_FLOAT_EQ(slices[i].start, start) << i;
      EXPECT_FLOAT_EQ(slices[i].sweep, c.sweeps[i]) << i;
      EXPECT_EQ(slices[i].labelled, !c.labels[i].empty()) << i;
      EXPECT_EQ(slices[i].label, c.labels[i]) << i;
      start += slices[i].sweep;
    }
  }
  // The first label of 30/60/10 sits at 0.3 of the diameter along -36 degrees.
  const double values[] = {30, 60, 10};
  const Slice first = PieSlices(values, pie)[0];
  const double theta = -36 * M_PI / 180;
  // The label radius is 0.3 × 280 = 84.
  EXPECT_NEAR(first.label_centre.x, 165 + 84 * std::cos(theta), 1e-3);
  EXPECT_NEAR(first.label_centre.y, 150 + 84 * std::sin(theta), 1e-3);
  // Items without a number are left out but keep their place.
  const double some[] = {std::nan(""), 1};
  // The NaN item is skipped, so the first slice belongs to item 1.
  EXPECT_EQ(PieSlices(some, pie)[0].item, 1u);
}

}  // namespace
}  // namespace tessaronlib::charts
