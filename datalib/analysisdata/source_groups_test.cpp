#include "analysisdata/source_groups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tessaronlib {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(StartTimeOrderTest, AscendingStableAndUnreadableStartsCountAsZero) {
  struct Case {
    std::vector<double> starts;
    std::vector<std::size_t> order;
  };
  const Case cases[] = {
      {{}, {}},
      {{2.0, 1.0}, {1, 0}},
      {{1.0, 1.0, 0.5, 1.0}, {2, 0, 1, 3}},    // equal starts keep their order
      {{1.0, kNaN, -1.0, 0.0}, {2, 1, 3, 0}},  // NaN is 0.0, before the later 0.0
      {{kInf, 0.5, -kInf}, {0, 2, 1}},         // so are infinities
  };
  for (const Case& c : cases) EXPECT_EQ(StartTimeOrder(c.starts), c.order);
}

TEST(GroupByNumberTest, GroupsInOrderOfFirstAppearance) {
  const std::vector<std::int32_t> numbers = {3, 1, 3, 0, 1, -1};
  const auto groups = GroupByNumber(numbers);
  ASSERT_EQ(groups.size(), 4u);
  const std::vector<std::pair<std::int32_t, std::vector<std::size_t>>> want = {
      {3, {0, 2}}, {1, {1, 4}}, {0, {3}}, {-1, {5}}};
  for (std::size_t g = 0; g < want.size(); ++g) {
    EXPECT_EQ(groups[g].number, want[g].first);
    EXPECT_EQ(groups[g].members, want[g].second);
  }
  EXPECT_TRUE(GroupByNumber({}).empty());
}

TEST(GroupTimeSpanTest, EachTimePairsWithItsOwnTablesDuration) {
  struct Case {
    const char* what;
    std::vector<double> times, durations;
    double start, seconds;
  };
  const Case cases[] = {
      {"two timed members", {100.0, 100.5}, {3600, 7200}, 100.0, 50400},
      {"only the second has a duration", {100.0, 100.5}, {0, 7200}, 100.0, 50400},
      {"only the first has a duration", {100.0, 100.5}, {7200, 0}, 100.0, 43200},
      {"a member's end inside another's", {100.0, 100.5}, {86400, 60}, 100.0, 86400},
      {"later member first", {100.5, 100.0}, {0, 0}, 100.0, 43200},
      {"before the epoch", {-10.0, -9.5}, {0, 0}, -10.0, 43200},
      {"an unreadable member is passed over", {kNaN, 100.0}, {0, 60}, 100.0, 60},
  };
  for (const Case& c : cases) {
    const TimeSpan span = GroupTimeSpan(c.times, c.durations);
    EXPECT_DOUBLE_EQ(span.start, c.start) << c.what;
    EXPECT_NEAR(span.seconds(), c.seconds, 1e-5) << c.what;
  }
  const TimeSpan none = GroupTimeSpan(std::vector<double>{kNaN}, std::vector<double>{0.0});
  EXPECT_TRUE(std::isnan(none.start) && std::isnan(none.end));
}

TEST(GroupMeanTest, SumOfValueOverCount) {
  EXPECT_DOUBLE_EQ(GroupMean(std::vector<double>{1.0, 2.0}), 1.5);
  EXPECT_DOUBLE_EQ(GroupMean(std::vector<double>{-3.0, 0.0, 6.0}), 1.0);
  EXPECT_EQ(GroupMean({}), 0.0);
}

}  // namespace
}  // namespace tessaronlib
