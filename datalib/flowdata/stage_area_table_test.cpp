#include "flowdata/stage_area_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace tessaronlib {
namespace {

TEST(StageRowCountTest, EveryRangeEndsOnItsTop) {
  struct Case {
    double lo, hi;
    std::size_t rows;
  };
  const Case cases[] = {{0, 1, 1001},   {0, 0.3, 301},  {0, 2, 2001},    {0, 10, 10001},
                        {0, 0.7, 701},  {0, 0.57, 571}, {1.1, 1.8, 701}, {0, 0.001, 2},
                        {0, 0.0004, 1}, {0, 0, 0},      {1, 0.5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hi);
    EXPECT_EQ(StageRowCount(c.lo, c.hi), c.rows);
  }
  EXPECT_EQ(StageRowCount(0, std::nan("")), 0u);
  EXPECT_EQ(StageRowCount(0, INFINITY), std::nullopt);
  EXPECT_EQ(StageRowCount(0, 1e7), std::nullopt);
  // At most a kilometre of stage.
  EXPECT_EQ(StageRowCount(100, 1100), 1000001u);
  EXPECT_EQ(StageRowCount(100, 1100.001), std::nullopt);
}

TEST(StageStepsTest, EachRowIsItsOwnMultipleOfAMillimetre) {
  struct Case {
    double lo, hi;
  };
  // Repeated addition would end 0 to 4 m at 3.9999999999996705.
  for (const Case& c : {Case{0, 4}, Case{0, 0.7}, Case{1.1, 1.8}, Case{100.25, 104},
                        Case{12.345, 17.891}, Case{-1.5, 2.5}, Case{0, 10}}) {
    SCOPED_TRACE(c.hi);
    const std::size_t rows = *StageRowCount(c.lo, c.hi);
    const auto stages = StageSteps(c.lo, c.hi, rows);
    ASSERT_EQ(stages.size(), rows);
    EXPECT_EQ(stages.front(), c.lo);
    EXPECT_EQ(stages.back(), c.hi);
    double added = c.lo;
    for (std::size_t k = 0; k + 1 < rows; ++k, added += kStageStep) {
      ASSERT_EQ(stages[k], c.lo + static_cast<double>(k) * kStageStep);
      ASSERT_NEAR(stages[k], added, 1e-9);  // the same stages, to rounding
    }
  }
  // A range that is no whole number of millimetres keeps its nominal top.
  EXPECT_EQ(StageSteps(0, 0.0016, 3).back(), 2 * kStageStep);
}

// Sections with pockets, vertical walls, level and nearly level pairs, repeated points and
// points far above the origin: the sweep gives the areas of the point-by-point formula.
TEST(IrregularAreasTest, SweepEqualsThePointByPointAreas) {
  std::mt19937 random(7);
  auto uniform = [&](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(random);
  };
  for (int trial = 0; trial < 20; ++trial) {
    const double datum = trial % 2 ? 250.0 : 0.0;
    std::vector<SectionPoint> pts;
    double x = uniform(-10, 10);
    for (int i = 0; i < 200; ++i) {
      const int kind = static_cast<int>(random() % 6);
      if (kind != 0) x += kind == 1 ? 0.0 : uniform(0.0, 0.5);  // kind 1: a vertical wall
      double y = datum + uniform(0.0, 6.0);
      if (!pts.empty() && kind == 2) y = pts.back().y;             // level
      if (!pts.empty() && kind == 3) y = pts.back().y + 0.000011;  // barely a wedge
      if (!pts.empty() && kind == 4) y = pts.back().y + 0.000009;  // barely level
      pts.push_back({x, y});
    }
    Extent ey;
    PointExtents(pts, nullptr, &ey);
    const auto stages = StageSteps(ey.min - 0.5, ey.max + 0.5, 2000);
    const auto areas = IrregularAreas(pts, stages);
    ASSERT_EQ(areas.size(), stages.size());
    for (std::size_t k = 0; k < stages.size(); ++k) {
      ASSERT_NEAR(areas[k], IrregularAreaAtStage(pts, stages[k]), 1e-9)
          << "trial " << trial << " stage " << stages[k];
    }
  }
  // Unsorted stages and points that are not numbers go stage by stage.
  const std::vector<SectionPoint> v = {{0, 2}, {1, 0}, {2, 2}};
  const std::vector<double> unsorted = {1.0, 0.5, 3.0};
  EXPECT_EQ(IrregularAreas(v, unsorted), (std::vector<double>{0.5, 0.125, 4.0}));
  const std::vector<SectionPoint> nan_point = {{0, 2}, {1, std::nan("")}, {2, 2}};
  const std::vector<double> one = {1.0};
  EXPECT_EQ(IrregularAreas(nan_point, one)[0], IrregularAreaAtStage(nan_point, 1.0));
}

// Checks a table's shape: its row count and its first and last stage.
void ExpectRange(const StageAreaRows& rows, std::size_t count, double first, double last) {
  ASSERT_EQ(rows.size(), count);
  ASSERT_EQ(rows.area.size(), count);
  EXPECT_EQ(rows.stage.front(), first);
  EXPECT_NEAR(rows.stage.back(), last, 1e-9);
}

TEST(GeometryRowsTest, RegularShapesAgainstClosedForms) {
  ChannelDimensions dims;
  dims.trapezoid_top = 5;
  dims.trapezoid_bottom = 2;
  dims.trapezoid_depth = 0.7;
  dims.round_diameter = 1.2;
  dims.ellipse_width = 3;
  dims.ellipse_height = 1.5;

  const auto trap = GeometryRows(kGeometryTrapezoid, dims, {});
  ASSERT_TRUE(trap);
  ExpectRange(*trap, 701, 0.0, 0.7);
  for (std::size_t k = 0; k < trap->size(); k += 50) {
    const double h = trap->stage[k];
    EXPECT_NEAR(trap->area[k], 2 * h + 3 * h * h / (2 * 0.7), 1e-12);
  }
  EXPECT_NEAR(trap->area.back(), (5 + 2) * 0.7 / 2, 1e-9);

  const auto round = GeometryRows(kGeometryRound, dims, {});
  ASSERT_TRUE(round);
  ExpectRange(*round, 1201, 0.0, 1.2);
  const double r = 0.6;
  for (std::size_t k = 0; k < round->size(); k += 60) {
    const double h = round->stage[k];
    const double exact = r * r * std::acos((r - h) / r) - (r - h) * std::sqrt(2 * r * h - h * h);
    EXPECT_NEAR(round->area[k], exact, 1e-9);
  }
  EXPECT_NEAR(round->area.back(), std::numbers::pi * r * r, 1e-9);

  const auto ellipse = GeometryRows(kGeometryEllipse, dims, {});
  ASSERT_TRUE(ellipse);
  ExpectRange(*ellipse, 1501, 0.0, 1.5);
  const double a = 1.5, b = 0.75, bias = (1.570798825 - std::numbers::pi / 2) * a * b;
  for (std::size_t k = 0; k < ellipse->size(); k += 75) {
    const double h = ellipse->stage[k];
    const double exact =
        a * b * std::acos((b - h) / b) - a * (b - h) * std::sqrt(2 * b * h - h * h) / b;
    EXPECT_NEAR(ellipse->area[k], exact + bias, 1e-9);
  }
}

TEST(GeometryRowsTest, IrregularSection) {
  // A main channel, a pocket behind a ridge and a vertical wall; stages from the lowest to
  // the highest point, far from the origin as surveyed sections are.
  const std::vector<SectionPoint> pts = {{5000, 104}, {5001, 101}, {5002, 100}, {5003, 102.5},
                                         {5004, 101}, {5005, 103}, {5005, 104}};
  const auto rows = GeometryRows(kGeometryIrregular, {}, pts);
  ASSERT_TRUE(rows);
  ExpectRange(*rows, 4001, 100.0, 104.0);
  for (std::size_t k = 0; k < rows->size(); k += 250) {
    EXPECT_NEAR(rows->area[k], IrregularAreaAtStage(pts, rows->stage[k]), 1e-9);
  }
  EXPECT_EQ(rows->area.front(), 0.0);
  // At the top every segment lies below the stage line: trapezoids of water depth.
  EXPECT_NEAR(rows->area.back(),
              0.5 * (0 + 3) + 0.5 * (3 + 4) + 0.5 * (4 + 1.5) + 0.5 * (1.5 + 3) + 0.5 * (3 + 1),
              1e-6);
}

TEST(GeometryRowsTest, NoRows) {
  ChannelDimensions dims;
  for (std::int32_t type : {-1, 1, 2, 3, 4, 99}) {
    const auto rows = GeometryRows(type, dims, {});
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->size(), 0u) << type;
  }
  const std::vector<SectionPoint> one = {{0, 1}};
  EXPECT_EQ(GeometryRows(kGeometryIrregular, dims, one)->size(), 0u);
  const std::vector<SectionPoint> flat = {{0, 1}, {1, 1}, {2, 1}};
  EXPECT_EQ(GeometryRows(kGeometryIrregular, dims, flat)->size(), 0u);
  // Two points: rows, all of area 0.
  const std::vector<SectionPoint> two = {{0, 0}, {1, 1}};
  const auto rows = GeometryRows(kGeometryIrregular, dims, two);
  EXPECT_EQ(rows->size(), 1001u);
  EXPECT_EQ(rows->area.back(), 0.0);
  dims.trapezoid_depth = 1e9;
  EXPECT_FALSE(GeometryRows(kGeometryTrapezoid, dims, {}));
}

