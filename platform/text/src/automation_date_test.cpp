/*
 * These tests cover conversion between calendar parts and a day-count date, where 0.0 is midnight
 * on 1899-12-30 and the fraction is the time of day. Each known date goes through DateFromParts
 * and back through PartsFromDate. Invalid parts and out-of-range dates must give nullopt.
 * PartsFromDate rounds to the millisecond and DateText rounds to the second, and both carry into
 * the next minute or day. Years run from 100 to 9999.
 */
#include "text/automation_date.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace text {
namespace {

// The time fields default to midnight, so a call with three arguments names a whole day.
DateParts Parts(int y, int mo, int d, int h = 0, int mi = 0, double s = 0) {
  return DateParts{y, mo, d, h, mi, s};
}

// ASSERT_TRUE returns only from this helper. On nullopt the field checks are skipped, but the
// calling test goes on.
void ExpectParts(const std::optional<DateParts>& p, const DateParts& want) {
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->year, want.year);
  EXPECT_EQ(p->month, want.month);
  EXPECT_EQ(p->day, want.day);
  EXPECT_EQ(p->hour, want.hour);
  EXPECT_EQ(p->minute, want.minute);
  // Seconds may be fractional, so they are compared within a few ULPs rather than exactly.
  EXPECT_DOUBLE_EQ(p->second, want.second);
}

TEST(AutomationDate, KnownDates) {
  // Each date below is checked in both directions. For -2.75, the integer part -2 is 1899-12-28
  // and the fraction 0.75 runs forward to 18:00, so the magnitudes add up and do not cancel.
  const struct {
    DateParts parts;
    double date;
  } cases[] = {
      {Parts(1899, 12, 30), 0.0},
      {Parts(1899, 12, 31), 1.0},
      {Parts(1900, 1, 1), 2.0},
      {Parts(1900, 3, 1), 61.0},  // 1900 is no leap year in the proleptic calendar
      {Parts(2007, 7, 25, 12), 39288.5},
      {Parts(2000, 2, 29, 18), 36585.75},
      {Parts(1899, 12, 30, 12), 0.5},
      // Before the epoch the integer part counts back and the fraction runs forward.
      {Parts(1899, 12, 29), -1.0},
      {Parts(1899, 12, 29, 6), -1.25},
      {Parts(1899, 12, 28, 18), -2.75},
      {Parts(1800, 1, 1), -36522.0},
      {Parts(100, 1, 1), -657434.0},
      {Parts(9999, 12, 31, 23, 59, 59), 2958465.0 + 86399.0 / 86400.0},
  };
  for (const auto& c : cases) {
    // Labels any failure in the loop with the date under test.
    SCOPED_TRACE(c.date);
    const auto d = DateFromParts(c.parts);
    ASSERT_TRUE(d.has_value());
    EXPECT_DOUBLE_EQ(*d, c.date);
    ExpectParts(PartsFromDate(c.date), c.parts);
  }
}

// -0.5 truncates toward zero to day 0, and its fraction 0.5 is noon of that day.
TEST(AutomationDate, NegativeFractionBeforeDayOneIsTheEpochDay) {
  // -0.5 has integer part 0: the epoch day itself, at noon.
  ExpectParts(PartsFromDate(-0.5), Parts(1899, 12, 30, 12));
}

TEST(AutomationDate, RoundTripOfParts) {
  // The years cover both ends of the range, 1900 (no leap year) and 2000 (a leap year). Days stop
  // at 28 so every month is valid, and 12.5 seconds checks that fractional seconds survive the
  // round trip.
  for (int y : {100, 1582, 1899, 1900, 1904, 2000, 2024, 9999}) {
    for (int m : {1, 2, 6, 12}) {
      for (int d : {1, 15, 28}) {
        for (int h : {0, 1, 12, 23}) {
          const DateParts p = Parts(y, m, d, h, 37, 12.5);
          const auto date = DateFromParts(p);
          ASSERT_TRUE(date.has_value());
          ExpectParts(PartsFromDate(*date), p);
        }
      }
    }
  }
}

