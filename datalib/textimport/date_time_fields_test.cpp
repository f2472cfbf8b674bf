/*
 * Tests that the date composer turns text cells for year, month, day, hour, minute and second
 * fields into one date value. It gives 0.0 when no date is fed, a part is out of range, a cell
 * holds no number, or a number is too large to fit. A single composer reused across rows must give
 * each row the value that row gives alone. Field names match regardless of ASCII case. Date builds
 * each expected value through text::DateFromParts, and Cells fills a DateCells array indexed by
 * DateField.
 */
#include "textimport/date_time_fields.h"

#include <gtest/gtest.h>

#include <iterator>

#include "text/automation_date.h"

namespace tessaronlib {
namespace {

// The expected value for the given parts; it dereferences the optional from DateFromParts, so the
// parts must make a valid date.
double Date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return *text::DateFromParts({y, mo, d, h, mi, static_cast<double>(s)});
}

// A DateCells with each listed field's cell set to its text and the rest left default; a field
// listed twice keeps its last text.
DateCells Cells(std::initializer_list<std::pair<DateField, const char*>> fields) {
  DateCells cells;
  for (const auto& [field, text] : fields) cells[static_cast<std::size_t>(field)] = text;
  return cells;
}

TEST(DateTimeFieldsTest, ComposesTheTime) {
  using F = DateField;
  // Each case pairs its cells with the composed time expected, 0.0 wherever composition must fail.
  const struct {
    const char* name;
    DateCells cells;
    double time;
  } cases[] = {
      {"yyyymmdd and hhmm", Cells({{F::kYearMonthDay, "20070301"}, {F::kHourMinute, "1230"}}),
       Date(2007, 3, 1, 12, 30)},
      {"separate parts, the second truncated",
       Cells({{F::kYear, "2007"},
              {F::kMonth, "3"},
              {F::kDay, "1"},
              {F::kHour, "12"},
              {F::kMinute, "30"},
              {F::kSecond, "45.9"}}),
       Date(2007, 3, 1, 12, 30, 45)},
      {"a date without a time", Cells({{F::kYearMonthDay, " 19991231 "}}), Date(1999, 12, 31)},
      {"no field fed", {}, 0.0},
      {"only a time", Cells({{F::kHourMinute, "1230"}}), 0.0},
      {"a cell without a number is 0", Cells({{F::kYearMonthDay, "n/a"}}), 0.0},
      {"month 13", Cells({{F::kYearMonthDay, "20071301"}}), 0.0},
      // 675430301 has the year 67543, which 16 bits would wrap to 2007.
      {"a year above 16 bits", Cells({{F::kYearMonthDay, "675430301"}}), 0.0},
      {"an hour above 16 bits", Cells({{F::kYearMonthDay, "20070301"}, {F::kHour, "65548"}}), 0.0},
      {"a long digit run", Cells({{F::kYearMonthDay, "99999999999999999999999999"}}), 0.0},
      {"a huge year", Cells({{F::kYear, "1e300"}, {F::kMonth, "1"}, {F::kDay, "1"}}), 0.0},
      {"a negative year", Cells({{F::kYearMonthDay, "-20070301"}}), 0.0},
  };
  // The case name is streamed so that a failed expectation names its case.
  for (const auto& c : cases) EXPECT_EQ(ComposeDateTime(c.cells), c.time) << c.name;
}

// One composer over many rows keeps the last day's date: each row still gives the date its
// parts give alone, across days, before 1899-12-30 and around parts that are not valid.
TEST(DateTimeFieldsTest, RowsInTurnComposeAsEachAlone) {
  using F = DateField;
  // A row fed by the yyyymmdd and hhmm fields only.
  const auto ymd = [](const char* date, const char* time) {
    return Cells({{F::kYearMonthDay, date}, {F::kHourMinute, time}});
  };
  const struct {
    DateCells cells;
    double time;
  } rows[] = {
      {ymd("20070301", "0000"), Date(2007, 3, 1)},
      {ymd("20070301", "1230"), Date(2007, 3, 1, 12, 30)},
      {ymd("20070301", "2400"), 0.0},
      {ymd("20070301", "2359"), Date(2007, 3, 1, 23, 59)},
      {ymd("20070301", "1260"), 0.0},
      {ymd("20070302", "0001"), Date(2007, 3, 2, 0, 1)},
      {ymd("18991229", "0600"), Date(1899, 12, 29, 6)},
      {ymd("18991229", "1800"), Date(1899, 12, 29, 18)},
      {ymd("18991230", "1800"), Date(1899, 12, 30, 18)},
      {ymd("20071301", "1200"), 0.0},
      {ymd("20071301", "1300"), 0.0},
      {ymd("20070229", "1200"), 0.0},
      {ymd("20080229", "1200"), Date(2008, 2, 29, 12)},
      {Cells({{F::kYear, "2008"}, {F::kMonth, "2"}, {F::kDay, "29"}, {F::kSecond, "59"}}),
       Date(2008, 2, 29, 0, 0, 59)},
      {Cells({{F::kYear, "2008"}, {F::kMonth, "2"}, {F::kDay, "29"}, {F::kSecond, "60"}}), 0.0},
      {ymd("20070301", "1230"), Date(2007, 3, 1, 12, 30)},
  };
  // One composer serves every row, so any state carried from an earlier row would surface as a
  // wrong value in a later one; for example, the invalid times on 2007-03-01 must still give 0.0
  // right after valid ones on that day.
  DateTimeComposer compose;
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(compose(rows[i].cells), rows[i].time) << "row " << i;
  }
}

// An unknown name such as "Time" gives nullopt rather than a field.
TEST(DateTimeFieldsTest, FieldNamesIgnoreAsciiCase) {
  EXPECT_EQ(DateFieldNamed("yearmonthday"), DateField::kYearMonthDay);
  EXPECT_EQ(DateFieldNamed("HOURMINUTE"), DateField::kHourMinute);
  EXPECT_EQ(DateFieldNamed("Second"), DateField::kSecond);
  EXPECT_EQ(DateFieldNamed("Time"), std::nullopt);
}

}  // namespace
}  // namespace tessaronlib
