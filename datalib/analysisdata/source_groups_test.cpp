/*
 * Table-driven checks of the merge arithmetic in source_groups: ordering, grouping, time span and
 * mean, each result compared with numbers worked out by hand.
 */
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
  // 3 and 1 each appear twice, so four groups remain, in the order 3, 1, 0, -1.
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

// Values of members all valid, and one with the validity of each.
std::vector<MemberValue> Valid(const std::vector<double>& values) {
  std::vector<MemberValue> members;
  for (double v : values) members.push_back({v, true});
  return members;
}

TEST(GroupTimeSpanTest, EachValidTimePairsWithItsOwnTablesDuration) {
  struct Case {
    const char* what;
    std::vector<MemberValue> times, durations;
    double start, seconds;
    bool valid = true, duration_valid = true;
  };
  const Case cases[] = {
      {"two timed members", Valid({100.0, 100.5}), Valid({3600, 7200}), 100.0, 50400},
      {"only the second has a duration", Valid({100.0, 100.5}), Valid({0, 7200}), 100.0, 50400},
      {"only the first has a duration", Valid({100.0, 100.5}), Valid({7200, 0}), 100.0, 43200},
      {"a member's end inside another's", Valid({100.0, 100.5}), Valid({86400, 60}), 100.0, 86400},
      {"later member first", Valid({100.5, 100.0}), Valid({0, 0}), 100.0, 43200},
      {"before the epoch", Valid({-10.0, -9.5}), Valid({0, 0}), -10.0, 43200},
      {"an unreadable member is passed over", Valid({kNaN, 100.0}), Valid({0, 60}), 100.0, 60},
      {"an invalid time leaves its member out",
       {{99.0, false}, {100.0, true}},
       Valid({86400 * 5, 60}),
       100.0,
       60},
      {"an invalid duration counts as none",
       {{100.0, true}, {100.5, true}},
       {{3600, true}, {86400, false}},
       100.0,
       43200},
      {"no valid duration",
       Valid({100.0, 100.5}),
       {{3600, false}, {60, false}},
       100.0,
       43200,
       true,
       false},
      {"no valid time: every member, invalid",
       {{100.0, false}, {100.5, false}},
       Valid({3600, 7200}),
       100.0,
       50400,
       false,
       false},
  };
  for (const Case& c : cases) {
    const TimeSpan span = GroupTimeSpan(c.times, c.durations);
    EXPECT_DOUBLE_EQ(span.start, c.start) << c.what;
    // Compared to within 1e-5 because turning a difference of days near 100 into seconds loses
    // some precision.
    EXPECT_NEAR(span.seconds(), c.seconds, 1e-5) << c.what;
    EXPECT_EQ(span.valid, c.valid) << c.what;
    EXPECT_EQ(span.duration_valid, c.duration_valid) << c.what;
  }
  // With only a NaN, fmin and fmax have no number to keep, so both ends stay NaN.
  const TimeSpan none = GroupTimeSpan(Valid({kNaN}), Valid({0.0}));
  EXPECT_TRUE(std::isnan(none.start) && std::isnan(none.end));
}

TEST(GroupMeanTest, MeanOfTheValidMembers) {
  struct Case {
    std::vector<MemberValue> values;
    double mean;
    bool valid;
  };
  const Case cases[] = {
      {Valid({1.0, 2.0}), 1.5, true},
      {Valid({-3.0, 0.0, 6.0}), 1.0, true},
      {{{8.51, true}, {9.61, false}}, 8.51, true},
      {{{8.51, false}, {9.61, true}}, 9.61, true},
      {{{8.51, false}, {9.61, false}}, 9.06, false},  // the mean of all, invalid
      {{}, 0.0, false},
  };
  for (const Case& c : cases) {
    const MemberValue mean = GroupMean(c.values);
    EXPECT_DOUBLE_EQ(mean.value, c.mean);
    EXPECT_EQ(mean.valid, c.valid);
  }
  // Bit for bit the sum of value / count when every member is valid.
  const std::vector<double> v = {0.1, 0.7, 1.3};
  // Compared exactly because GroupMean divides each value before summing; dividing the sum once
  // could differ in the last bit.
  EXPECT_EQ(GroupMean(Valid(v)).value, v[0] / 3 + v[1] / 3 + v[2] / 3);
}

}  // namespace
}  // namespace tessaronlib
