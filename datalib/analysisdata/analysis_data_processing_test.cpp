// ProcessSourceData: the working table rebuilt from the raw table, then transformed and
// screened by the source's "Processing" rules.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "analysisdata/analysis_data_test_util.h"
#include "common/variant_date.h"

namespace tessaronlib {
namespace {

using namespace testing;

// The five times cross the end of February in a non-leap year. The last one is one second after 2
// March 00:00, so an Upper of 2 March excludes it while including row 3.
const double kTimes[] = {
    MakeVariantDate(2007, 2, 28, 12, 0, 0), MakeVariantDate(2007, 3, 1, 0, 0, 0),
    MakeVariantDate(2007, 3, 1, 12, 0, 0), MakeVariantDate(2007, 3, 2, 0, 0, 0),
    MakeVariantDate(2007, 3, 2, 0, 0, 1)};

// The raw table: five rows of "Time", "Stage" (row 1 invalid) and "VelocityX".
std::vector<Col> RawColumns() {
  // Each Col holds a name, unit, type and values, plus an optional mask in which 0 marks an
  // invalid row.
  return {{"Time", "", "VariantDate", {std::begin(kTimes), std::end(kTimes)}},
          {"Stage", "m", "DOUBLE", {-2.0, 1.0, 2.0, 3.0, 4.0}, {1, 0, 1, 1, 1}},
          {"VelocityX", "m/s", "DOUBLE", {0.0, 1.4, 1.5, 2.0, -0.1}}};
}

// The collection at `path` under `c`, each step created when missing.
ComPtr<ICollection> At(ICollection* c, std::initializer_list<const char*> path) {
  ComPtr<ICollection> node(c);
  // Child creates each missing step, so rules can be written into an empty "Processing".
  for (const char* name : path) node = Child(node.get(), name);
  return node;
}

void PutDate(ICollection* c, LONG year, LONG month, LONG day, LONG hour = 0, LONG minute = 0,
             LONG second = 0) {
  const std::pair<const char*, LONG> parts[] = {{"Year", year},     {"Month", month},
                                                {"Day", day},       {"Hour", hour},
                                                {"Minute", minute}, {"Second", second}};
  for (const auto& [name, value] : parts) Put(c, name, Variant(value));
}

// A page whose one source has the raw table of `columns` and a stale working table.
struct ProcessingFixture {
  ComPtr<IAnalysisData> page = NewPage();
  ComPtr<ISampleTable> raw;
  ComPtr<IDataSession> session;

