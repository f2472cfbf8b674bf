// FlowData's stage-area tables and checks, through the COM interface.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "flowdata/flow_data_test_util.h"

namespace tessaronlib {
namespace {

using testenv::ErrorKey;
using testenv::IsTrue;
using testenv::NewFlowData;
using testenv::ReadTable;

// Expects S_OK and returns whatever came back, which is null when the object builds no table.
ComPtr<IDispatch> GeometryTable(IFlowData* fd) {
  ComPtr<IDispatch> table;
  EXPECT_EQ(fd->GetGeometryBasedSampleTable(table.put()), S_OK);
  return table;
}

ComPtr<IDispatch> EquationTable(IFlowData* fd) {
  ComPtr<IDispatch> table;
  EXPECT_EQ(fd->GetEquationBasedSampleTable(table.put()), S_OK);
  return table;
}

// ASSERT_EQ here returns only from this helper, not from the calling test. The last stage is
// compared with a tolerance because it is reached by steps rather than set exactly.
void ExpectShape(const StageAreaRows& rows, std::size_t count, double first, double last) {
  ASSERT_EQ(rows.size(), count);
  ASSERT_EQ(rows.area.size(), count);
  EXPECT_EQ(rows.stage.front(), first);
  EXPECT_NEAR(rows.stage.back(), last, 1e-9);
}

// The new equation gets the index that was the count before adding. Type 0 takes the quadratic
// parameters and any other type takes the power parameters.
void AddEquation(IFlowData* fd, double lo, double hi, BYTE type, double p1, double p2, double p3) {
  LONG n;
  fd->get_EquationCount(&n);
  fd->AddStageAreaEquation();
  fd->put_EquationStageMin(n, lo);
  fd->put_EquationStageMax(n, hi);
  fd->put_EquationType(n, type);
  if (type == 0) {
    fd->PutQuadraticParameters(n, p1, p2, p3);
  } else {
    fd->PutPowerParameters(n, p1, p2, p3);
  }
}

TEST(GeometryTableTest, EachGeometryType) {
  auto fd = NewFlowData();
  fd->put_DistanceUnit("ft");  // the tables are in metres whatever the distance unit
  // Each dimension is put as a round number of metres written in feet, so the table values below
  // can be checked in metres.
  constexpr double kFt = 1.0 / 0.3048;
  fd->put_TrapezoidTop(4 * kFt);
  fd->put_TrapezoidBottom(2 * kFt);
  fd->put_TrapezoidDepth(0.7 * kFt);
  fd->put_RoundDiameter(2 * kFt);
  fd->put_EllipseWidth(3 * kFt);
  fd->put_EllipseHeight(1.5 * kFt);

  fd->put_GeometryType(kGeometryTrapezoid);
  auto rows = ReadTable(GeometryTable(fd.get()).get());
  // A depth of 0.7 m in 701 rows means 700 steps of 1 mm, starting at stage 0.
  ExpectShape(rows, 701, 0.0, 0.7);
  for (std::size_t k = 0; k < rows.size(); k += 100) {
    const double h = rows.stage[k];
    // The bottom width 2 times h, plus the widening (4 − 2) times h²/(2 × 0.7). At h 0.7 this
    // gives 1.4 + 0.7 = 2.1, the full trapezoid (4 + 2)/2 × 0.7.
    EXPECT_NEAR(rows.area[k], 2 * h + 2 * h * h / (2 * 0.7), 1e-9);
  }

  fd->put_GeometryType(kGeometryRound);
  rows = ReadTable(GeometryTable(fd.get()).get());
  // A 2 m diameter gives 2001 rows. Row 1000 is stage 1, the half-full circle of radius 1 with
  // area π/2, and the top row is the full π.
  ExpectShape(rows, 2001, 0.0, 2.0);
  EXPECT_NEAR(rows.area[1000], std::numbers::pi / 2, 1e-9);
  EXPECT_NEAR(rows.area.back(), std::numbers::pi, 1e-9);
  for (std::size_t k = 0; k < rows.size(); k += 125) {
    const double h = rows.stage[k];
    // The circular segment of radius 1 filled to depth h.
    EXPECT_NEAR(rows.area[k], std::acos(1 - h) - (1 - h) * std::sqrt(2 * h - h * h), 1e-9);
  }

  fd->put_GeometryType(kGeometryEllipse);
  rows = ReadTable(GeometryTable(fd.get()).get());
  // Width 3 and height 1.5 give semi-axes a 1.5 and b 0.75, and 1501 rows at 1 mm steps.
  ExpectShape(rows, 1501, 0.0, 1.5);
  // The expected values add this fixed offset, the gap between 1.570798825 and π/2 scaled by a·b,
  // to the closed form.
  const double a = 1.5, b = 0.75, bias = (1.570798825 - std::numbers::pi / 2) * a * b;
  // k + 1 < size skips the top row, which is checked separately below.
  for (std::size_t k = 0; k + 1 < rows.size(); k += 150) {
    const double h = rows.stage[k];
    EXPECT_NEAR(
        rows.area[k],
        a * b * std::acos((b - h) / b) - a * (b - h) * std::sqrt(2 * b * h - h * h) / b + bias,
        1e-9);
  }
  // The top row is the stored height itself, where the closed form above is too steep to
  // compare (a height a rounding off 1.5 moves it by 1e-8): the full ellipse.
  EXPECT_NEAR(rows.area.back(), 3.1415951517948966 * a * b, 1e-12);
}

TEST(GeometryTableTest, IrregularWithPocketAndWall) {
  auto fd = NewFlowData();
  // A main channel, a pocket behind a ridge at 2.5 and a vertical wall at x 5.
  const SectionPoint pts[] = {{0, 4}, {1, 1}, {2, 0}, {3, 2.5}, {4, 1}, {5, 3}, {5, 4}};
  for (LONG i = 0; i < 7; ++i) {
    fd->InsertPoint(i);
    fd->PutPoint(i, "", pts[i].x, pts[i].y);
  }
  fd->put_GeometryType(kGeometryIrregular);
  const auto rows = ReadTable(GeometryTable(fd.get()).get());
  // The stage runs from 0 to the highest point, 4, at 1 mm steps.
  ExpectShape(rows, 4001, 0.0, 4.0);
  // The water depth integrated over x, independently of the strip-and-wedge sum; at stage
  // 2 the pocket holds water apart from the main channel.
  auto water = [&](double stage) {
    double area = 0;
    // There are six segments between the seven points, each summed by the midpoint rule over 20000
    // steps. The vertical wall segment has dx 0 and adds nothing.
    for (int j = 0; j < 6; ++j) {
      const int steps = 20000;
      const double dx = std::fabs(pts[j + 1].x - pts[j].x) / steps;
      for (int k = 0; k < steps; ++k) {
        const double y = pts[j].y + (k + 0.5) / steps * (pts[j + 1].y - pts[j].y);
        // Depth below the stage is clipped at zero along every segment, so water standing in the
        // pocket counts even while the stage is below the ridge.
        area += std::max(0.0, stage - y) * dx;
      }
    }
    return area;
  };
  // Row k is stage k/1000: 0, 0.5, 1, 2 (pocket and channel both wet), 2.5 (level with the ridge),
  // 3.3 and 4.
  for (std::size_t k : {0u, 500u, 1000u, 2000u, 2500u, 3300u, 4000u}) {
    EXPECT_NEAR(rows.area[k], water(rows.stage[k]), 1e-6) << rows.stage[k];
  }
}

TEST(GeometryTableTest, NoTableOrNoRows) {
  auto fd = NewFlowData();
  // A new object's geometry type is -1.
  EXPECT_FALSE(GeometryTable(fd.get()));  // no geometry: no table
  // No dimensions have been put yet, and 7 is not a known type. Each still gives a table with two
  // columns and no rows.
  for (LONG type :
       {LONG{kGeometryTrapezoid}, LONG{kGeometryRound}, LONG{kGeometryEllipse}, LONG{7}}) {
    fd->put_GeometryType(type);
    auto table = GeometryTable(fd.get());
    ASSERT_TRUE(table) << type;
    auto t = QueryAs<ISampleTable>(table.get());
    LONG rows = -1, cols = -1;
    t->get_Count(&rows);
    QueryAs<ISampleColumns>(table.get())->get_Count(&cols);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(cols, 2);
  }
  fd->put_GeometryType(kGeometryIrregular);
  // A single point spans no width, so it gives no rows.
  fd->InsertPoint(0);
  auto t = QueryAs<ISampleTable>(GeometryTable(fd.get()).get());
  LONG rows = -1;
  t->get_Count(&rows);
  EXPECT_EQ(rows, 0);
  // A span of over a kilometre fails before any row is computed, instead of exhausting
  // memory (10^9 rows would not even fit the table's one buffer of rows).
  fd->put_GeometryType(kGeometryRound);
  // Even 1000.002 m, just past a kilometre, fails. The failing call returns no table.
  for (double diameter : {1e12, 1e6, 1000.002}) {
    fd->put_RoundDiameter(diameter);
    ComPtr<IDispatch> huge;
    EXPECT_EQ(fd->GetGeometryBasedSampleTable(huge.put()), E_OUTOFMEMORY) << diameter;
    EXPECT_FALSE(huge);
  }
  // A single equation spanning 0 to 10^6 m fails the same way for the equation table.
  AddEquation(fd.get(), 0, 1e6, 0, 1, 1, 0);
  ComPtr<IDispatch> huge;
  EXPECT_EQ(fd->GetEquationBasedSampleTable(huge.put()), E_OUTOFMEMORY);
}

TEST(GeometryTableTest, ColumnsAndUnits) {
  auto fd = NewFlowData();
  fd->put_GeometryType(kGeometryTrapezoid);
  // A depth of 0.3 m gives 301 rows in each column. Row 300, the last, is checked to be valid.
  fd->put_TrapezoidDepth(0.3);
  auto columns = QueryAs<ISampleColumns>(GeometryTable(fd.get()).get());
  ASSERT_TRUE(columns);
  const std::pair<const char*, const char*> expected[] = {{"Stage", "m"}, {"Area", "m2"}};
  for (LONG i = 0; i < 2; ++i) {
    ComPtr<ISampleColumn> column;
    columns->get_Item(Variant(i), column.put());
    std::string name, unit;
    column->get_Name(&name);
    ComPtr<IColumnFormat> format;
    column->get_Format(format.put());
    ComPtr<IUnit> u;
    format->get_Unit(u.put());
    u->get_Name(&unit);
    EXPECT_EQ(name, expected[i].first);
    EXPECT_EQ(unit, expected[i].second);
    LONG count;
    column->get_Count(&count);
    EXPECT_EQ(count, 301);
    VARIANT_BOOL valid;
    column->get_Valid(300, &valid);
    EXPECT_TRUE(IsTrue(valid));
  }
}

TEST(EquationTableTest, SortedPiecesOfBothTypes) {
  auto fd = NewFlowData();
  // The equations are added out of stage order. Building the table sorts them.
  AddEquation(fd.get(), 2.5, 4, 0, 0, 10, -5);    // A = 10S − 5
  AddEquation(fd.get(), 0, 1, 0, 1, 2, 0);        // A = S² + 2S
  AddEquation(fd.get(), 1, 2.5, 1, 3, 0.2, 1.5);  // A = (3(S − 0.2))^1.5
  auto table = EquationTable(fd.get());
  ASSERT_TRUE(table);
  const auto rows = ReadTable(table.get());
  ExpectShape(rows, 4001, 0.0, 4.0);
  // Stage 1 is covered by the first two pieces. The quadratic gives 1 + 2 = 3, while the power
  // piece would give 2.4^1.5, about 3.72.
  EXPECT_NEAR(rows.area[1000], 3.0, 1e-9);  // stage 1: the lower equation
  // Stage 2 lies inside the power piece: (3 × (2 − 0.2))^1.5.
  EXPECT_NEAR(rows.area[2000], std::pow(3 * 1.8, 1.5), 1e-9);
  // Stage 3 gives 10 × 3 − 5 = 25, and stage 4, the top row, gives 35.
  EXPECT_NEAR(rows.area[3000], 25.0, 1e-9);
  EXPECT_NEAR(rows.area.back(), 35.0, 1e-9);
  // The list stays sorted.
  double lo;
  for (LONG i = 0; i < 3; ++i) {
    fd->get_EquationStageMin(i, &lo);
    // Reading the lowest stages after building the table shows the stored list itself was
    // reordered.
    EXPECT_EQ(lo, (std::vector{0.0, 1.0, 2.5})[i]);
  }
  std::string text;
  fd->get_EquationString(1, &text);
  // After sorting, index 1 is the power piece. Parameters are printed with three decimals.
  EXPECT_EQ(text, "Area = (3.000 x (Stage - 0.200))^1.500");
  fd->get_EquationString(0, &text);
  EXPECT_EQ(text, "Area = 1.000(Stage x Stage) + 2.000 x Stage + 0.000");
}

TEST(EquationTableTest, PowerBelowOffsetIsDryNotNan) {
  auto fd = NewFlowData();
  // Coefficient 1.5, offset 0.5, power 1.7.
  AddEquation(fd.get(), 0, 2, 1, 1.5, 0.5, 1.7);
  const auto rows = ReadTable(EquationTable(fd.get()).get());
  ExpectShape(rows, 2001, 0.0, 2.0);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    ASSERT_FALSE(std::isnan(rows.area[k])) << rows.stage[k];
  }
  // Row 250 is stage 0.25, below the offset, and its area is exactly 0. Row 1500 is stage 1.5,
  // giving (1.5 × (1.5 − 0.5))^1.7 = 1.5^1.7.
  EXPECT_EQ(rows.area[250], 0.0);
  EXPECT_NEAR(rows.area[1500], std::pow(1.5, 1.7), 1e-9);
}

TEST(EquationChecksTest, EveryKeyAndNoTable) {
  struct Case {
    std::vector<std::array<double, 6>> eqs;  // lo, hi, type, p1, p2, p3
    const char* key;
    const char* param;
  };
  // The first parameter is the 1-based number of the failing equation in sorted order. Hence "2"
  // for the bad second power piece, and for the 0.0001 m gap between pieces.
  const Case cases[] = {
      {{{0, 0, 0, 1, 1, 0}}, "EquationErrorMinMaxStage", "1"},
      {{{0, 1, 0, 1, 1, 0}, {1, 2, 1, 0, 0.5, 2}}, "EquationErrorPowerCoefficient", "2"},
      {{{0, 1, 1, 1, 0, 2}}, "EquationErrorPowerOffset", "1"},
      {{{0, 1, 1, 1, 0.1, 1}}, "EquationErrorPowerPower", "1"},
      {{{0, 1, 1, 0, 0, 1}}, "EquationErrorPowerPower", "1"},  // all three; the last stays
      {{{0, 1, 0, 1, 1, 0}, {1.0001, 2, 0, 1, 1, 0}}, "EquationErrorContinuousStageLimits", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    auto fd = NewFlowData();
    for (const auto& e : c.eqs) AddEquation(fd.get(), e[0], e[1], BYTE(e[2]), e[3], e[4], e[5]);
    VARIANT_BOOL ok;
    fd->AllStageAreaEquationsOk(&ok);
    EXPECT_FALSE(IsTrue(ok));
    std::vector<std::string> params;
    EXPECT_EQ(ErrorKey(fd.get(), &params), c.key);
    // The error always carries three parameter slots, and only the first is filled here.
    EXPECT_EQ(params, (std::vector<std::string>{c.param, "", ""}));
    // A failing equation set also means no equation table.
    EXPECT_FALSE(EquationTable(fd.get()));
  }

  auto fd = NewFlowData();
  EXPECT_FALSE(EquationTable(fd.get()));  // no equations: no table, no error
  EXPECT_EQ(ErrorKey(fd.get()), "");
  VARIANT_BOOL ok;
  fd->AllStageAreaEquationsOk(&ok);
  EXPECT_TRUE(IsTrue(ok));
  AddEquation(fd.get(), 0, 1, 1, 0, 0, 1);
  // Index 5 is out of range.
  fd->StageAreaEquationOk(5, &ok);  // outside: TRUE, nothing recorded
  EXPECT_TRUE(IsTrue(ok));
  EXPECT_EQ(ErrorKey(fd.get()), "");
  // The new power piece, with coefficient 0, offset 0 and power 1, fails the power check on its
  // own.
  fd->StageAreaEquationOk(0, &ok);
  EXPECT_FALSE(IsTrue(ok));
  EXPECT_EQ(ErrorKey(fd.get()), "EquationErrorPowerPower");
}

TEST(EquationChecksTest, PointOrder) {
  auto fd = NewFlowData();
  // The pair of equal x values (1, 1) passes. The drop from 1 to 0.5 fails, and this key has no
  // parameters.
  const double xs[] = {0, 1, 1, 0.5};
  for (LONG i = 0; i < 4; ++i) {
    fd->InsertPoint(i);
    fd->put_PointX(i, xs[i]);
  }
  VARIANT_BOOL ok;
  fd->CheckPoints(&ok);
  EXPECT_FALSE(IsTrue(ok));
  std::vector<std::string> params;
  EXPECT_EQ(ErrorKey(fd.get(), &params), "AllSectionPointsMustBeInOrder");
  EXPECT_EQ(params, (std::vector<std::string>{"", "", ""}));
}

TEST(EquationChecksTest, ErrorRecordKeepsTheLastError) {
  auto fd = NewFlowData();
  // A new equation spans 0 to 0 and fails the stage-limit check. After its top is set to 1 it
  // passes, but the recorded key stays.
  fd->AddStageAreaEquation();
  VARIANT_BOOL ok;
  fd->StageAreaEquationOk(0, &ok);
  fd->put_EquationStageMax(0, 1);
  fd->StageAreaEquationOk(0, &ok);  // passes, clears nothing
  EXPECT_TRUE(IsTrue(ok));
  EXPECT_EQ(ErrorKey(fd.get()), "EquationErrorMinMaxStage");
}

}  // namespace
}  // namespace tessaronlib
