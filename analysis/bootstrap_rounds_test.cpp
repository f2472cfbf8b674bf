#include "bootstrap_rounds.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "velocity_test_tables.h"

namespace statvane {
namespace {

namespace td = testenv::gaugings;

// Every number of a result as its bits, so that equal NaNs compare equal and -0 differs
// from 0.
std::vector<std::uint64_t> Bits(const BootstrapResult& r) {
  std::vector<std::uint64_t> bits;
  auto add = [&](const auto& values) {
    for (double v : values) bits.push_back(std::bit_cast<std::uint64_t>(v));
  };
  add(r.coefficients);
  add(r.statistics);
  add(r.residuals);
  add(r.widths);
  bits.push_back(static_cast<std::uint64_t>(r.two_stage_rounds));
  bits.push_back(static_cast<std::uint64_t>(r.best));
  return bits;
}

// Vm = 0.03 + 0.95 Vi with a uniform scatter of +-14 m/s over 100 rows: the window searches
// of TwoStage reject every window in some rounds (the first among them) and accept one in
// others.
td::GaugingTable WideScatter() {
  td::GaugingTable t = td::StagesAndVelocities(100);
  td::Scatter scatter(14);
  for (double vi : t.velocity_x) t.mean_velocity.push_back(0.03 + 0.95 * vi + scatter());
  return t;
}

// One row's MeanVelocity so large that the sum of squares of every fit to a resample that
// holds it overflows: both two-segment models reject all windows in those rounds and in the
// full-data fit.
td::GaugingTable OneOverflowingRow() {
  td::GaugingTable t = td::NoisyLine(20);
  t.mean_velocity[3] = 1e200;
  return t;
}

TEST(BootstrapRoundsTest, SideBySideEqualsInOrderBitForBit) {
  struct Case {
    const char* name;
    td::GaugingTable table;
    std::uint32_t seed;
  };
  const Case cases[] = {
      {"every window search accepts", td::SlopeChangeAtStage(40), 2024},
      {"rounds keep the windows of the round before", WideScatter(), 2024},
      {"rounds keep the windows of the round before", WideScatter(), 77},
      {"the full data accepts no window", OneOverflowingRow(), 2024},
      {"three rows", td::SlopeChangeAtStage(3), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Random15 in_order(c.seed);
    const BootstrapResult expected = BootstrapFit(c.table.Rows(), in_order, {.threads = 1});
    const int next_draw = in_order.Next();
    for (unsigned threads : {2u, 3u, 8u, kBootstrapFits}) {
      Random15 random(c.seed);
      const BootstrapResult r = BootstrapFit(c.table.Rows(), random, {.threads = threads});
      EXPECT_EQ(Bits(r), Bits(expected)) << threads << " threads";
      EXPECT_EQ(random.Next(), next_draw) << "the draws taken from the generator";
    }
  }
  // The table of the last but one case: neither two-segment model has a window to report.
  Random15 random(2024);
  const BootstrapResult r = BootstrapFit(OneOverflowingRow().Rows(), random, {.threads = 4});
  EXPECT_EQ(r.widths[0], 0);
  EXPECT_EQ(r.widths[1], 0);
}

TEST(BootstrapRoundsTest, ThreadsStayWithinTheFits) {
  const unsigned own = BootstrapThreads(0);
  EXPECT_GE(own, 1u);
  EXPECT_LE(own, kBootstrapFits);
  EXPECT_EQ(BootstrapThreads(1000), kBootstrapFits);
}

}  // namespace
}  // namespace statvane
