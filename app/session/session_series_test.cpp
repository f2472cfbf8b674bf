// The ContinuousQ and InstantaneousQ pages: their summaries and the checks of steps 2 and 3.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/session.h"
#include "session/session_test_util.h"
#include "text/number.h"

namespace tessaron {
namespace {

using namespace testing;

// The entries of a summary's "Parameters", each as "key=Name/Column/Value" or, for a
// column range, "key=Unit Min Max".
std::vector<std::string> Entries(IDataSession* session) {
  // The summary is the "TessaronInformation" child of the session's Info. Without it, or without
  // its "Parameters", the list stays empty.
  ComPtr<ICollection> info;
  Check<IDataSession>(session->get_Info(info.put()));
  auto summary = FindChild(info.get(), Variant("TessaronInformation"));
  auto parameters = summary ? FindChild(summary.get(), Variant("Parameters")) : nullptr;
  std::vector<std::string> entries;
  if (!parameters) return entries;
  for (const std::string& key : ChildNames(parameters.get())) {
    auto e = FindChild(parameters.get(), Variant(key));
    const Variant value = Peek(e.get(), Variant("Value"));
    // An entry with a "Value" was written as plain information. Any other is read as a column
    // range, whose Min and Max print in shortest form, so 1.0 reads "1".
    if (!value.IsEmpty()) {
      entries.push_back(key + "=" + Text(Peek(e.get(), Variant("Name"))) + "/" +
                        Text(Peek(e.get(), Variant("Column"))) + "/" + Text(value));
    } else {
      entries.push_back(key + "=" + Text(Peek(e.get(), Variant("Unit"))) + " " +
                        text::FormatShortest(Number(Peek(e.get(), Variant("Min")))) + " " +
                        text::FormatShortest(Number(Peek(e.get(), Variant("Max")))));
    }
  }
  return entries;
}

using SeriesPageTest = SessionFixture;

// Each case builds a table from its columns, writes the continuous or the measurements summary
// into it, and compares the whole list of entries in order.
TEST_F(SeriesPageTest, SummariesCountValidSamplesAndSpanTheirTimes) {
  // Dates with their times, midnight's too, as the summaries write both ends of a range.
  const std::string day0 = "2009-07-06 00:00:00", day1 = "2009-07-07 00:00:00";
  // Sample numbers 1 and 3 are valid and 2 is not, so any table with this column counts 2 samples
  // whatever its other columns hold.
  const Col number = {"SampleNumber", "", "LONG", {1, 2, 3}, {1, 0, 1}};
  // Only the third time is invalid, so the range spans 40000.0 to 40000.5 (day0 to half). A table
  // that counts by this column alone also counts 2.
  const Col time = {"Time", "", "VariantDate", {40000.0, 40000.5, 40001.0}, {1, 1, 0}};
  // The invalid third stage leaves the range at 1 to 2. The velocity has no mask, so all three
  // rows count and its range is 0.25 to 0.75.
  const Col stage = {"Stage", "m", "DOUBLE", {1, 2, 3}, {1, 1, 0}};
  const Col velocity = {"VelocityX", "m/s", "DOUBLE", {0.5, 0.25, 0.75}};
  const Col discharge = {"TotalDischarge", "m^3/s", "DOUBLE", {10, 20, 30}};
  // Keeps every row but marks each value invalid, so the count falls to 0 while the table still
  // has rows.
  auto invalid = [](Col c) {
    c.mask.assign(c.values.size(), 0);
    return c;
  };
  // Empties the column, for a table with no rows at all.
  auto no_rows = [](Col c) {
    c.values.clear();
    c.mask.clear();
    return c;
  };
  // 40000.5 is half a day after day0, the last valid time of the shared "Time" column.
  const std::string half = "2009-07-06 12:00:00";
  const struct {
    const char* what;
    bool continuous;
    std::vector<Col> columns;
    std::vector<std::string> entries;
  } cases[] = {
      {"valid sample numbers count",
       true,
       {number, time, stage, velocity},
       {"SampleCount=# Samples/SampleNumber/2", "StartDate=Start Date/Time/" + day0,
        "EndDate=End Date/Time/" + half, "Stage=m 1 2", "VelocityX=m/s 0.25 0.75"}},
      {"no valid sample number: blank dates",
       true,
       {invalid(number), time, stage},
       {"SampleCount=# Samples/SampleNumber/0", "StartDate=Start Date/Time/ ",
        "EndDate=End Date/Time/ ", "Stage=m 1 2"}},
      {"no time: no dates",
       true,
       {number, velocity},
       {"SampleCount=# Samples/SampleNumber/2", "VelocityX=m/s 0.25 0.75"}},
      {"no sample numbers: the valid times count",
       true,
       {time},
       {"SampleCount=# Samples/SampleNumber/2", "StartDate=Start Date/Time/" + day0,
        "EndDate=End Date/Time/" + half}},
      {"neither: every row counts",
       true,
       {stage},
       {"SampleCount=# Samples/SampleNumber/3", "Stage=m 1 2"}},
      {"continuous data without rows",
       true,
       {no_rows(number), no_rows(time)},
       {"SampleCount=# Samples/SampleNumber/0", "StartDate=Start Date/Time/ ",
        "EndDate=End Date/Time/ "}},
      {"measurements",
       false,
       {number, time, discharge, stage},
       {"SampleCount=# Measurements/SampleNumber/2", "StartDate=Start Date/Time/" + day0,
        "EndDate=End Date/Time/" + half, "TotalDischarge=m^3/s 10 30"}},
      {"measurements without a valid number still give their times",
       false,
       {{"SampleNumber", "", "LONG", {1, 2}, {0, 0}},
        {"Time", "", "VariantDate", {40000.0, 40001.0}}},
       {"SampleCount=# Measurements/SampleNumber/0", "StartDate=Start Date/Time/" + day0,
        "EndDate=End Date/Time/" + day1}},
      {"measurements without rows",
       false,
       {no_rows(number), no_rows(time), no_rows(discharge)},
       {"SampleCount=# Measurements/SampleNumber/0", "StartDate=Start Date/Time/ ",
        "EndDate=End Date/Time/ ", "TotalDischarge=m^3/s 0 0"}},
  };
  // One session serves every case. A continuous summary gives dates only when it counts a sample,
  // while a measurements summary gives them whenever the table has rows. So invalid sample numbers
  // blank the continuous dates but still date the measurements.
  CSession& session = NewSession();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case wraps its own table in a fresh data session, so no summary carries over from an
    // earlier case.
    auto data = tessaronlib::testing::Session(Table(c.columns).get());
    if (c.continuous) {
      session.WriteContinuousQInformation(data.get());
    } else {
      session.WriteInstantaneousQInformation(data.get());
    }
    EXPECT_EQ(Entries(data.get()), c.entries);
  }
  // A session without a working table gets an empty summary.
  auto empty = tessaronlib::testing::Session(nullptr);
  // With no table the writer returns right after emptying the summary, before even the sample
  // count.
  session.WriteContinuousQInformation(empty.get());
  EXPECT_EQ(Entries(empty.get()), std::vector<std::string>{});
}

TEST_F(SeriesPageTest, UpdateSummarisesEachSourceAndTheResults) {
  CSession& session = NewSession();
  // The two series differ in length and start, so the second is no duplicate of the first and both
  // are added.
  ASSERT_TRUE(session.AddSourceData("ContinuousQ", "a.tqx", Series(4).get(), nullptr));
  ASSERT_TRUE(session.AddSourceData("ContinuousQ", "b.tqx", Series(6, 40001).get(), nullptr));
  auto page = session.GetPage("ContinuousQ");
  // The series have no "SampleNumber": their valid times count.
  EXPECT_EQ(Entries(SourceSession(page.get(), 0).get())[0], "SampleCount=# Samples/SampleNumber/4");
  EXPECT_EQ(Entries(SourceSession(page.get(), 1).get())[0], "SampleCount=# Samples/SampleNumber/6");
  // The Results merge both series, 4 + 6 = 10 samples. They list five entries: count, start, end,
  // and the Stage and VelocityX ranges.
  const auto results = Entries(ResultsOf(page.get()).get());
  ASSERT_EQ(results.size(), 5u);
  EXPECT_EQ(results[0], "SampleCount=# Samples/SampleNumber/10");
  // The expected end is the sixth time of the second series, five steps of 1/96 day after its
  // start at 40001.
  EXPECT_EQ(results[2], "EndDate=End Date/Time/" + CSession::DateToText(40001 + 5 / 96.0));
}

TEST_F(SeriesPageTest, StepsTwoAndThreeNameTheMissingColumns) {
  // The captions "Continuous data" and "Measurements" in the expected messages are what these
  // texts give for the pages' caption keys.
  FakeTexts texts;
  // The text that one SetStepStatus call is expected to leave: status 1, the message key, the
  // OpenFile command for the page, and the caption as first parameter.
  const auto message = [](const char* key, const char* page, const char* caption) {
    return std::string("Status=1 ErrorCode=") + key + " Command=OpenFile " + page +
           " Param1=" + caption;
  };
  // A lower-case name, so the cases also show that columns are found whatever their case.
  const Col time = {"time", "", "VariantDate", {40000.0}};
  const struct {
    const char* what;
    const char* page;
    std::vector<Col> columns;  // none: no source
    int status;
    std::vector<std::string> messages;
  } cases[] = {
      {"no source",
       "ContinuousQ",
       {},
       -1,
       {message("Step2NoDataFound", "ContinuousQ", "Continuous data")}},
      {"names in any case pass",
       "ContinuousQ",
       {time, {"STAGE", "m", "DOUBLE", {1}}, {"velocityx", "m/s", "DOUBLE", {1}}},
       0,
       {}},
      {"stage and velocity missing",
       "ContinuousQ",
       {time},
       1,
       {message("NoStageDataFound", "ContinuousQ", "Continuous data"),
        message("NoVelocityDataFound", "ContinuousQ", "Continuous data")}},
      {"no source",
       "InstantaneousQ",
       {},
       -1,
       {message("Step3NoDataFound", "InstantaneousQ", "Measurements")}},
      {"duration and discharge missing",
       "InstantaneousQ",
       {time},
       1,
       {message("NoDurationDataFound", "InstantaneousQ", "Measurements"),
        message("NoDischargeDataFound", "InstantaneousQ", "Measurements")}},
      {"every column missing",
       "InstantaneousQ",
       {{"Stage", "m", "DOUBLE", {1}}},
       1,
       {message("NoTimeDataFound", "InstantaneousQ", "Measurements"),
        message("NoDurationDataFound", "InstantaneousQ", "Measurements"),
        message("NoDischargeDataFound", "InstantaneousQ", "Measurements")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh session per case, so no step message of an earlier case remains.
    CSession& session = NewSession(nullptr, &texts);
    // A case without columns adds no source, so the page exists but has none, and the check
    // reports no data with -1.
    if (!c.columns.empty()) {
      ASSERT_TRUE(session.AddSourceData(c.page, "x.csv", Table(c.columns).get(), nullptr));
    }
    // The status is -1 without data, 1 when any column is missing and 0 otherwise. Each missing
    // column leaves its own message, in the order of the columns.
    EXPECT_EQ(session.CheckStep(c.page), c.status);
    EXPECT_EQ(StepMessages(session, c.page), c.messages);
  }

  // Results with all three columns but no rows pass.
  CSession& session = NewSession(nullptr, &texts);
  ASSERT_TRUE(session.AddSourceData("ContinuousQ", "a.tqx", Series(3).get(), nullptr));
  auto results = ResultsOf(session.GetPage("ContinuousQ").get());
  // The Results are emptied and given a table with the three columns but no rows. The check looks
  // only for the columns, so it passes.
  EmptySession(results.get());
  AddTable(results.get(), Table({{"Time", "", "VariantDate", {}},
                                 {"Stage", "m", "DOUBLE", {}},
                                 {"VelocityX", "m/s", "DOUBLE", {}}})
                              .get());
  EXPECT_EQ(session.CheckStep("ContinuousQ"), 0);
}

}  // namespace
}  // namespace tessaron
