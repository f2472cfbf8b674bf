// MergeData: the order of the sources, the groups and their summaries, and Results.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include "analysisdata/analysis_data_test_util.h"

namespace tessaronlib {
namespace {

using namespace testing;

// A "Time" of this value makes a start time that counts as 0.0 when sources are sorted, yet
// Results still hold it as a valid row, as the case with sources p, n, q and m shows.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One source that PageOf adds to a fresh page: an empty `columns` gives a session with no table,
// which BuildGroups skips.
struct Source {
  std::string name;
  std::optional<LONG> group;  // none: no "Group" item
  std::vector<Col> columns;
  Variant use = Variant();  // "UseData"; empty: no item
};

// A column of Results: its values in `unit` ("" for its storage unit) and its mask.
struct Expect {
  std::string column;
  std::vector<double> values;
  // One byte per row, compared whole with Mask(): 1 for a valid row, 0 for an invalid one.
  std::vector<BYTE> mask;
  std::string unit = "";
};

// Writes "Group" and "UseData" before AddSource so the source is added with them; a source without
// a group has the item removed afterwards, which makes it group 0 in the merge.
ComPtr<IAnalysisData> PageOf(const std::vector<Source>& sources) {
  auto page = NewPage();
  for (const Source& s : sources) {
    auto session = Session(s.columns.empty() ? nullptr : Table(s.columns).get());
    auto info = InfoOf(session.get());
    if (s.group) Put(info.get(), "Group", Variant(*s.group));
    if (!s.use.IsEmpty()) Put(info.get(), "UseData", s.use);
    EXPECT_EQ(page->AddSource(s.name, AsDispatch(session.get()).get()), S_OK);
    if (!s.group) info->Remove(Variant("Group"));  // AddSource gave it one
  }
  return page;
}

// NaN never equals itself, so an expected NaN only asks for a NaN. Other values get a tolerance of
// 1e-9 times their size, at least 1e-9; for 50400 that is 5.04e-5.
void ExpectColumns(ISampleTable* table, const std::vector<Expect>& columns) {
  for (const Expect& e : columns) {
    SCOPED_TRACE(e.column);
    ASSERT_TRUE(FindColumn(table, e.column));
    const auto values = Values(table, e.column, e.unit);
    ASSERT_EQ(values.size(), e.values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (std::isnan(e.values[i])) {
        EXPECT_TRUE(std::isnan(values[i])) << "row " << i;
      } else {
        EXPECT_NEAR(values[i], e.values[i], 1e-9 * std::max(1.0, std::abs(e.values[i])))
            << "row " << i;
      }
    }
    EXPECT_EQ(Mask(table, e.column), e.mask);
  }
}

Col Time(std::vector<double> v, std::vector<BYTE> mask = {}) {
  return {"Time", "", "VariantDate", std::move(v), std::move(mask)};
}
Col Stage(std::vector<double> v, std::vector<BYTE> mask = {}) {
  return {"Stage", "m", "DOUBLE", std::move(v), std::move(mask)};
}
// The unit is the column's storage unit; "min" keeps the summary Duration in minutes.
Col Duration(std::vector<double> v, std::string unit = "s", std::vector<BYTE> mask = {}) {
  return {"Duration", std::move(unit), "DOUBLE", std::move(v), std::move(mask)};
}
Col Discharge(std::vector<double> v, std::vector<BYTE> mask = {}) {
  return {"TotalDischarge", "m^3/s", "DOUBLE", std::move(v), std::move(mask)};
}
Col Velocity(std::vector<double> v) { return {"VelocityX", "m/s", "DOUBLE", std::move(v)}; }

// Each case builds a page, merges it twice and checks the source order and the one table of
// Results.
TEST(AnalysisDataMergeTest, SourcesGroupsAndResults) {
  struct Case {
    const char* what;
    std::vector<Source> sources;
    std::vector<std::string> order;  // the source names after the merge
    LONG rows;
    std::vector<Expect> columns;
    // Runs once after both merges, on the same page.
    std::function<void(IAnalysisData*)> also = nullptr;
  };
  // 500 rows of a one-source group. The times step by 1/1440 of a day, one minute in VariantDate
  // days. The group column holds 7 in row 0 and -1 below, and its mask is valid only in row 0, as
  // WriteGroupNumber writes it.
  std::vector<double> many(500), many_groups(500, -1.0), many_times(500);
  std::vector<BYTE> first_only(500, 0);
  for (int i = 0; i < 500; ++i) {
    many[i] = 0.01 * i;
    many_times[i] = 40000.0 + i / 1440.0;
  }
  many_groups[0] = 7;
  first_only[0] = 1;
  // Worked summaries. With times 100.0 and 100.5 days and durations 3600 and 7200 s, the latest
  // end is 100.5 days plus 7200 s, so Duration is 43200 + 7200 = 50400 s. With Duration only in
  // the earlier table, the later member ends at its own start, 100.5: 43200 s. In minutes, 50400 s
  // is kept as 840. With a's time screened, b starts the span at 100.5 and c ends it at 100.75
  // (its invalid duration adds nothing): 21600 s. In the same case the Stage mean of the valid
  // values 2.0 and 3.0 is 2.5. In the last cases, m's smallest time -1.0 sorts it first, and q's
  // missing Time is an invalid 0.0.
  const Case cases[] = {
      {"a page without sources", {}, {}, 0, {}},
      {"unused and empty sources",
       {
           {"off", 1, {Time({1.0}), Stage({1.0})}, Variant(false)},
           {"none", 2, {}},
           {"no rows", 3, {Time({}), Stage({})}},
       },
       {"none", "no rows", "off"},
       0,
       {}},
      {"groups 3 and 1 start at 2.0 and 1.0: group 1 first",
       {
           {"three", 3, {Time({2.0}), Stage({1.0})}},
           {"one", 1, {Time({1.0}), Stage({2.0})}},
       },
       {"one", "three"},
       2,
       {
           {"Time", {1.0, 2.0}, {1, 1}},
           {"Stage", {2.0, 1.0}, {1, 1}},
           {"GroupNumber", {1, 3}, {1, 1}},
       },
       [](IAnalysisData* page) {
         // Also checks the source names through the page's own getter, not just the test helper.
         std::string first;
         page->get_SourceName(0, &first);
         EXPECT_EQ(first, "one");
       }},
      {"two one-row tables in one group",
       {
           {"b", 4, {Time({100.5}), Duration({7200}), Stage({2.0})}},
           {"a", 4, {Time({100.0}), Duration({3600}), Stage({1.0})}},
       },
       {"a", "b"},
       1,
       {
           {"Time", {100.0}, {1}},
           {"Duration", {50400}, {1}},
           {"Stage", {1.5}, {1}},
           {"GroupNumber", {4}, {1}},
       }},
      {"Duration only in the later table",
       {
           {"a", 1, {Time({100.0}), Stage({1.0})}},
           {"b", 1, {Time({100.5}), Duration({7200}), Stage({2.0})}},
       },
       {"a", "b"},
       1,
       {{"Duration", {50400}, {1}}, {"Time", {100.0}, {1}}}},
      {"Duration only in the earlier table",
       {
           {"a", 1, {Time({100.0}), Duration({3600}), Stage({1.0})}},
           {"b", 1, {Time({100.5}), Stage({2.0})}},
       },
       {"a", "b"},
       1,
       {{"Duration", {43200}, {1}}}},
      {"Duration kept in minutes",
       {
           {"a", 1, {Time({100.0}), Duration({60}, "min")}},
           {"b", 1, {Time({100.5}), Duration({120}, "min")}},
       },
       {"a", "b"},
       1,
       {{"Duration", {840}, {1}}, {"Duration", {50400}, {1}, "s"}}},
      {"a screened second gauging leaves the first's discharge",
       {
           {"a", 5, {Time({100.0}), Discharge({8.51})}},
           {"b", 5, {Time({100.5}), Discharge({9.61}, {0})}},
       },
       {"a", "b"},
       1,
       {{"TotalDischarge", {8.51}, {1}}}},
      {"a screened first gauging leaves the second's, valid",
       {
           {"a", 5, {Time({100.0}), Discharge({8.51}, {0})}},
           {"b", 5, {Time({100.5}), Discharge({9.61})}},
       },
       {"a", "b"},
       1,
       {{"TotalDischarge", {9.61}, {1}}}},
      {"both screened: the mean of both, invalid",
       {
           {"a", 5, {Time({100.0}), Discharge({8.51}, {0})}},
           {"b", 5, {Time({100.5}), Discharge({9.61}, {0})}},
       },
       {"a", "b"},
       1,
       {{"TotalDischarge", {9.06}, {0}}}},
      {"a member whose time is screened takes no part in the span",
       {
           {"a", 6, {Time({100.0}, {0}), Duration({86400}, "s", {0}), Stage({1.0}, {0})}},
           {"b", 6, {Time({100.5}), Duration({600}), Stage({2.0})}},
           {"c", 6, {Time({100.75}), Duration({600}, "s", {0}), Stage({3.0})}},
       },
       {"a", "b", "c"},
       1,
       {
           {"Time", {100.5}, {1}},
           {"Duration", {21600}, {1}},
           {"Stage", {2.5}, {1}},
       }},
      {"a column only the second table has: row 0 only",
       {
           {"a", 2, {Time({1.0, 1.25}), Stage({1.0, 5.0}, {1, 0})}},
           {"b", 2, {Time({1.5}), Stage({3.0}), Velocity({0.7})}},
       },
       {"a", "b"},
       2,
       {
           {"Time", {1.0, 1.25}, {1, 1}},
           {"Stage", {2.0, 5.0}, {1, 0}},
           {"VelocityX", {0.7, 0.0}, {1, 0}},
           {"GroupNumber", {2, -1}, {1, 0}},
       }},
      {"a column only one group has",
       {
           {"a", 1, {Time({1.0}), Stage({1.0})}},
           {"b", 2, {Time({2.0}), Stage({2.0}), Velocity({0.7})}},
           {"c", 3, {Time({3.0}), Stage({3.0})}},
       },
       {"a", "b", "c"},
       3,
       {
           {"Stage", {1.0, 2.0, 3.0}, {1, 1, 1}},
           {"VelocityX", {0.0, 0.7, 0.0}, {0, 1, 0}},
       }},
      {"equal starts keep their order",
       {
           {"x", 1, {Time({5.0}), Stage({1.0})}},
           {"y", 2, {Time({5.0}), Stage({2.0})}},
           {"z", 3, {Time({1.0}), Stage({3.0})}},
           {"w", 4, {Time({5.0}), Stage({4.0})}},
       },
       {"z", "x", "y", "w"},
       4,
       {{"Stage", {3.0, 1.0, 2.0, 4.0}, {1, 1, 1, 1}}}},
      {"a start that is not a number counts as 0.0",
       {
           {"p", 1, {Time({1.0}), Stage({1.0})}},
           {"n", 2, {Time({kNaN}), Stage({2.0})}},
           {"q", 3, {Stage({3.0})}},
           {"m", 4, {Time({kNaN, -1.0}), Stage({4.0, 5.0})}},
       },
       {"m", "n", "q", "p"},
       5,
       {
           {"Stage", {4.0, 5.0, 2.0, 3.0, 1.0}, {1, 1, 1, 1, 1}},
           {"Time", {kNaN, -1.0, kNaN, 0.0, 1.0}, {1, 1, 1, 0, 1}},
       }},
      {"no Group is group 0; any non-zero UseData is used",
       {
           {"a", std::nullopt, {Time({1.0}), Stage({1.0})}, Variant(LONG{1})},
           {"b", 0, {Time({2.0}), Stage({3.0})}, Variant(LONG{-1})},
       },
       {"a", "b"},
       1,
       {{"Stage", {2.0}, {1}}, {"GroupNumber", {0}, {1}}}},
      {"a one-source group of 500 rows",
       {
           {"big", 7, {Time(many_times), Stage(many)}},
       },
       {"big"},
       500,
       {
           {"Stage", many, std::vector<BYTE>(500, 1)},
           {"GroupNumber", many_groups, first_only},
       },
       [&](IAnalysisData* page) {
         // The number is written into the source's own working table, once.
         auto own = TableAt(SourceSession(page, 0).get(), 0);
         // After two merges the working table has one GroupNumber column: the second merge finds
         // the column already there and reuses it.
         EXPECT_EQ(ColumnNames(own.get()),
                   (std::vector<std::string>{"Time", "Stage", "GroupNumber"}));
         ExpectColumns(own.get(), {{"GroupNumber", many_groups, first_only}});
         LONG option = -1;
         VARIANT_BOOL shown = VARIANT_FALSE;
         auto column = RequireColumn(own.get(), "GroupNumber");
         column->get_LongOption(&option);
         column->get_BoolOption(&shown);
         // The options WriteGroupNumber sets on the column: a long option of 0 and a bool option
         // of true.
         EXPECT_EQ(option, 0);
         EXPECT_EQ(shown, VARIANT_TRUE);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto page = PageOf(c.sources);
    // A second merge gives the same Results.
    for (int round = 0; round < 2; ++round) {
      // Starts false so the check below shows that MergeData sets it.
      VARIANT_BOOL merged = VARIANT_FALSE;
      ASSERT_EQ(page->MergeData(&merged), S_OK);
      EXPECT_EQ(merged, VARIANT_TRUE);
      // The sorted order is kept in the page, so the second round sorts already ordered sources;
      // equal starts keep their order, so the result is the same.
      EXPECT_EQ(SourceNames(page.get()), c.order);
      auto results = ResultsOf(page.get());
      // MergeData removes every table of Results before adding its own, so repeated merges still
      // leave exactly one.
      ASSERT_EQ(TableCount(results.get()), 1);
      auto table = TableAt(results.get(), 0);
      EXPECT_EQ(RowCount(table.get()), c.rows);
      if (c.rows == 0) {
        // With no group that has rows, Results get a new empty table, with no columns.
        EXPECT_EQ(ColumnCount(table.get()), 0);
      }
      ExpectColumns(table.get(), c.columns);
    }
    if (c.also) c.also(page.get());
  }
}

// VelocityX uses the settings' DisplayUnit, ft/s. Stage keeps the display unit of the first
// group's table, ft, because Results are a copy of that table's columns.
TEST(AnalysisDataMergeTest, ResultsTakeTheColumnSettingsAndTheFirstGroupsFormat) {
  auto page = NewPage();
  auto settings = SettingsOf(page.get());
  Put(Child(settings.get(), "VelocityX").get(), "DisplayUnit", Variant("ft/s"));
  auto first = Table({Time({1.0}), Stage({1.0})});
  ComPtr<IColumnFormat> format;
  RequireColumn(first.get(), "Stage")->get_Format(format.put());
  format->put_DisplayUnitName("ft");
  AddSource(page.get(), "a", first.get(), 1);
  AddSource(page.get(), "b", Table({Time({2.0}), Stage({2.0}), Velocity({0.3048})}).get(), 2);
  VARIANT_BOOL merged = VARIANT_FALSE;
  ASSERT_EQ(page->MergeData(&merged), S_OK);
  auto table = TableAt(ResultsOf(page.get()).get(), 0);
  ExpectColumns(table.get(),
                {{"Stage", {1.0, 2.0}, {1, 1}}, {"VelocityX", {0.0, 0.3048}, {0, 1}, "m/s"}});
  Variant shown;
  RequireColumn(table.get(), "VelocityX")->get_Value(1, &shown);
  EXPECT_NEAR(shown.dblVal(), 1.0, 1e-12);  // in ft/s, from the settings
  RequireColumn(table.get(), "Stage")->get_Value(1, &shown);
  // The stored 2.0 m is shown in ft: 2.0 / 0.3048.
  EXPECT_NEAR(shown.dblVal(), 2.0 / 0.3048, 1e-12);  // in ft, as the first table shows it
}

TEST(AnalysisDataMergeTest, AFailedReadEndsTheMergeWithItsError) {
  auto page = NewPage();
  AddSource(page.get(), "a", Table({Time({1.0}), Stage({1.0})}).get(), 1);
  // A "Group" of text that cannot be read as a number makes BuildGroups fail before any merging.
  Put(SourceInfo(page.get(), 0).get(), "Group", Variant("first"));
  VARIANT_BOOL merged = VARIANT_FALSE;
  // The Boundary turns the raised error into MergeData's HRESULT. It also sets error information
  // with the IAnalysisData IID and a description that names the item.
  EXPECT_EQ(page->MergeData(&merged), DISP_E_TYPEMISMATCH);
  const auto info = GetErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->iid, IAnalysisData::kIid);
  EXPECT_NE(info->description.find("Group"), std::string::npos);
}

}  // namespace
}  // namespace tessaronlib
