/*
 * Checks the equation helpers case by case: area of both kinds and the dry region below a power
 * offset, which equation covers a stage at boundaries, slack and gaps, stable sorting, each
 * check's error key and numbering, and the fixed three-decimal texts. Quadratic and Power build
 * equations over the defaults.
 */
#include "flowdata/stage_area_equation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tessaronlib {
namespace {

StageAreaEquation Quadratic(double lo, double hi, double a, double b, double c) {
  StageAreaEquation eq;
  eq.stage_min = lo;
  eq.stage_max = hi;
  eq.a = a;
  eq.b = b;
  eq.c = c;
  return eq;
}

StageAreaEquation Power(double lo, double hi, double coeff, double offset, double power) {
  StageAreaEquation eq;
  eq.stage_min = lo;
  eq.stage_max = hi;
  eq.type = kPower;
  eq.coeff = coeff;
  eq.offset = offset;
  eq.power = power;
  return eq;
}

TEST(EquationAreaTest, BothTypes) {
  // At stage 1.5 the terms are 2·2.25 = 4.5, 3·1.5 = 4.5 and 4, so 13.
  EXPECT_DOUBLE_EQ(EquationArea(Quadratic(0, 1, 2, 3, 4), 1.5), 2 * 2.25 + 4.5 + 4);
  // (2.5 − 0.5)·2 = 4, and 4 to the 1.5 is 8.
  EXPECT_DOUBLE_EQ(EquationArea(Power(0, 5, 2, 0.5, 1.5), 2.5), std::pow(4.0, 1.5));
  StageAreaEquation other;
  // Type 7 is neither kind, so the default branch gives 0.
  other.type = 7;
  EXPECT_EQ(EquationArea(other, 1.0), 0.0);
}

TEST(EquationAreaTest, PowerBelowItsOffsetIsDry) {
  const StageAreaEquation eq = Power(0, 2, 1.0, 0.5, 1.5);
  EXPECT_EQ(EquationArea(eq, 0.2), 0.0);
  // At the offset itself the base is 0 and 0 to the 1.5 is 0, so the boundary is dry both ways.
  EXPECT_EQ(EquationArea(eq, 0.5), 0.0);
  // An even power would give a positive "area" below the offset.
  EXPECT_EQ(EquationArea(Power(0, 2, 1.0, 0.5, 2.0), 0.0), 0.0);
}

TEST(FindEquationTest, LowerWinsAtSharedBoundary) {
  const std::vector<StageAreaEquation> eqs = {Quadratic(0, 1, 0, 0, 1), Quadratic(1, 2, 0, 0, 2),
                                              Quadratic(3, 4, 0, 0, 3)};
  EXPECT_EQ(FindEquationForStage(eqs, -5.0), &eqs[0]);  // below everything: the first
  EXPECT_EQ(FindEquationForStage(eqs, 1.0), &eqs[0]);
  // 1.0005 lies beyond the first top plus the 0.00001 slack, so the second range answers.
  EXPECT_EQ(FindEquationForStage(eqs, 1.0005), &eqs[1]);
  EXPECT_EQ(FindEquationForStage(eqs, 2.000005), &eqs[1]);  // within the slack
  EXPECT_EQ(FindEquationForStage(eqs, 2.5), nullptr);       // the gap
  EXPECT_EQ(FindEquationForStage(eqs, 4.0), &eqs[2]);
  EXPECT_EQ(FindEquationForStage({}, 1.0), nullptr);
}

TEST(SortEquationsTest, StableForEqualStageMin) {
  std::vector<StageAreaEquation> eqs = {Quadratic(1, 2, 0, 0, 1), Quadratic(0, 1, 0, 0, 2),
                                        Quadratic(1, 3, 0, 0, 3), Quadratic(1, 4, 0, 0, 4),
                                        Quadratic(0, 2, 0, 0, 5)};
  SortEquationsByStageMin(&eqs);
  std::vector<double> order;
  for (const auto& e : eqs) order.push_back(e.c);
  // c records input position: the stage_min 0 pair (2, 5) leads in input order, then the stage_min
  // 1 trio (1, 3, 4).
  EXPECT_EQ(order, (std::vector<double>{2, 5, 1, 3, 4}));
}

TEST(CheckEquationTest, EveryKey) {
  struct Case {
    StageAreaEquation eq;
    const char* key;  // nullptr: passes
  };
  // Each case runs as equation 3, which must come back as the record's first parameter; Power(0,
  // 1, 0, 0, 1) fails three checks and reports the power one, while Power(1, 1, -1, 0.1, 2) fails
  // the range and the coefficient and reports the coefficient.
  const Case cases[] = {
      {Quadratic(0, 1, 1, 1, 0), nullptr},
      {StageAreaEquation{}, "EquationErrorMinMaxStage"},  // a new equation: 0..0
      {Quadratic(2, 1, 1, 1, 0), "EquationErrorMinMaxStage"},
      {Power(0, 1, 2, 0.1, 1.5), nullptr},
      {Power(0, 1, 0, 0.1, 1.5), "EquationErrorPowerCoefficient"},
      {Power(0, 1, 2, 0, 1.5), "EquationErrorPowerOffset"},
      {Power(0, 1, 2, 0.1, 1.0), "EquationErrorPowerPower"},
      // Every test runs; the record keeps the last failure.
      {Power(0, 1, 0, 0, 1), "EquationErrorPowerPower"},
      {Power(1, 1, -1, 0.1, 2), "EquationErrorPowerCoefficient"},
  };
  for (const Case& c : cases) {
    const auto error = CheckEquation(c.eq, 3);
    if (!c.key) {
      EXPECT_FALSE(error);
      continue;
    }
    ASSERT_TRUE(error) << c.key;
    EXPECT_EQ(*error, (ErrorRecord{c.key, "3", "", ""}));
  }
}

TEST(CheckEquationTest, ContinuityAndListChecks) {
  EXPECT_FALSE(CheckSortedEquations({}));
  EXPECT_FALSE(
      CheckSortedEquations(std::vector{Quadratic(0, 1, 1, 1, 0), Power(1, 2, 1, 0.5, 1.5)}));
  // A start of 1.0001 against a top of 1 breaks continuity, numbered by the later equation, 2.
  EXPECT_EQ(
      CheckSortedEquations(std::vector{Quadratic(0, 1, 1, 1, 0), Quadratic(1.0001, 2, 1, 1, 0)}),
      (ErrorRecord{"EquationErrorContinuousStageLimits", "2", "", ""}));
  // A failing equation is reported before any gap, numbered from 1.
  EXPECT_EQ(CheckSortedEquations(std::vector{Quadratic(0, 1, 1, 1, 0), Quadratic(1.5, 2, 1, 1, 0),
                                             Power(2, 3, 1, 0.5, 0.5)}),
            (ErrorRecord{"EquationErrorPowerPower", "3", "", ""}));
}

TEST(EquationTextTest, Formats) {
  EXPECT_EQ(EquationText(StageAreaEquation{}),
            "Area = 1.000(Stage x Stage) + 1.000 x Stage + 0.000");
  // Three decimals: 0.1234 shows as 0.123 and 1.6667 as 1.667.
  EXPECT_EQ(EquationText(Power(0, 1, 2.5, 0.1234, 1.6667)),
            "Area = (2.500 x (Stage - 0.123))^1.667");
  // No digit grouping, and a negative term follows the literal '+' as "+ -3.000".
  EXPECT_EQ(EquationText(Quadratic(0, 1, -1234567.25, 0.0005, -3)),
            "Area = -1234567.250(Stage x Stage) + 0.001 x Stage + -3.000");
  // As "%.3f" shows them: a value that rounds to zero keeps its sign.
  EXPECT_EQ(EquationText(Quadratic(0, 1, -0.0001, -0.0, 0.0004)),
            "Area = -0.000(Stage x Stage) + -0.000 x Stage + 0.000");
  StageAreaEquation other;
  // 2 is neither kind, so the text is empty.
  other.type = 2;
  EXPECT_EQ(EquationText(other), "");
}

}  // namespace
}  // namespace tessaronlib
