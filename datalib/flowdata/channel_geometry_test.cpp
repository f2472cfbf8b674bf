#include "flowdata/channel_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

namespace tessaronlib {
namespace {

// The water above the ground between the first and the last point, integrated over x with
// the midpoint rule: a formulation independent of the strip-and-wedge sum.
double WaterAreaByIntegration(const std::vector<SectionPoint>& pts, double stage) {
  constexpr int kSteps = 20000;
  double area = 0.0;
  for (std::size_t j = 0; j + 1 < pts.size(); ++j) {
    const double dx = std::fabs(pts[j + 1].x - pts[j].x) / kSteps;
    for (int k = 0; k < kSteps; ++k) {
      const double t = (k + 0.5) / kSteps;
      const double y = pts[j].y + t * (pts[j + 1].y - pts[j].y);
      area += std::max(0.0, stage - y) * dx;
    }
  }
  return area;
}

// A main channel, a pocket cut off behind a ridge at y 2.5, and a vertical wall at x 5.
const std::vector<SectionPoint> kPocketSection = {{0, 4}, {1, 1}, {2, 0}, {3, 2.5},
                                                  {4, 1}, {5, 3}, {5, 4}};

TEST(IrregularAreaTest, MatchesIntegrationAcrossStages) {
  for (double stage : {0.0, 0.5, 1.0, 1.7, 2.5, 3.2, 4.0, 5.0}) {
    SCOPED_TRACE(stage);
    EXPECT_NEAR(IrregularAreaAtStage(kPocketSection, stage),
                WaterAreaByIntegration(kPocketSection, stage), 1e-6);
  }
}

TEST(IrregularAreaTest, DisconnectedPocketCounts) {
  // At stage 2 the pocket (bottom 1, between x 3.4 and 4.5) holds water of its own.
  const std::vector<SectionPoint> pocket_only = {{3, 2.5}, {4, 1}, {5, 3}};
  const double pocket = IrregularAreaAtStage(pocket_only, 2.0);
  EXPECT_GT(pocket, 0.0);
  const std::vector<SectionPoint> main_only = {{0, 4}, {1, 1}, {2, 0}, {3, 2.5}};
  EXPECT_NEAR(IrregularAreaAtStage(kPocketSection, 2.0),
              IrregularAreaAtStage(main_only, 2.0) + pocket, 1e-12);
}

TEST(IrregularAreaTest, SmallCases) {
  const std::vector<SectionPoint> vee = {{0, 2}, {1, 0}, {2, 2}};
  EXPECT_DOUBLE_EQ(IrregularAreaAtStage(vee, 0.0), 0.0);
  EXPECT_DOUBLE_EQ(IrregularAreaAtStage(vee, 1.0), 0.5);
  EXPECT_DOUBLE_EQ(IrregularAreaAtStage(vee, 2.0), 2.0);
  EXPECT_DOUBLE_EQ(IrregularAreaAtStage(vee, 3.0), 4.0);  // strips beyond the top
  EXPECT_DOUBLE_EQ(IrregularAreaAtStage(std::vector<SectionPoint>{{0, 1}, {1, 0}}, 5.0), 0.0);
  // Survey coordinates far from the origin give the same area.
  std::vector<SectionPoint> far = vee;
  for (auto& p : far) p = {p.x + 512345.0, p.y + 250000.0};
  EXPECT_NEAR(IrregularAreaAtStage(far, 250001.0), 0.5, 1e-6);
}

TEST(PointExtentsTest, StartsFromTheFirstPoint) {
  const std::vector<SectionPoint> eastings = {
      {612000.5, 150010}, {612003, 150002}, {612001, 150004}};
  Extent x, y;
  ASSERT_TRUE(PointExtents(eastings, &x, &y));
  EXPECT_EQ(x.min, 612000.5);
  EXPECT_EQ(x.max, 612003);
  EXPECT_EQ(y.min, 150002);
  EXPECT_EQ(y.max, 150010);
  const std::vector<SectionPoint> negative = {{-200000, -150000}, {-100000, -120000}};
  ASSERT_TRUE(PointExtents(negative, &x, &y));
  EXPECT_EQ(x.max, -100000);
  EXPECT_EQ(y.max, -120000);
  EXPECT_FALSE(PointExtents({}, &x, &y));
}

TEST(RegularShapeAreaTest, ClosedForms) {
  // Trapezoid: A(h) = b·h + (t − b)·h² / (2d).
  for (double h : {0.0, 0.1, 0.5, 0.77, 1.0}) {
    EXPECT_NEAR(TrapezoidAreaAtStage(4, 2, 1, h), 2 * h + 2 * h * h / 2, 1e-12);
  }
  EXPECT_DOUBLE_EQ(TrapezoidAreaAtStage(4, 2, 1, 0.5), 1.25);
  EXPECT_DOUBLE_EQ(TrapezoidAreaAtStage(4, 2, 1, 7.0), 3.0);

  // Circle segment of radius r filled to h: r²·acos((r − h)/r) − (r − h)·√(2rh − h²).
  const double r = 1.3;
  for (double h : {0.0, 0.2, 1.3, 2.0, 2.6}) {
    const double exact = r * r * std::acos((r - h) / r) - (r - h) * std::sqrt(2 * r * h - h * h);
    EXPECT_NEAR(RoundAreaAtStage(2 * r, h), exact, 1e-12);
  }
  EXPECT_NEAR(RoundAreaAtStage(2, 1), std::numbers::pi / 2, 1e-12);
  EXPECT_NEAR(RoundAreaAtStage(2, 9), std::numbers::pi, 1e-12);

  // Ellipse segment of semi-axes a, b filled to h; the stored quarter-turn constant adds
  // (1.570798825 − π/2)·a·b everywhere.
  const double a = 1.5, b = 0.8;
  const double bias = (1.570798825 - std::numbers::pi / 2) * a * b;
  for (double h : {0.0, 0.3, 0.8, 1.2, 1.6}) {
    const double exact =
        a * b * std::acos((b - h) / b) - a * (b - h) * std::sqrt(2 * b * h - h * h) / b;
    EXPECT_NEAR(EllipseAreaAtStage(2 * a, 2 * b, h), exact + bias, 1e-12);
  }
  EXPECT_NEAR(EllipseAreaAtStage(2, 2, 0), 2.4982051e-6, 1e-12);
  EXPECT_NEAR(EllipseAreaAtStage(2, 2, 2), 3.1415951518, 1e-9);
}

TEST(RegularShapeAreaTest, DegenerateDimensionsGiveNoArea) {
  EXPECT_EQ(TrapezoidAreaAtStage(4, 2, 0, 1), 0.0);
  EXPECT_EQ(RoundAreaAtStage(0, 1), 0.0);
  EXPECT_EQ(EllipseAreaAtStage(2, 0, 1), 0.0);
  // The width only scales the ellipse's area, whatever its sign.
  EXPECT_EQ(EllipseAreaAtStage(0, 2, 1), 0.0);
  EXPECT_DOUBLE_EQ(EllipseAreaAtStage(-3, 2, 0.7), -EllipseAreaAtStage(3, 2, 0.7));
}

// The Section Geometry form's rule: the lengths of the type in the form's order, then the
// points of an irregular section; what the type does not use is not looked at.
TEST(RefuseChannelTest, TheFormsRuleForEachKind) {
  const double nan = std::nan("");
  const std::vector<SectionPoint> in_order = {{0, 2}, {1, 0}, {1, 1}, {3, 2}};
  const std::vector<SectionPoint> back = {{0, 2}, {1, 0}, {0.5, 1}, {0.2, 2}};
  const struct {
    std::int32_t type;
    ChannelDimensions dims;
    const std::vector<SectionPoint>* points;
    std::optional<ChannelRefusal> refusal;
  } cases[] = {
      {kGeometryTrapezoid, {4, 2, 1, 0, 0, 0}, &back, std::nullopt},
      {kGeometryTrapezoid, {0, 0, 0, -1, -1, -1}, &back, std::nullopt},  // zero is a length
      {kGeometryTrapezoid,
       {-20, 2, 4, 0, 0, 0},
       &in_order,
       ChannelRefusal{"NotALength", "TrapezoidTop", ""}},
      {kGeometryTrapezoid,
       {4, -2, -4, 0, 0, 0},
       &in_order,
       ChannelRefusal{"NotALength", "TrapezoidBottom", ""}},
      {kGeometryTrapezoid,
       {4, 2, nan, 0, 0, 0},
       &in_order,
       ChannelRefusal{"NotANumber", "TrapezoidDepth", ""}},
      {kGeometryRound, {-1, -1, -1, 2, -1, -1}, &back, std::nullopt},
      {kGeometryRound,
       {0, 0, 0, -0.001, 0, 0},
       &in_order,
       ChannelRefusal{"NotALength", "RoundDiameter", ""}},
      {kGeometryEllipse, {0, 0, 0, 0, 3, 2}, &back, std::nullopt},
      {kGeometryEllipse,
       {0, 0, 0, 0, -3, -2},
       &in_order,
       ChannelRefusal{"NotALength", "EllipseWidth", ""}},
      {kGeometryEllipse,
       {0, 0, 0, 0, 3, std::numeric_limits<double>::infinity()},
       &in_order,
       ChannelRefusal{"NotANumber", "EllipseHeight", ""}},
      {kGeometryIrregular, {-1, -1, -1, -1, -1, -1}, &in_order, std::nullopt},  // a wall
      {kGeometryIrregular, {}, &back, ChannelRefusal{"PointBeforePoint", "3", "2"}},
      {kGeometryNone, {-1, -1, -1, -1, -1, -1}, &back, std::nullopt},
      {7, {-1, -1, -1, -1, -1, -1}, &back, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " top " << c.dims.trapezoid_top);
    EXPECT_EQ(RefuseChannel(c.type, c.dims, *c.points), c.refusal);
  }
  EXPECT_EQ(RefuseChannel(kGeometryIrregular, {}, {}), std::nullopt);
}

}  // namespace
}  // namespace tessaronlib
