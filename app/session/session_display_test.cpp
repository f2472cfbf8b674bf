// Display units: column settings applied to new sources and written back on close, the
// summary entries, and the report user stage.
#include <gtest/gtest.h>

#include <string>

#include "base/units.h"
#include "session/column_display.h"
#include "session/session.h"
#include "session/session_test_util.h"

namespace tessaron {
namespace {

using namespace testing;

// A column without a format fails the check without stopping the test, and the format is returned
// as received.
ComPtr<IColumnFormat> Format(ISampleColumn* column) {
  ComPtr<IColumnFormat> format;
  EXPECT_EQ(column->get_Format(format.put()), S_OK);
  return format;
}

// An empty name means the column has no display unit.
std::string DisplayUnit(ISampleColumn* column) {
  ComPtr<IUnit> unit;
  Format(column)->get_DisplayUnit(unit.put());
  std::string name;
  if (unit) unit->get_Name(&name);
  return name;
}

LONG Decimals(ISampleColumn* column) {
  // The -1 stays if get_Decimals does not set the value, so a missing count never passes as a real
  // one.
  LONG decimals = -1;
  Format(column)->get_Decimals(&decimals);
  return decimals;
}

using DisplayTest = SessionFixture;

TEST_F(DisplayTest, NewSourceTakesTheColumnSettings) {
  // Each case sets the program's column settings for "Stage" and checks what a new source's Stage
  // column shows. The table expects 3 decimals when decimals are missing, too high (40) or not a
  // number, no display unit for "m/s", and an empty unit to stay empty.
  const struct {
    const char* what;
    Variant unit;      // empty: no "DisplayUnit"
    Variant decimals;  // empty: no "Decimals"
    const char* shown_unit;
    LONG shown_decimals;
  } cases[] = {
      {"feet, two decimals", Variant("ft"), Variant(LONG{2}), "ft", 2},
      {"no decimals given", Variant("ft"), Variant(), "ft", 3},
      {"an empty unit", Variant(""), Variant(LONG{1}), "", 1},
      {"a unit of another quantity", Variant("m/s"), Variant(LONG{4}), "", 4},
      {"too many decimals", Variant("ft"), Variant(LONG{40}), "ft", 3},
      {"decimals that are no number", Variant("cm"), Variant("many"), "cm", 3},
  };
  for (const auto& c : cases) {
    // Clearing first keeps one case's settings, and anything written back when the previous
    // sessions closed, out of the next case.
    Check<ICollection>(Columns()->Clear());
    auto stage = Child(Columns().get(), "Stage");
    // An empty Variant means the key is left out, not that an empty value is stored.
    if (!c.unit.IsEmpty()) Put(stage.get(), "DisplayUnit", c.unit);
    if (!c.decimals.IsEmpty()) Put(stage.get(), "Decimals", c.decimals);
    CSession& session = NewSession();
    ASSERT_TRUE(session.AddSourceData("ContinuousQ", "a.csv", Series(3).get(), nullptr)) << c.what;
    auto table = TableAt(SourceSession(session.GetPage("ContinuousQ").get(), 0).get(), 0);
    auto column = RequireColumn(table.get(), "Stage");
    EXPECT_EQ(DisplayUnit(column.get()), c.shown_unit) << c.what;
    EXPECT_EQ(Decimals(column.get()), c.shown_decimals) << c.what;
    ComPtr<ICollection> properties;
    column->get_Properties(properties.put());
    // The column's properties must be the same collection as the program settings' "Stage" child,
    // not a copy.
    EXPECT_EQ(properties, stage) << c.what;  // shared with the program settings
    // Each case's sessions are deleted before the next case starts.
    list.DeleteAll();
  }
}

TEST_F(DisplayTest, ClosingWritesTheLastPagesSettingsBack) {
  // Both pages have a Stage column. The first is set to cm with 4 decimals and the later one to ft
  // with 2, so the settings written back after closing show that the later page wins.
  CSession& session = NewSession();
  ASSERT_TRUE(session.AddSourceData("Stage-Area", "a.csv",
                                    Table({{"Stage", "m", "DOUBLE", {1.0}}}).get(), nullptr));
  ASSERT_TRUE(session.AddSourceData("ContinuousQ", "b.csv", Series(3).get(), nullptr));
  const struct {
    const char* page;
    const char* unit;
    LONG decimals;
  } shown[] = {{"Stage-Area", "cm", 4}, {"ContinuousQ", "ft", 2}};
  for (const auto& s : shown) {
    auto results = ResultsOf(session.GetPage(s.page).get());
    auto column = RequireColumn(TableAt(results.get(), 0).get(), "Stage");
    Check<IColumnFormat>(Format(column.get())->put_DisplayUnitName(s.unit));
    Check<IColumnFormat>(Format(column.get())->put_Decimals(s.decimals));
  }
  list.DeleteAll();  // as the shell does first at shutdown
  auto stage = FindChild(Columns().get(), "Stage");
  ASSERT_TRUE(stage);
  EXPECT_EQ(Text(Peek(stage.get(), Variant("DisplayUnit"))), "ft");
  EXPECT_EQ(Peek(stage.get(), Variant("Decimals")), Variant(LONG{2}));
  // A column whose display unit was never set is written back with an empty one.
  EXPECT_EQ(Text(Peek(FindChild(Columns().get(), "VelocityX").get(), Variant("DisplayUnit"))), "");
}

TEST_F(DisplayTest, ColumnRangeIsInTheShownUnit) {
  CSession& session = NewSession();
  auto info = NewCollection();
  auto table = Table({{"Stage", "m", "DOUBLE", {1.5, 1.0, 2.0}}});
  auto stage = RequireColumn(table.get(), "Stage");
  // Without a display unit the range is in the storage unit.
  session.AddColumnRangeEntry(table.get(), info.get(), "Stage");
  // This entry is fetched only once and checked again after the second call, which shows that the
  // call updates the same entry.
  auto entry = FindChild(info.get(), "Stage");
  ASSERT_TRUE(entry);
  EXPECT_EQ(Text(Peek(entry.get(), Variant("Unit"))), "m");
  EXPECT_EQ(Number(Peek(entry.get(), Variant("Min"))), 1.0);
  EXPECT_EQ(Number(Peek(entry.get(), Variant("Max"))), 2.0);

  Check<IColumnFormat>(Format(stage.get())->put_DisplayUnitName("ft"));
  session.AddColumnRangeEntry(table.get(), info.get(), "Stage");
  EXPECT_EQ(Text(Peek(entry.get(), Variant("Name"))), "Stage");
  EXPECT_EQ(Text(Peek(entry.get(), Variant("Column"))), "Stage");
  EXPECT_EQ(Text(Peek(entry.get(), Variant("Unit"))), "ft");
  // 1.0 m times 3.28084 ft per metre; the maximum, 2.0 m, gives twice that, 6.56168.
  EXPECT_NEAR(Number(Peek(entry.get(), Variant("Min"))), 3.28084, 1e-5);
  EXPECT_NEAR(Number(Peek(entry.get(), Variant("Max"))), 6.56168, 1e-5);

  // "Area" is not in the table, so no entry appears.
  session.AddColumnRangeEntry(table.get(), info.get(), "Area");
  EXPECT_FALSE(FindChild(info.get(), "Area"));
  // The key and the column differ here, so each is checked in its own field.
  session.AddInformationEntry(info.get(), "SampleNumber", "SampleCount", "# Samples", "3");
  auto count = FindChild(info.get(), "SampleCount");
  EXPECT_EQ(Text(Peek(count.get(), Variant("Name"))), "# Samples");
  EXPECT_EQ(Text(Peek(count.get(), Variant("Column"))), "SampleNumber");
  EXPECT_EQ(Text(Peek(count.get(), Variant("Value"))), "3");
}

TEST_F(DisplayTest, ReportStageIsKeptInMetres) {
  CSession& session = NewSession();
  // Before anything is set, the stage reads as 0.
  EXPECT_EQ(session.GetReportUserStage("ft"), 0.0);
  EXPECT_TRUE(session.SetReportUserStage(10, "ft"));
  auto analysis = FindChild(FindChild(session.GetSettings().get(), "Display").get(), "Analysis");
  ASSERT_TRUE(analysis);
  // 10 ft is kept as 3.048 m, to within 1e-12.
  EXPECT_NEAR(Number(Peek(analysis.get(), Variant("ShowStage"))), 3.048, 1e-12);
  EXPECT_NEAR(session.GetReportUserStage("ft"), 10.0, 1e-12);
  EXPECT_NEAR(session.GetReportUserStage("m"), 3.048, 1e-12);
  // A unit that is no length converts nothing.
  EXPECT_NEAR(session.GetReportUserStage("m/s"), 3.048, 1e-12);
  // Text that is not a number reads back as 0, with no error.
  Put(analysis.get(), "ShowStage", Variant("high"));
  EXPECT_EQ(session.GetReportUserStage("m"), 0.0);
}

}  // namespace
}  // namespace tessaron