  explicit ProcessingFixture(const std::vector<Col>& columns) : raw(Table(columns)) {
    // The one-column, one-row "Stale" working table can only become the three five-row columns if
    // processing rebuilds it.
    session = Session(Table({{"Stale", "", "DOUBLE", {9.0}}}).get(), raw.get());
    EXPECT_EQ(page->AddSource("s", AsDispatch(session.get()).get()), S_OK);
  }
  ComPtr<ICollection> Processing() const {
    return Child(InfoOf(session.get()).get(), "Processing");
  }
  // Fetched anew on each call, because processing may replace the working table.
  ComPtr<ISampleTable> Working() const { return TableAt(session.get(), 0); }
};

TEST(AnalysisDataProcessingTest, TransformsAndScreens) {
  struct Case {
    const char* what;
    std::function<void(ICollection* processing, ISampleTable* raw)> rules;
    // A column missing from `values` must equal the raw values; one missing from `masks` must keep
    // the raw mask, or all 1s when the Col has none.
    std::map<std::string, std::vector<double>> values;  // columns that differ from raw
    std::map<std::string, std::vector<BYTE>> masks;
    bool no_rows = false;
  };
  const std::vector<BYTE> all_invalid(5, 0);
  const Case cases[] = {
      {"no rules: the working table is the raw table", nullptr, {}, {}},
      {"Stage offset 0.5; invalid values stay invalid",
       [](ICollection* p, ISampleTable*) {
         // Row 1 of Stage stays invalid because the transform does not touch validity.
         Put(At(p, {"TransformValue", "Stage"}).get(), "Offset", Variant(0.5));
       },
       {{"Stage", {-1.5, 1.5, 2.5, 3.5, 4.5}}},
       {}},
      {"Stage quadratic 1, slope 0: -2.0 becomes 4.0",
       [](ICollection* p, ISampleTable*) {
         auto t = At(p, {"TransformValue", "Stage"});
         Put(t.get(), "Quadratic", Variant(1.0));
         Put(t.get(), "Slope", Variant(0.0));
       },
       {{"Stage", {4.0, 1.0, 4.0, 9.0, 16.0}}},
       {}},
      {"Time offset 1.0: one day later, validity as it was",
       [](ICollection* p, ISampleTable*) {
         // The rule is named "time" in lower case, yet it applies to the "Time" column. An offset
         // of 1.0 is one day in automation-date units.
         Put(At(p, {"TransformValue", "time"}).get(), "Offset", Variant(1.0));
       },
       {{"Time", {kTimes[0] + 1, kTimes[1] + 1, kTimes[2] + 1, kTimes[3] + 1, kTimes[4] + 1}}},
       {}},
      {"VelocityX greater than 1.5: only those values",
       [](ICollection* p, ISampleTable*) {
         Put(At(p, {"ScreenValue", "VelocityX", "GreaterThan"}).get(), "Threshold", Variant(1.5));
       },
       {},
       {{"VelocityX", {1, 1, 0, 0, 1}}}},
      {"VelocityX lower than 0.0 and greater than 2.0",
       [](ICollection* p, ISampleTable*) {
         // LowerThan 0.0 catches 0.0 and -0.1 (rows 0 and 4); GreaterThan 2.0 catches row 3.
         Put(At(p, {"ScreenValue", "VelocityX", "LowerThan"}).get(), "Threshold", Variant(0.0));
         Put(At(p, {"ScreenValue", "VelocityX", "GreaterThan"}).get(), "Threshold", Variant(2.0));
       },
       {},
       {{"VelocityX", {0, 1, 1, 0, 0}}}},
      {"Time between 1 and 2 March, both ends included: whole rows",
       [](ICollection* p, ISampleTable*) {
         // Rows 1 (1 March 00:00) through 3 (2 March 00:00) match; row 0 is earlier and row 4 is
         // one second late.
         PutDate(At(p, {"ScreenValue", "Time", "Between", "Lower"}).get(), 2007, 3, 1);
         PutDate(At(p, {"ScreenValue", "Time", "Between", "Upper"}).get(), 2007, 3, 2);
       },
       {},
       {{"Time", {1, 0, 0, 0, 1}}, {"Stage", {1, 0, 0, 0, 1}}, {"VelocityX", {1, 0, 0, 0, 1}}}},
      {"a Between whose Lower is above its Upper screens nothing",
       [](ICollection* p, ISampleTable*) {
         auto between = At(p, {"ScreenValue", "Stage", "Between"});
         Put(between.get(), "Lower", Variant(3.0));
         Put(between.get(), "Upper", Variant(-3.0));
       },
       {},
       {}},
      {"a Time threshold of Month 13 is 0.0: greater than it is every row",
       [](ICollection* p, ISampleTable*) {
         // Month 13 makes the threshold 0.0, and every time is greater than it.
         PutDate(At(p, {"ScreenValue", "Time", "GreaterThan"}).get(), 2007, 13, 1);
       },
       {},
       {{"Time", all_invalid}, {"Stage", all_invalid}, {"VelocityX", all_invalid}}},
      {"screening sees the transformed values",
       [](ICollection* p, ISampleTable*) {
         // Stage becomes {-1, 2, 3, 4, 5}, so GreaterThan 3.0 clears rows 2–4. Row 1 was already
         // invalid in the raw table.
         Put(At(p, {"TransformValue", "Stage"}).get(), "Offset", Variant(1.0));
         Put(At(p, {"ScreenValue", "Stage", "GreaterThan"}).get(), "Threshold", Variant(3.0));
       },
       {{"Stage", {-1.0, 2.0, 3.0, 4.0, 5.0}}},
       {{"Stage", {1, 0, 0, 0, 0}}}},
      {"transforms in the storage unit, screening in the unit shown",
       [](ICollection* p, ISampleTable* raw) {
         ComPtr<IColumnFormat> format;
         RequireColumn(raw, "Stage")->get_Format(format.put());
         // Stage is stored in m and shown in ft. The offset acts in m, while the 11.0 threshold is
         // compared in ft.
         Check<IColumnFormat>(format->put_DisplayUnitName("ft"));
         Put(At(p, {"TransformValue", "Stage"}).get(), "Offset", Variant(0.5));
         // 3.5 m is 11.48 ft; 2.5 m is 8.2 ft.
         Put(At(p, {"ScreenValue", "Stage", "GreaterThan"}).get(), "Threshold", Variant(11.0));
       },
       {{"Stage", {-1.5, 1.5, 2.5, 3.5, 4.5}}},
       {{"Stage", {1, 0, 1, 0, 0}}}},
      {"a table with no rows: nothing is transformed or screened",
       [](ICollection* p, ISampleTable*) {
         Put(At(p, {"TransformValue", "Stage"}).get(), "Offset", Variant(1.0));
         // Neither rule has a row to act on, since processing returns before transforming.
         Put(At(p, {"ScreenValue", "Stage", "GreaterThan"}).get(), "Threshold", Variant(0.0));
       },
       {},
       {},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Col> columns = RawColumns();
    if (c.no_rows) {
      // Keeps the three columns but gives them zero rows.
      for (Col& col : columns) col.values.clear(), col.mask.clear();
    }
    ProcessingFixture f(columns);
    // Rules are set before processing. The raw table is passed so that a rule can change a
    // column's format.
    if (c.rules) c.rules(f.Processing().get(), f.raw.get());
    // A second run gives the same working table.
    for (int round = 0; round < 2; ++round) {
      // The second round checks that neither transforms nor screening pile up on the first round's
      // result.
      ASSERT_EQ(f.page->ProcessSourceData(0), S_OK);
      auto working = f.Working();
      ASSERT_TRUE(working);
      // The working table must be a separate object, so that changing it leaves the raw table
      // alone.
      EXPECT_NE(working.get(), f.raw.get());
      EXPECT_EQ(ColumnNames(working.get()),
                (std::vector<std::string>{"Time", "Stage", "VelocityX"}));
      EXPECT_EQ(RowCount(working.get()), c.no_rows ? 0 : 5);
      for (const Col& col : columns) {
        SCOPED_TRACE(col.name);
        const auto values = c.values.count(col.name) ? c.values.at(col.name) : col.values;
        const auto got = Values(working.get(), col.name);
        ASSERT_EQ(got.size(), values.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], values[i], 1e-9);
        std::vector<BYTE> mask =
            col.mask.empty() ? std::vector<BYTE>(col.values.size(), 1) : col.mask;
        if (c.masks.count(col.name)) mask = c.masks.at(col.name);
        EXPECT_EQ(Mask(working.get(), col.name), mask);
      }
      // The raw table is never changed.
      EXPECT_EQ(Values(f.raw.get(), "Stage"), columns[1].values);
    }
    if (!c.rules) {  // an empty "Processing" was created
      auto processing = FindChild(InfoOf(f.session.get()).get(), "Processing");
      ASSERT_TRUE(processing);
      // Starting from -1 exposes a get_Count that fails to write its output.
      LONG items = -1;
      processing->get_Count(&items);
      EXPECT_EQ(items, 0);
    }
  }
}

TEST(AnalysisDataProcessingTest, UnreadableRulesEndTheMemberWithTheirError) {
  struct Case {
    const char* what;
    std::function<void(ICollection* processing)> rules;
    HRESULT hr;
  };
  const Case cases[] = {
      {"a slope that is no number",
       [](ICollection* p) {
         Put(At(p, {"TransformValue", "Stage"}).get(), "Slope", Variant("steep"));
       },
       DISP_E_TYPEMISMATCH},
      {"a date part below 0",
       [](ICollection* p) {
         // A Day of -1 fails DatePart's lower bound before any date is built.
         PutDate(At(p, {"ScreenValue", "Time", "LowerThan"}).get(), 2007, 3, -1);
       },
       DISP_E_OVERFLOW},
      {"a rule that is a value, not a collection",
       [](ICollection* p) {
         // Has finds "GreaterThan", but it is no collection, so RuleChild throws E_POINTER.
         Put(At(p, {"ScreenValue", "Stage"}).get(), "GreaterThan", Variant(1.0));
       },
       E_POINTER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProcessingFixture f(RawColumns());
    c.rules(f.Processing().get());
    EXPECT_EQ(f.page->ProcessSourceData(0), c.hr);
    // Each error must also leave error info whose source is the page's.
    const auto info = GetErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->source, "TessaronLib.AnalysisData");
  }
}

}  // namespace
}  // namespace tessaronlib
