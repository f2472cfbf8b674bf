// Adding source data: names, the rows as imported, duplicates, information and group, the
// routing of reader tables, and the groups summary.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "session/readers/file_type_table.h"
#include "session/readers/template_processor.h"
#include "session/session.h"
#include "session/session_names.h"
#include "session/session_test_util.h"
#include "testing/test_env.h"

namespace tessaron {
namespace {

using namespace testing;

// A table without "Time" of `rows` rows, so that tables of different sizes differ.
ComPtr<ISampleTable> Plain(LONG rows) {
  // Without "Time" the duplicate test compares values. So two Plain tables of one size are the
  // same data, and tables of different sizes differ by their row count.
  return Table(
      {{"Stage", "m", "DOUBLE", std::vector<double>(static_cast<std::size_t>(rows), 1.0)}});
}

// One measurement: its time (days), discharge and duration.
ComPtr<ISampleTable> Measurement(double time, double discharge) {
  // A single row, duration always 60 s. At time 0.0 it has no real time, so the duplicate test
  // compares its values.
  return Table({{"Time", "", "VariantDate", {time}},
                {"TotalDischarge", "m^3/s", "DOUBLE", {discharge}},
                {"Duration", "s", "DOUBLE", {60.0}}});
}

// Puts a table on the page under a chosen name directly, with no numbering, no duplicate test and
// no processing, and through Add rather than AddRaw.
void AddNamed(IAnalysisData* page, const std::string& name, ISampleTable* table) {
  auto session = Create<IDataSession2>(base::kClsidDataSession);
  Check<IDataSession2>(session->Add(table));
  ASSERT_EQ(page->AddSource(name, session.As<IDispatch>().get()), S_OK);
}

using AddSourceDataTest = SessionFixture;

// Each case fills a new page with sources of the given names, adds a ten-row series, and checks
// either the name it gets or the error and the unchanged names.
TEST_F(AddSourceDataTest, NewSourcesAreNumberedAfterTheLargest) {
  const struct {
    const char* what;
    std::vector<std::string> existing;
    const char* source_name;
    const char* name;   // the new source's; "" when refused
    ErrorRecord error;  // when refused
  } cases[] = {
      {"the first source", {}, "/data/Site A.csv", "00000", {}},
      {"after 00007", {"00000", "00007"}, "D:\\Data\\Site A.csv", "00008", {}},
      {"names without a number count as 0", {"abc", " 2 b"}, "Site A.csv", "00003", {}},
      {"the last 32-bit number", {"2147483646"}, "Site A.csv", "2147483647", {}},
      {"beyond 32 bits",
       {"2147483647"},
       "Site A.csv",
       "",
       {"SourceDataNameAlreadyExists", "2147483648", "", ""}},
      {"beyond 64 bits",
       {"99999999999999999999999"},
       "Site A.csv",
       "",
       {"SourceDataNameAlreadyExists", "2147483648", "", ""}},
  };
  // The new number follows the largest leading integer. 00007 gives 00008, and " 2 b" counts as 2
  // despite its space, giving 00003. 2147483646 gives 2147483647, the last allowed. From
  // 2147483647 on, even for a name past 64 bits, the next would be 2147483648, and it is refused
  // under that name.
  for (const auto& c : cases) {
    CSession& session = NewSession();
    auto page = session.GetPage("ContinuousQ");
    // Each existing source gets its own row count from 1 up, never 10, so the new series matches
    // none of them and only the naming can refuse it.
    LONG rows = 1;
    for (const std::string& name : c.existing) AddNamed(page.get(), name, Plain(rows++).get());
    auto table = Series(10);
    // The page name in lower case still finds the page.
    const bool added = session.AddSourceData("continuousq", c.source_name, table.get(), nullptr);
    ASSERT_EQ(added, *c.name != '\0') << c.what;
    if (!added) {
      EXPECT_EQ(session.GetError(), c.error) << c.what;
      // A refused addition adds nothing, so the names are still those AddNamed gave.
      EXPECT_EQ(SourceNames(page.get()), c.existing) << c.what;
      continue;
    }
    const LONG index = static_cast<LONG>(c.existing.size());
    // The new source is expected after the existing ones.
    EXPECT_EQ(SourceNames(page.get())[index], c.name) << c.what;
    std::string caption, file_name;
    page->get_SourceCaption(index, &caption);
    page->get_SourceFileName(index, &file_name);
    // Caption and file name are the file part of the path, for a path with slashes, one with
    // backslashes and one with none.
    EXPECT_EQ(caption, "Site A.csv") << c.what;
    EXPECT_EQ(file_name, "Site A.csv") << c.what;
  }
}

// A series goes in with one row per sample. Its raw table, its working table and the merged
// Results each have ten rows, every value valid.
TEST_F(AddSourceDataTest, ASeriesIsAddedWithOneRowPerSample) {
  CSession& session = NewSession();
  auto table = Series(10);
  ASSERT_TRUE(session.AddSourceData("ContinuousQ", "series.csv", table.get(), nullptr));
  EXPECT_EQ(RowCount(table.get()), 10);  // the caller's table as it was
  auto page = session.GetPage("ContinuousQ");
  auto source = SourceSession(page.get(), 0);
  ComPtr<ISampleTable> raw;
  ASSERT_EQ(source->get_RawItem(0, raw.put()), S_OK);
  auto merged = TableAt(ResultsOf(page.get()).get(), 0);
  for (ISampleTable* t : {raw.get(), TableAt(source.get(), 0).get(), merged.get()}) {
    ASSERT_EQ(RowCount(t), 10);
    for (const char* column : {"Time", "Stage", "VelocityX"}) {
      const ColumnData d = ReadColumn(RequireColumn(t, column).get());
      for (LONG r = 0; r < 10; ++r) EXPECT_EQ(d.mask[r] & 1, 1) << column << r;
    }
  }
}

// Imports of earlier versions appended a closing row to a table with "Time" (the last row
// repeated, all invalid, one second later); ratings stored then keep it, and the same file
// imported again is still the same data.
TEST_F(AddSourceDataTest, AStoredClosingRowIsNoPartOfTheData) {
  constexpr double second = 1.0 / 86400.0;
  // A dated series and an undated survey of two rows, as imported now and as stored before.
  const auto dated = [&](bool closed) {
    std::vector<double> time = {40000.0, 40000.5}, stage = {1.0, 2.0};
    std::vector<BYTE> mask = {1, 1};
    // The closing row repeats the last stage one second after the last time, with both values
    // invalid, which is the row ImportedRows drops.
    if (closed) time.push_back(40000.5 + second), stage.push_back(2.0), mask.push_back(0);
    return Table({{"Time", "", "VariantDate", time, mask}, {"Stage", "m", "DOUBLE", stage, mask}});
  };
  const auto undated = [&](bool closed, double last_time) {
    std::vector<double> time = {0.0, 0.0}, area = {5.0, 9.0};
    std::vector<BYTE> mask = {1, 1};
    // The undated closing row's time is set per case: one second after 0.0 makes it a closing row,
    // two seconds does not.
    if (closed) time.push_back(last_time), area.push_back(9.0), mask.push_back(0);
    return Table({{"Time", "", "VariantDate", time, mask}, {"Area", "m2", "DOUBLE", area, mask}});
  };
  const struct {
    const char* what;
    ComPtr<ISampleTable> stored, imported;
    bool same;
  } cases[] = {
      {"dated", dated(true), dated(false), true},
      {"undated", undated(true, second), undated(false, 0), true},
      {"an invalid last row at another time is a row", undated(true, 2 * second), undated(false, 0),
       false},
      {"a valid last row is a row",
       Table({{"Time", "", "VariantDate", {0, 0, second}}, {"Area", "m2", "DOUBLE", {5, 9, 9}}}),
       undated(false, 0), false},
  };
  for (const auto& c : cases) {
    // Once the closing row is dropped, the dated pair matches by first and last times and the
    // undated pair by values. An extra row that stays makes the row counts differ.
    EXPECT_EQ(CSession::IsSameData(c.stored.get(), c.imported.get()), c.same) << c.what;
    // Both orders, as either table may be the stored one.
    EXPECT_EQ(CSession::IsSameData(c.imported.get(), c.stored.get()), c.same) << c.what;
    // One by one and together, against a page's source stored with it.
    for (const bool together : {false, true}) {
      CSession& session = NewSession();
      AddNamed(session.GetPage("ContinuousQ").get(), "00000", c.stored.get());
      const bool added =
          together ? session.AddSourceTables("ContinuousQ", "a.csv", {c.imported}).front()
                   : session.AddSourceData("ContinuousQ", "a.csv", c.imported.get(), nullptr);
      EXPECT_EQ(added, !c.same) << c.what << together;
    }
  }
}

TEST_F(AddSourceDataTest, RefusesTablesItCannotAdd) {
  CSession& session = NewSession();
  // None of the three refusals that follow sets an error, so this one must remain. They are a null
  // table, a page that does not exist, and a "Time" column with no rows.
  session.SetError("Earlier");
  auto empty_series = Table({{"Time", "", "VariantDate", {}}});
  EXPECT_FALSE(session.AddSourceData("ContinuousQ", "a.csv", nullptr, nullptr));
  EXPECT_FALSE(session.AddSourceData("Site", "a.csv", Series(3).get(), nullptr));
  EXPECT_FALSE(session.AddSourceData("ContinuousQ", "a.csv", empty_series.get(), nullptr));
  EXPECT_EQ(session.GetError().key, "Earlier");

  // The same file twice, and a table without "Time" of the same values.
  ASSERT_TRUE(session.AddSourceData("ContinuousQ", "/d/a.csv", Series(5).get(), nullptr));
  // The same five-row series from another folder is the same data. The error names the new file's
  // part only.
  EXPECT_FALSE(session.AddSourceData("ContinuousQ", "/e/b.csv", Series(5).get(), nullptr));
  EXPECT_EQ(session.GetError(), (ErrorRecord{"FileAlreadyLoaded", "b.csv", "", ""}));
  // Starting at 41000.0, its first time differs, so it is added.
  EXPECT_TRUE(session.AddSourceData("ContinuousQ", "c.csv", Series(5, 41000.0).get(), nullptr));
  ASSERT_TRUE(session.AddSourceData("InstantaneousQ", "p.csv", Plain(2).get(), nullptr));
  // Without "Time", equal values make a duplicate.
  EXPECT_FALSE(session.AddSourceData("InstantaneousQ", "q.csv", Plain(2).get(), nullptr));
  EXPECT_EQ(session.GetError(), (ErrorRecord{"FileAlreadyLoaded", "q.csv", "", ""}));
}

// A real time needs a valid, non-zero first value. When both tables have one, only the first and
// last time texts are compared; otherwise every column's name, unit, values and validity are.
TEST(IsSameDataTest, WithoutARealTimeInBothTheValuesDecide) {
  // A survey read without dates: "Time" 0.0 in every row, as the Parser gives it.
  const auto survey = [](std::vector<double> area, std::vector<double> time = {0, 0},
                         std::vector<BYTE> time_mask = {}, const char* area_unit = "m2") {
    return Table({{"Time", "", "VariantDate", std::move(time), std::move(time_mask)},
                  {"Stage", "m", "DOUBLE", {1.0, 2.0}},
                  {"Area", area_unit, "DOUBLE", std::move(area)}});
  };
  // Dated alike with other areas is the same data, as only times count. A dated and an undated
  // table fall back to values, which differ in "Time". An invalid first time makes both undated,
  // and their areas 9 and 8 then differ.
  const struct {
    const char* what;
    ComPtr<ISampleTable> a, b;
    bool same;
  } cases[] = {
      {"undated, other areas", survey({5, 9}), survey({5, 9.5}), false},
      {"undated, the same areas", survey({5, 9}), survey({5, 9}), true},
      {"undated, another unit", survey({5, 9}), survey({5, 9}, {0, 0}, {}, "ft2"), false},
      {"without Time, other values", Plain(2), Table({{"Stage", "m", "DOUBLE", {1.0, 1.5}}}),
       false},
      {"without Time, the same values", Plain(2), Plain(2), true},
      {"other columns", Plain(2), Table({{"Area", "m", "DOUBLE", {1.0, 1.0}}}), false},
      {"dated alike, other areas", survey({5, 9}, {40000, 40001}), survey({6, 7}, {40000, 40001}),
       true},
      {"dated and undated", survey({5, 9}, {40000, 40001}), survey({5, 9}), false},
      {"an invalid first time is no real time", survey({5, 9}, {40000, 40001}, {0, 1}),
       survey({5, 8}, {40000, 40001}, {0, 1}), false},
      {"rows of another count", Plain(2), Plain(3), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CSession::IsSameData(c.a.get(), c.b.get()), c.same) << c.what;
    EXPECT_EQ(CSession::IsSameData(c.b.get(), c.a.get()), c.same) << c.what;
  }
}

// The first measurement is screened and reprocessed before the others come. The duplicate test
// reads the raw table as imported, so the same values still match it.
TEST_F(AddSourceDataTest, UndatedTablesOfOtherValuesAreBothAdded) {
  // One by one and together, against the sources as imported: a screened source still
  // holds its file's values.
  for (const bool together : {false, true}) {
    CSession& session = NewSession();
    ASSERT_TRUE(
        session.AddSourceData("InstantaneousQ", "a.csv", Measurement(0.0, 1.0).get(), nullptr));
    auto page = session.GetPage("InstantaneousQ");
    LONG index = 0;
    Check<IAnalysisData>(page->SourceIndex("00000", &index));
    auto rules =
        Child(Child(SourceInfo(page.get(), index).get(), "Processing").get(), "ScreenValue");
    Put(Child(Child(rules.get(), "TotalDischarge").get(), "GreaterThan").get(), "Threshold",
        Variant(0.5));
    Check<IAnalysisData>(page->ProcessSourceData(index));
    // The first is new, the second repeats a.csv, and the third repeats the first of b.csv, so
    // only the first is added.
    const std::vector<ComPtr<ISampleTable>> tables = {Measurement(0.0, 2.0), Measurement(0.0, 1.0),
                                                      Measurement(0.0, 2.0)};
    std::vector<bool> added;
    if (together) {
      added = session.AddSourceTables("InstantaneousQ", "b.csv", tables);
    } else {
      for (const auto& t : tables) {
        added.push_back(session.AddSourceData("InstantaneousQ", "b.csv", t.get(), nullptr));
      }
    }
    EXPECT_EQ(added, (std::vector<bool>{true, false, false})) << together;
    // The last refusal leaves its error, naming b.csv.
    EXPECT_EQ(session.GetError(), (ErrorRecord{"FileAlreadyLoaded", "b.csv", "", ""}));
  }
}

TEST_F(AddSourceDataTest, GroupIsOneAboveTheHighest) {
  CSession& session = NewSession();
  auto page = session.GetPage("InstantaneousQ");
  ASSERT_TRUE(session.AddSourceData("InstantaneousQ", "a.csv", Plain(1).get(), nullptr));
  // The first source is moved to group 4, so the next groups count from there.
  page->put_GroupSource(0, 4);
  // Without information the page gives the group; with it the session does, and keeps the
  // information's items.
  ASSERT_TRUE(session.AddSourceData("InstantaneousQ", "b.csv", Plain(2).get(), nullptr));
  // Without information the page assigns the group, here 5, one above 4. With information the
  // session sets the group after the information is in place, so the information's own Group 9 is
  // the highest it reads, and the source gets 10.
  auto info = NewCollection();
  Put(info.get(), "Instrument", Variant("IV-2"));
  Put(info.get(), "Group", Variant(LONG{9}));
  // Plain tables of 1, 2 and 3 rows, so none is a duplicate of another.
  ASSERT_TRUE(session.AddSourceData("InstantaneousQ", "c.csv", Plain(3).get(), info.get()));
  LONG groups[3];
  for (LONG i = 0; i < 3; ++i) page->get_GroupSource(i, &groups[i]);
  EXPECT_EQ(groups[1], 5);
  EXPECT_EQ(groups[2], 10);  // the highest was the new source's own 9
  EXPECT_EQ(Text(Peek(SourceInfo(page.get(), 2).get(), Variant("Instrument"))), "IV-2");
  // The caption set on the page is read back from the source's information, beside the items the
  // information brought.
  EXPECT_EQ(Text(Peek(SourceInfo(page.get(), 2).get(), Variant("Caption"))), "c.csv");
}

// Each case saves one session that added the tables one by one and one that added them together,
// and the two files must match byte for byte.
TEST_F(AddSourceDataTest, TablesAddedTogetherLeaveThePageAsAddedOneByOne) {
  constexpr LONG kTop = std::numeric_limits<LONG>::max();
  const struct {
    const char* what;
    LONG existing_group;  // of a measurement already there; -1 for none
  } cases[] = {
      {"an empty page", -1},
      {"after a measurement", 3},
      // The first new source takes the last group; the later ones join it.
      {"groups at the top of the range", kTop - 1},
  };
  // Out of time order, with a row that repeats an earlier one and, last, one at the time of
  // the measurement already there.
  const std::vector<std::pair<double, double>> rows = {{40002.5, 3.0},  {40000.5, 1.0},
                                                       {40001.5, 2.0},  {40000.5, 1.0},
                                                       {40000.75, 1.5}, {39999.0, 0.7}};
  // Gives each saved file its own name.
  int n = 0;
  // Of the six rows, the fourth repeats the second and is refused. The last has the existing
  // measurement's time 39999.0. It is refused only when that measurement is there, though its
  // discharge differs, since a real time alone decides.
  for (const auto& c : cases) {
    std::string saved[2];
    std::vector<bool> added[2];
    ErrorRecord error[2];
    for (int together = 0; together < 2; ++together) {
      CSession& session = NewSession();
      // At kTop - 1, the first new source takes kTop, the top of the range. AddSourceTables then
      // updates the page after each addition, as AddSourceData does.
      if (c.existing_group >= 0) {
        ASSERT_TRUE(session.AddSourceData("InstantaneousQ", "old.csv",
                                          Measurement(39999.0, 0.5).get(), nullptr));
        // Puts the existing measurement in the case's group, so the new sources' groups start
        // above it.
        session.SetMeasurementGroup(0, c.existing_group);
      }
      std::vector<ComPtr<ISampleTable>> tables;
      for (const auto& [time, q] : rows) tables.push_back(Measurement(time, q));
      if (together) {
        // A lower-case page name and a path with folders; the error names only m.csv.
        added[together] = session.AddSourceTables("instantaneousq", "/d/m.csv", tables);
      } else {
        for (const auto& table : tables) {
          added[together].push_back(
              session.AddSourceData("InstantaneousQ", "/d/m.csv", table.get(), nullptr));
        }
      }
      error[together] = session.GetError();
      const std::string path = testenv::WorkDir() + "/together" + std::to_string(n++) + ".tqdata";
      ASSERT_TRUE(session.Save(path)) << c.what;
      saved[together] = testenv::ReadFile(path);
    }
    const bool existing = c.existing_group >= 0;
    EXPECT_EQ(added[1], (std::vector<bool>{true, true, true, false, true, !existing})) << c.what;
    EXPECT_EQ(added[1], added[0]) << c.what;
    EXPECT_EQ(error[1], (ErrorRecord{"FileAlreadyLoaded", "m.csv", "", ""})) << c.what;
    EXPECT_EQ(error[1], error[0]) << c.what;
    EXPECT_FALSE(saved[1].empty()) << c.what;
    // The files of the two ways must be equal and not empty.
    EXPECT_TRUE(saved[1] == saved[0]) << c.what;
  }
  CSession& session = NewSession();
  // On an unknown page every table is refused, with one false per table.
  EXPECT_EQ(session.AddSourceTables("Site", "m.csv", {Measurement(40000.0, 1.0)}),
            std::vector<bool>{false});
}

// A reader that hands out a given table and information.
struct FakeReader : ITemplateProcessor {
  void Reset() noexcept override {}
  bool Open(const std::string& path, IProgressSink*) noexcept override {
    // Keeps the path, which ImportFromProcessor names the source by when there is no information.
    SetFilePath(path);
    return true;
  }
  ComPtr<ISampleTable> GetSampleTable(IProgressSink*) noexcept override { return table; }
  ComPtr<ICollection> GetInformation() noexcept override { return info; }
  // Set by each case; both stay null until set.
  ComPtr<ISampleTable> table;
  ComPtr<ICollection> info;
};

// The page a file names is used only when the reader has an entry in the types and that entry
// offers the page, matched ignoring case. Otherwise the page asked for, ContinuousQ, gets the
// source.
TEST_F(AddSourceDataTest, ReaderNamesOnlyAPageItsTypeIsOfferedFor) {
  FakeReader exchange, other;
  CFileTypeTable types;
  // The cases show that this entry offers InstantaneousQ but not Stage-Area; the other reader has
  // no entry.
  types.Add({"Tessaron Exchange File", "Tessaron Exchange File", "tqx", 0, 1, 1, &exchange});
  const struct {
    const char* flow_data_type;  // nullptr: no such item
    ITemplateProcessor* reader;
    const CFileTypeTable* types;
    const char* page;
  } cases[] = {
      {"InstantaneousQ", &exchange, &types, "InstantaneousQ"},
      {"instantaneousq", &exchange, &types, "InstantaneousQ"},
      {nullptr, &exchange, &types, "ContinuousQ"},
      {"Stage-Area", &exchange, &types, "ContinuousQ"},
      {"Analysis", &exchange, &types, "ContinuousQ"},
      {"", &exchange, &types, "ContinuousQ"},
      {"InstantaneousQ", &other, &types, "ContinuousQ"},
      {"InstantaneousQ", &exchange, nullptr, "ContinuousQ"},
  };
  for (const auto& c : cases) {
    CSession& session = NewSession();
    auto* reader = static_cast<FakeReader*>(c.reader);
    reader->table = Series(3);
    reader->info = NewCollection();
    Put(reader->info.get(), "FilePath", Variant("C:\\logs\\site.tqx"));
    if (c.flow_data_type) Put(reader->info.get(), "FlowDataType", Variant(c.flow_data_type));
    // The source is added in every case; only its page changes.
    ASSERT_TRUE(session.ImportFromProcessor("ContinuousQ", reader, nullptr, c.types));
    const std::string what = std::string(c.flow_data_type ? c.flow_data_type : "none");
    EXPECT_EQ(SourceNames(session.GetPage(c.page).get()).size(), 1u) << what;
    // The file name is the file part of the information's "FilePath".
    EXPECT_EQ(Text(Peek(SourceInfo(session.GetPage(c.page).get(), 0).get(), Variant("FileName"))),
              "site.tqx");
  }
}

TEST_F(AddSourceDataTest, ReaderWithoutTableAnswersItsError) {
  CSession& session = NewSession();
  FakeReader reader;
  reader.Open("/data/site.tqx", nullptr);
  // No table and no reader error gives NoValidDataFound.
  EXPECT_FALSE(session.ImportFromProcessor("ContinuousQ", &reader, nullptr, nullptr));
  EXPECT_EQ(session.GetError(), (ErrorRecord{"NoValidDataFound", "", "", ""}));
  // A reader error is passed on with its parameters as they are.
  reader.SetError("InvalidDataOnLine", "3", "Stage");
  EXPECT_FALSE(session.ImportFromProcessor("ContinuousQ", &reader, nullptr, nullptr));
  EXPECT_EQ(session.GetError(), (ErrorRecord{"InvalidDataOnLine", "3", "Stage", ""}));
  EXPECT_FALSE(session.ImportFromProcessor("ContinuousQ", nullptr, nullptr, nullptr));

  // Without information the source is named by the reader's path.
  reader.table = Series(2);
  // With a table and no information, the source is named by the path Open kept.
  ASSERT_TRUE(session.ImportFromProcessor("ContinuousQ", &reader, nullptr, nullptr));
  std::string file_name;
  session.GetPage("ContinuousQ")->get_SourceFileName(0, &file_name);
  EXPECT_EQ(file_name, "site.tqx");
}

TEST_F(AddSourceDataTest, GroupsSummaryListsEverySourceWithItsFirstTime) {
  CSession& session = NewSession();
  // No sources, and no such page, both give no summary.
  EXPECT_FALSE(session.BuildGroupsCollection("InstantaneousQ"));
  EXPECT_FALSE(session.BuildGroupsCollection("Site"));
  // Its first time prints as "2007-03-01 12:00:00"; the second table has no "Time".
  ASSERT_TRUE(session.AddSourceData("InstantaneousQ", "a.csv", Series(2, 39142.5).get(), nullptr));
  ASSERT_TRUE(session.AddSourceData("InstantaneousQ", "b.csv", Plain(1).get(), nullptr));
  auto page = session.GetPage("InstantaneousQ");
  LONG untimed = -1;
  // The table without "Time" was added second, so it is named 00001.
  page->SourceIndex("00001", &untimed);
  page->put_GroupSource(untimed, 0);
  page->put_UseSource(untimed, VARIANT_FALSE);
  auto summary = session.BuildGroupsCollection("InstantaneousQ");
  ASSERT_TRUE(summary);
  auto groups = FindChild(summary.get(), "Groups");
  ASSERT_TRUE(groups);
  // Each source sits under its group, whatever order the merge left them in.
  const std::vector<std::string> names = SourceNames(page.get());
  for (LONG i = 0; i < 2; ++i) {
    LONG group = 0;
    page->get_GroupSource(i, &group);
    // An entry sits under its group number padded to five digits, then under the source name.
    auto entry = FindChild(FindChild(groups.get(), ZeroPadded(group, 5)).get(), names[i]);
    ASSERT_TRUE(entry) << names[i];
    const bool timed = names[i] == "00000";
    // A source without "Time" is listed with an empty time.
    EXPECT_EQ(Text(Peek(entry.get(), Variant("Time"))), timed ? "2007-03-01 12:00:00" : "");
    // Use holds the VARIANT_BOOL as a two-byte integer: -1 when used, 0 when not.
    EXPECT_EQ(Peek(entry.get(), Variant("Use")), Variant::I2(timed ? -1 : 0));
  }
}

}  // namespace
}  // namespace tessaron
