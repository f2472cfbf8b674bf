/*
 * Checks MakeVariantDate against known automation dates, and that invalid parts give 0.0 and only
 * each part's low 16 bits count.
 */
#include "common/variant_date.h"

#include <gtest/gtest.h>

namespace {

TEST(MakeVariantDate, PartsToAutomationDates) {
  // 6:00 on 1899-12-29 is -1.25: the day part goes negative while the time fraction adds to its
  // size; year 99 is rejected rather than read as 1999.
  const struct {
    std::int32_t y, mo, d, h, mi, s;
    double want;
  } cases[] = {
      {1899, 12, 30, 0, 0, 0, 0.0},
      {1900, 1, 1, 12, 0, 0, 2.5},
      {2024, 2, 29, 6, 0, 0, 45351.25},
      {1899, 12, 29, 6, 0, 0, -1.25},
      {2023, 13, 1, 0, 0, 0, 0.0},  // month 13
      {2023, 2, 29, 0, 0, 0, 0.0},  // not a leap year
      {2023, 1, 1, 24, 0, 0, 0.0},
      {2023, 1, 1, 0, 60, 0, 0.0},
      {2023, 1, 1, 0, 0, 60, 0.0},
      {99, 1, 1, 0, 0, 0, 0.0},
      {0x10000 + 1900, 0x20000 + 1, 1, 12, 0, 0, 2.5},  // only the low 16 bits count
      {1900, -1, 1, 0, 0, 0, 0.0},                      // 0xFFFF
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s);
    EXPECT_DOUBLE_EQ(MakeVariantDate(c.y, c.mo, c.d, c.h, c.mi, c.s), c.want);
  }
}

}  // namespace