TEST(AutomationDate, RoundsToTheMillisecondWithCarry) {
  // Half a millisecond before midnight rounds to the next day.
  ExpectParts(PartsFromDate(1.0 - 0.4 / 86'400'000), Parts(1899, 12, 31));
  // This value equals -2 plus 0.4 ms. Its integer part is -1 (1899-12-29), and its time is
  // 86399.9996 s, which rounds to 86400.000 and carries into 1899-12-30.
  ExpectParts(PartsFromDate(-1.0 - (1.0 - 0.4 / 86'400'000)), Parts(1899, 12, 30));
  // 59.9996 s rounds to 60.000, which carries into the minute.
  ExpectParts(PartsFromDate(2.0 + (59.9996 / 86400)), Parts(1900, 1, 1, 0, 1, 0));
  // 1.2344 s rounds down to 1.234 at millisecond precision.
  ExpectParts(PartsFromDate(2.0 + (1.2344 / 86400)), Parts(1900, 1, 1, 0, 0, 1.234));
}

TEST(AutomationDate, RefusesInvalidParts) {
  // Each entry breaks one rule: the year must be 100–9999, the month 1–12, the day within its
  // month, the hour 0–23, the minute 0–59, and the seconds in [0, 60) and not NaN.
  const DateParts bad[] = {
      Parts(99, 12, 31),
      Parts(10000, 1, 1),
      Parts(2001, 2, 29),
      Parts(1900, 2, 29),
      Parts(2000, 13, 1),
      Parts(2000, 0, 1),
      Parts(2000, 4, 31),
      Parts(2000, 1, 0),
      Parts(2000, 1, 1, 24),
      Parts(2000, 1, 1, -1),
      Parts(2000, 1, 1, 0, 60),
      Parts(2000, 1, 1, 0, 0, 60.0),
      Parts(2000, 1, 1, 0, 0, -0.001),
      Parts(2000, 1, 1, 0, 0, std::numeric_limits<double>::quiet_NaN()),
  };
  for (const auto& p : bad) EXPECT_FALSE(DateFromParts(p).has_value());
  // 2000-02-29 is accepted, so the 2001 and 1900 refusals above come from the leap-year rule
  // alone.
  EXPECT_TRUE(DateFromParts(Parts(2000, 2, 29)).has_value());
}

TEST(AutomationDate, RefusesDatesOutOfRange) {
  // Each value here lies beyond an end of the range by at least one day, or is not finite.
  EXPECT_FALSE(PartsFromDate(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_FALSE(PartsFromDate(std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(PartsFromDate(-657435.0));  // 0099-12-31
  EXPECT_FALSE(PartsFromDate(2958466.0));  // 10000-01-01
  EXPECT_FALSE(PartsFromDate(1e300));
}

TEST(AutomationDate, DateTextRoundsToTheNearestSecond) {
  // Rounds to the whole second, not the millisecond. For example, 86399.6 s rounds to 86400 and
  // moves the text to the next day, while kUnlessMidnight drops a time that rounds to 00:00:00.
  constexpr double kSecond = 1.0 / 86400;
  const struct {
    double date;
    TimeOfDay time;
    const char* text;
  } cases[] = {
      {39288.5, TimeOfDay::kUnlessMidnight, "2007-07-25 12:00:00"},
      {2.0, TimeOfDay::kUnlessMidnight, "1900-01-01"},
      {2.0, TimeOfDay::kAlways, "1900-01-01 00:00:00"},
      {-1.25, TimeOfDay::kAlways, "1899-12-29 06:00:00"},
      {2.0 + 86399.4 * kSecond, TimeOfDay::kAlways, "1900-01-01 23:59:59"},
      {2.0 + 86399.6 * kSecond, TimeOfDay::kAlways, "1900-01-02 00:00:00"},
      {2.0 + 86399.6 * kSecond, TimeOfDay::kUnlessMidnight, "1900-01-02"},
      {2.0 + 59.5 * kSecond, TimeOfDay::kAlways, "1900-01-01 00:01:00"},
      {2.0 + 0.4 * kSecond, TimeOfDay::kUnlessMidnight, "1900-01-01"},
      // Before the epoch the time of day still runs forward, and carries into the next day.
      {-1.0 - 86399.6 * kSecond, TimeOfDay::kAlways, "1899-12-30 00:00:00"},
      {-2.0 - 3599.5 * kSecond, TimeOfDay::kAlways, "1899-12-28 01:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(DateText(c.date, c.time), c.text) << c.date;
  EXPECT_EQ(DateText(std::numeric_limits<double>::quiet_NaN(), TimeOfDay::kAlways), std::nullopt);
  EXPECT_EQ(DateText(2958466.0, TimeOfDay::kAlways), std::nullopt);  // 10000-01-01
  // 9999-12-31 23:59:59.6 rounds into the year 10000, so even this in-range date has no text.
  EXPECT_EQ(DateText(2958465.0 + 86399.6 * kSecond, TimeOfDay::kAlways), std::nullopt);
}

}  // namespace
}  // namespace text
