#include "session/session_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace tessaron {
namespace {

TEST(SessionNames, FileNamePartSplitsOnBothSeparators) {
  const struct {
    const char* name;
    const char* part;
  } cases[] = {
      {"/data/Site A.csv", "Site A.csv"},
      {"D:\\Data\\Site A.csv", "Site A.csv"},
      {"a\\b/c.txt", "c.txt"},
      {"plain.csv", "plain.csv"},
      {"../x", "x"},
      {"folder/", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FileNamePart(c.name), c.part) << c.name;
}

TEST(SessionNames, LeadingIntegerReadsLikeTheNumberingRule) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const struct {
    const char* name;
    std::int64_t value;
  } cases[] = {
      {"00007", 7},
      {"  12abc", 12},
      {"-3x", -3},
      {"+4", 4},
      {"abc", 0},
      {"", 0},
      {"0003.jpg", 3},
      {"2147483648", 2147483648LL},
      {"99999999999999999999999", kMax},
      {"- 5", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(LeadingInteger(c.name), c.value) << c.name;
}

TEST(SessionNames, ZeroPaddedKeepsLongerNumbersWhole) {
  EXPECT_EQ(ZeroPadded(8, 5), "00008");
  EXPECT_EQ(ZeroPadded(4, 4), "0004");
  EXPECT_EQ(ZeroPadded(123456, 5), "123456");
  EXPECT_EQ(ZeroPadded(-1, 5), "-0001");
}

}  // namespace
}  // namespace tessaron
