/*
 * Checks the distribution helpers against tabulated reference values within relative or absolute
 * tolerances, and pins their edge answers: the -1.0 and 0 answers for inputs out of range, the
 * 1.00000003 offset of the erfc approximation at zero, and the 1.0 answer when the series never
 * settles. Each table-driven loop streams its inputs into the failure message, so a failing case
 * names itself.
 */
#include "distributions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace statvane {
namespace {

// Reference quantiles from scipy.stats.t.ppf; Hill's approximation holds them to 1e-5.
TEST(StudentTQuantileTest, MatchesReferenceQuantiles) {
  struct Case {
    double p, df, t;
  };
  const Case cases[] = {
      {0.9, 1, 3.0776835372078066},   {0.975, 1, 12.706204736432095},
      {0.9, 2, 1.8856180831641507},   {0.975, 2, 4.302652729911275},
      {0.9, 3, 1.637744357215907},    {0.975, 3, 3.182446305284263},
      {0.9, 4, 1.533206273713144},    {0.05, 4, -2.1318467813362907},
      {0.9, 5, 1.4758840487820273},   {0.975, 7, 2.3646242510102993},
      {0.9, 10, 1.3721836411102863},  {0.05, 10, -1.8124611228107341},
      {0.9, 30, 1.3104150225671307},  {0.975, 30, 2.0422724563012373},
      {0.9, 100, 1.2900747613398769}, {0.05, 100, -1.6602343260657506},
  };
  for (const Case& c : cases) {
    // The tolerance scales with |t|: at t = 12.706 it is about 1.27e-4, at t = 1.290 about 1.3e-5.
    // No expected t here is zero, which would leave no tolerance at all.
    EXPECT_NEAR(StudentTQuantile(c.p, c.df), c.t, 1e-5 * std::fabs(c.t))
        << "p " << c.p << " df " << c.df;
  }
}

TEST(StudentTQuantileTest, EdgeValues) {
  // With one degree of freedom Student's t is the Cauchy distribution, whose quantile is tan(pi(p
  // - 0.5)). At p = 0.9 that is tan(0.4 pi) = 1/tan(0.1 pi), about 3.0777, and it must hold to
  // 1e-12.
  EXPECT_NEAR(StudentTQuantile(0.9, 1), 1 / std::tan(0.1 * std::numbers::pi), 1e-12);
  // The median is zero for every df, so p = 0.5 must give 0.
  EXPECT_NEAR(StudentTQuantile(0.5, 2), 0, 1e-12);
  EXPECT_EQ(StudentTQuantile(0, 5), -1.0);
  EXPECT_EQ(StudentTQuantile(1, 5), -1.0);
  // df = 0.5 is below 1, so it gets the -1.0 answer even though p is valid.
  EXPECT_EQ(StudentTQuantile(0.9, 0.5), -1.0);
}

// Reference deviates from scipy.stats.norm.ppf; AS 111 is good to about 1e-6 here.
TEST(InverseNormalTest, MatchesReferenceDeviates) {
  struct Case {
    double p, z;
  };
  const Case cases[] = {
      {0.001, -3.090232306167813}, {0.025, -1.9599639845400545}, {0.1, -1.2815515655446004},
      {0.3, -0.5244005127080409},  {0.8, 0.8416212335729143},    {0.95, 1.6448536269514722},
      {0.999, 3.090232306167813},
  };
  for (const Case& c : cases) EXPECT_NEAR(InverseNormal(c.p), c.z, 2e-6) << "p " << c.p;
  EXPECT_EQ(InverseNormal(0.5), 0);
  EXPECT_EQ(InverseNormal(0), 0);
  EXPECT_EQ(InverseNormal(1), 0);
}

// Reference values from scipy.special.erfc; the approximation's error is below 1.2e-7.
TEST(ComplementaryErrorFunctionTest, MatchesReferenceValues) {
  struct Case {
    double x, erfc;
  };
  const Case cases[] = {
      {-2, 1.9953222650189528}, {-0.5, 1.5204998778130465},    {0.3, 0.6713732405408726},
      {1, 0.15729920705028516}, {2.5, 0.00040695201744495886},
  };
  for (const Case& c : cases) {
    // A relative tolerance: at x = 2.5 it allows only about 4.9e-11.
    EXPECT_NEAR(ComplementaryErrorFunction(c.x), c.erfc, 1.2e-7 * c.erfc) << "x " << c.x;
  }
  EXPECT_NEAR(ComplementaryErrorFunction(0), 1.00000003, 1e-9);
  // erfc(30) lies far below the smallest positive double, so the answer must be 0 or within 1e-300
  // of it.
  EXPECT_NEAR(ComplementaryErrorFunction(30), 0, 1e-300);
  // At -30 the answer is 2 - erfc(30), which is 2 to double precision.
  EXPECT_NEAR(ComplementaryErrorFunction(-30), 2, 1e-15);
}

// Reference values from scipy.stats.kstwobign.sf.
TEST(KolmogorovSmirnovProbabilityTest, MatchesReferenceValues) {
  struct Case {
    double lambda, q;
  };
  const Case cases[] = {
      {0.5, 0.9639452436648751},
      {1.0, 0.26999967167735456},
      {1.5, 0.022217962616525127},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(KolmogorovSmirnovProbability(c.lambda), c.q, 1e-7) << "lambda " << c.lambda;
  }
}

TEST(KolmogorovSmirnovProbabilityTest, SeriesThatNeverSettlesAnswersOne) {
  // At lambda = 0 the partial sums alternate between 2 and 0 until the term limit.
  EXPECT_EQ(KolmogorovSmirnovProbability(0), 1.0);
}

}  // namespace
}  // namespace statvane