TEST(StageRowCountTest, RowsBeyondTheTablesCapacityAreRefused) {
  EXPECT_EQ(StageRowCount(0, 1, 1001), 1001u);
  EXPECT_EQ(StageRowCount(0, 1, 1000), std::nullopt);
  ChannelDimensions dims;
  dims.round_diameter = 1;
  EXPECT_EQ(GeometryRows(kGeometryRound, dims, {}, 1001)->size(), 1001u);
  EXPECT_FALSE(GeometryRows(kGeometryRound, dims, {}, 1000));
  StageAreaEquation eq;
  eq.stage_max = 1;
  EXPECT_FALSE(EquationRows(std::vector{eq}, 1000));
}

StageAreaEquation Eq(double lo, double hi, std::uint8_t type, double p1, double p2, double p3) {
  StageAreaEquation eq;
  eq.stage_min = lo;
  eq.stage_max = hi;
  eq.type = type;
  if (type == kQuadratic) {
    eq.a = p1, eq.b = p2, eq.c = p3;
  } else {
    eq.coeff = p1, eq.offset = p2, eq.power = p3;
  }
  return eq;
}

TEST(EquationRowsTest, PiecewiseAcrossTypes) {
  const std::vector<StageAreaEquation> eqs = {
      Eq(0, 1, kQuadratic, 1, 2, 0),       // A = S² + 2S
      Eq(1, 2.5, kPower, 3, 0.2, 1.5),     // A = (3(S − 0.2))^1.5
      Eq(2.5, 4, kQuadratic, 0, 10, -5)};  // A = 10S − 5
  const auto rows = EquationRows(eqs);
  ASSERT_TRUE(rows);
  ExpectRange(*rows, 4001, 0.0, 4.0);
  for (std::size_t k = 0; k < rows->size(); ++k) {
    const double s = rows->stage[k];
    double expected;
    if (s <= 1.0 + 1e-5) {  // the lower equation keeps its top row
      expected = s * s + 2 * s;
    } else if (s <= 2.5 + 1e-5) {
      expected = std::pow(3 * (s - 0.2), 1.5);
    } else {
      expected = 10 * s - 5;
    }
    ASSERT_NEAR(rows->area[k], expected, 1e-9) << s;
  }
  // Row 1000 is stage 1.000 exactly: the first equation covers it.
  EXPECT_NEAR(rows->area[1000], 3.0, 1e-9);
}

TEST(EquationRowsTest, GapsAndRangesBelowOffset) {
  // Stages in no equation's range get 0, as do stages below a power equation's offset.
  const std::vector<StageAreaEquation> eqs = {Eq(0, 1, kPower, 1, 0.5, 2),
                                              Eq(2, 3, kQuadratic, 0, 0, 7)};
  const auto rows = EquationRows(eqs);
  ASSERT_TRUE(rows);
  ExpectRange(*rows, 3001, 0.0, 3.0);
  EXPECT_EQ(rows->area[100], 0.0);
  EXPECT_NEAR(rows->area[1000], 0.25, 1e-9);
  EXPECT_EQ(rows->area[1500], 0.0);
  EXPECT_EQ(rows->area[2500], 7.0);
  EXPECT_EQ(EquationRows({})->size(), 0u);
  EXPECT_EQ(EquationRows(std::vector{Eq(1, 1, kQuadratic, 0, 0, 1)})->size(), 0u);
}

}  // namespace
}  // namespace tessaronlib
