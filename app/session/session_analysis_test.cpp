// The full analysis run: the measurements table it builds, what it writes for the Analysis
// page, the clearing of earlier results, and the flow equation of a fitted method.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "session/session.h"
#include "session/session_test_util.h"
#include "statvane/type_library.h"
#include "testing/test_env.h"

namespace tessaron {
namespace {

using namespace testing;

// The time of sample r of the continuous record (Series: 15-minute samples from 40000).
double SampleTime(int r) { return 40000.0 + r / 96.0; }

struct AnalysisRunTest : SessionFixture {
  // texts is declared before session, so it is already constructed when NewSession receives its
  // address; swapping the two member declarations would hand over the address of an object not yet
  // built.
  AnalysisRunTest() : session(NewSession(nullptr, &texts)) {
    // Shown in ft/s with 4 decimals; "MeanVelocity" has a user name of its own.
    auto velocity = Child(Columns().get(), "VelocityX");
    // RunFullAnalysis copies the format of the record's VelocityX column onto both VelocityX and
    // MeanVelocity of the table it builds, so the success test expects this unit and these
    // decimals on MeanVelocity too.
    Put(velocity.get(), "DisplayUnit", Variant("ft/s"));
    Put(velocity.get(), "Decimals", Variant(LONG{4}));
    // RunFullAnalysis looks up "MeanVelocity" in the column settings and writes its "UserName"
    // into the new column's properties, or an empty text when the setting has none.
    Put(Child(Columns().get(), "MeanVelocity").get(), "UserName", Variant("Mean velocity"));
    UseTrapezoid(session, 20, 10, 4);  // A = 10 h + 1.25 h²
    // WriteAnalysisInformation copies Instrument, SerialNumber and SystemElevation from the first
    // used ContinuousQ source's information into the summary; the success test checks these three
    // values.
    auto info = NewCollection();
    Put(info.get(), "Instrument", Variant("IV-2"));
    Put(info.get(), "SerialNumber", Variant("S123"));
    Put(info.get(), "SystemElevation", Variant(101.5));
    // Ninety-six samples at 15 minutes cover one day, samples 0 to 95, so SampleTime(r) for r in
    // that range lies inside the record.
    EXPECT_TRUE(session.AddSourceData("ContinuousQ", "record.tqx", Series(96).get(), info.get()));
  }

  // One source of measurements of 60 s each; a mask of 0 makes that measurement's time,
  // duration or discharge invalid.
  void AddMeasurements(const std::vector<double>& times, const std::vector<double>& discharges,
                       std::vector<BYTE> time_mask = {}, std::vector<BYTE> duration_mask = {},
                       std::vector<BYTE> discharge_mask = {}) {
    // Every measurement lasts 60 s, so each one's matching window is one minute long; the no-match
    // message in the interpolation test gives the middle of that window.
    const std::vector<double> durations(times.size(), 60.0);
    // ASSERT_TRUE inside this void helper returns from the helper only; the calling test goes on,
    // but gtest records the failure.
    ASSERT_TRUE(session.AddSourceData(
        "InstantaneousQ", "measurements.csv",
        Table({{"Time", "", "VariantDate", times, std::move(time_mask)},
               {"Duration", "s", "DOUBLE", durations, std::move(duration_mask)},
               {"TotalDischarge", "m^3/s", "DOUBLE", discharges, std::move(discharge_mask)}})
            .get(),
        nullptr));
  }

  // The Analysis page's Results session is what RunFullAnalysis hands the analyzer as its
  // measurements session; its table 0 holds the rows built from the matched measurements.
  ComPtr<IDataSession> AnalysisResults() { return ResultsOf(session.GetPage("Analysis").get()); }
  ComPtr<ICollection> AnalysisInfo() {
    ComPtr<ICollection> info;
    Check<IDataSession>(AnalysisResults()->get_Info(info.put()));
    return info;
  }

  FakeTexts texts;
  CSession& session;
};

// Five measurements and three matches; SampleNumber counts matched rows only, so it reads 1, 2, 3
// rather than the source rows 1, 3, 5.
TEST_F(AnalysisRunTest, MatchedMeasurementsBecomeTheRowsOfTheTable) {
  // The second has an invalid time, the fourth lies after the record.
  AddMeasurements({SampleTime(10), SampleTime(20), SampleTime(40), 40002.0, SampleTime(80)},
                  {20, 25, 30, 35, 40}, {1, 0, 1, 1, 1});
  ASSERT_EQ(session.CheckAndRunAnalysis(), 1);

  ASSERT_EQ(TableCount(AnalysisResults().get()), 2);
  ComPtr<ISampleTable> fitted = TableAt(AnalysisResults().get(), 0);
  EXPECT_EQ(Values(fitted.get(), "SampleNumber"), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(Values(fitted.get(), "Time"),
            (std::vector<double>{SampleTime(10), SampleTime(40), SampleTime(80)}));
  EXPECT_EQ(Values(fitted.get(), "Duration"), (std::vector<double>{60, 60, 60}));
  // TotalDischarge is the matcher's discharge, which here equals the measured value: 20, 30 and
  // 40.
  EXPECT_EQ(Values(fitted.get(), "TotalDischarge"), (std::vector<double>{20, 30, 40}));
  // Stage and velocities are read back in stated units because the fixture shows VelocityX in
  // ft/s.
  const std::vector<double> stage = Values(fitted.get(), "Stage", "m");
  const std::vector<double> area = Values(fitted.get(), "Area");
  const std::vector<double> velocity = Values(fitted.get(), "VelocityX", "m/s");
  const std::vector<double> mean = Values(fitted.get(), "MeanVelocity", "m/s");
  const int samples[] = {10, 40, 80};
  const double q[] = {20, 30, 40};
  for (int k = 0; k < 3; ++k) {
    const int r = samples[k];
    EXPECT_EQ(stage[k], 1.0 + 0.01 * r);  // the one sample in the window
    EXPECT_EQ(velocity[k], 0.5 + 0.001 * r);
    const double h = stage[k];
    // For r = 40, h = 1.4 m and A = 14 + 1.25 · 1.96 = 16.45 m².
    EXPECT_NEAR(area[k], 10 * h + 1.25 * h * h, 1e-6);  // linear between millimetres
    // Exact equality: the mean velocity is the discharge over that same area, e.g. 30 / 16.45 ≈
    // 1.824 m/s for the second row.
    EXPECT_EQ(mean[k], q[k] / area[k]);
  }

  // "GroupNumber" marks the measurements used.
  ComPtr<ISampleTable> measurements =
      TableAt(ResultsOf(session.GetPage("InstantaneousQ").get()).get(), 0);
  // Bit 0 of each GroupNumber mask is rewritten for every row: set for rows 1, 3 and 5, cleared
  // for row 2 (invalid time) and row 4 (no record data).
  EXPECT_EQ(tessaronlib::testing::Mask(measurements.get(), "GroupNumber"),
            (std::vector<BYTE>{1, 0, 1, 0, 1}));
  // Param3 is the 1-based source row, so index 1 shows as 2; Param1 of a no-match message is the
  // language text of "ContinuousQ", which the fake texts give as "Continuous data".
  EXPECT_EQ(
      StepMessages(session, "Analysis"),
      (std::vector<std::string>{"Status=0 ErrorCode=InvalidMeasurementValues Command= Param1=" +
                                    CSession::DateToText(SampleTime(20)) + " Param2=Time Param3=2",
                                "Status=0 ErrorCode=NoMatchingDataForMeasurement Command= "
                                "Param1=Continuous data Param2=" +
                                    CSession::DateToText(40002.0)}));
  EXPECT_EQ(StepState(session, "Analysis"), 0);
}

// Two records one after the other: a measurement in the 45 minutes between them is not
// interpolated across the end of the first and the start of the second.
TEST_F(AnalysisRunTest, ARecordIsNotInterpolatedAcrossTheEndOfASource) {
  // The first ends at 23:45 of day 40000; the second starts at 00:30 of the next.
  ASSERT_TRUE(session.AddSourceData("ContinuousQ", "later.csv", Series(8, 40001.0 + 1 / 48.0).get(),
                                    nullptr));
  // Seven minutes after the second day's start, which is after the first record's last sample at
  // 23:45 and before the second's first at 00:30.
  const double between = 40001.0 + 7.0 / 1440.0;  // 00:07 to 00:08
  // The last measurement, 2/48 day = one hour into the day, lies inside the second record and is
  // matched.
  AddMeasurements({SampleTime(10), between, SampleTime(40), SampleTime(80), 40001.0 + 2 / 48.0},
                  {20, 25, 30, 40, 45});
  ASSERT_EQ(session.CheckAndRunAnalysis(), 1);
  ComPtr<ISampleTable> fitted = TableAt(AnalysisResults().get(), 0);
  EXPECT_EQ(
      Values(fitted.get(), "Time"),
      (std::vector<double>{SampleTime(10), SampleTime(40), SampleTime(80), 40001.0 + 2 / 48.0}));
  // The message time is the middle of the one-minute window, 30 s after the measurement's time.
  EXPECT_EQ(StepMessages(session, "Analysis"),
            (std::vector<std::string>{
                "Status=0 ErrorCode=NoMatchingDataForMeasurement Command= "
                "Param1=Continuous data Param2=" +
                CSession::DateToText((between + (between + 60.0 / 86400.0)) * 0.5)}));
}

// Masks are per column and row: row 2 lacks its discharge, row 3 its duration, row 4 all three,
// rows 5 and 6 are complete.
TEST_F(AnalysisRunTest, AMeasurementWithAnInvalidValueIsLeftOutWithAMessage) {
  // The second's discharge was screened out, the third's duration; the fourth has nothing
  // valid (a row screened out by its time) and is left out without a word.
  AddMeasurements({SampleTime(10), SampleTime(20), SampleTime(30), SampleTime(40), SampleTime(50),
                   SampleTime(60)},
                  {20, 25, 30, 35, 40, 45}, {1, 1, 1, 0, 1, 1}, {1, 1, 0, 0, 1, 1},
                  {1, 0, 1, 0, 1, 1});
  ASSERT_EQ(session.CheckAndRunAnalysis(), 1);
  ComPtr<ISampleTable> fitted = TableAt(AnalysisResults().get(), 0);
  // Rows 1, 5 and 6 are kept; their discharges are 20, 40 and 45.
  EXPECT_EQ(Values(fitted.get(), "TotalDischarge"), (std::vector<double>{20, 40, 45}));
  // Each reported row has exactly one invalid value; several would be joined with ", " in the
  // order Time, Duration, TotalDischarge.
  EXPECT_EQ(StepMessages(session, "Analysis"),
            (std::vector<std::string>{
                "Status=0 ErrorCode=InvalidMeasurementValues Command= Param1=" +
                    CSession::DateToText(SampleTime(20)) + " Param2=TotalDischarge Param3=2",
                "Status=0 ErrorCode=InvalidMeasurementValues Command= Param1=" +
                    CSession::DateToText(SampleTime(30)) + " Param2=Duration Param3=3"}));
  ComPtr<ISampleTable> measurements =
      TableAt(ResultsOf(session.GetPage("InstantaneousQ").get()).get(), 0);
  // The silently skipped fourth row still has its mask bit cleared, because the mask is written
  // whether a row is matched or not.
  EXPECT_EQ(tessaronlib::testing::Mask(measurements.get(), "GroupNumber"),
            (std::vector<BYTE>{1, 0, 0, 0, 1, 1}));
}

TEST_F(AnalysisRunTest, SuccessWritesTheSummaryAndShowsTheNewColumnsAsTheirSources) {
  // The first at the record's first sample, at midnight.
  AddMeasurements({SampleTime(0), SampleTime(40), SampleTime(80)}, {20, 30, 40});
  ASSERT_EQ(session.CheckAndRunAnalysis(), 1);
  auto summary = FindChild(AnalysisInfo().get(), Variant("TessaronInformation"));
  ASSERT_TRUE(summary);
  EXPECT_EQ(Text(Peek(summary.get(), Variant("Instrument"))), "IV-2");
  EXPECT_EQ(Text(Peek(summary.get(), Variant("SerialNumber"))), "S123");
  EXPECT_EQ(Number(Peek(summary.get(), Variant("SystemElevation"))), 101.5);
  auto parameters = FindChild(summary.get(), Variant("Parameters"));
  ASSERT_TRUE(parameters);
  // The summary lists the count and the two dates first, then one range entry for each of Stage,
  // VelocityX and TotalDischarge in that order.
  EXPECT_EQ(ChildNames(parameters.get()),
            (std::vector<std::string>{"SampleCount", "StartDate", "EndDate", "Stage", "VelocityX",
                                      "TotalDischarge"}));
  auto entry = [&](const char* key, const char* item) {
    return Peek(FindChild(parameters.get(), Variant(key)).get(), Variant(item));
  };
  // SampleCount is the row count of the built table, three matched measurements.
  EXPECT_EQ(Text(entry("SampleCount", "Value")), "3");
  // Both ends of the range with their times, midnight's too.
  EXPECT_EQ(Text(entry("StartDate", "Value")), "2009-07-06 00:00:00");
  // The end is SampleTime(80), 80/96 day = 20 hours after the first sample.
  EXPECT_EQ(Text(entry("EndDate", "Value")), "2009-07-06 20:00:00");
  // The range entry is expected in VelocityX's display unit from the fixture, not in m/s.
  EXPECT_EQ(Text(entry("VelocityX", "Unit")), "ft/s");
  // A successful run writes no Error child into the results information.
  EXPECT_FALSE(FindChild(AnalysisInfo().get(), Variant("Error")));

  ComPtr<ISampleTable> fitted = TableAt(AnalysisResults().get(), 0);
  ComPtr<ISampleColumn> mean = FindColumn(fitted.get(), "MeanVelocity");
  ComPtr<IColumnFormat> format;
  Check<ISampleColumn>(mean->get_Format(format.put()));
  ComPtr<IUnit> shown;
  Check<IColumnFormat>(format->get_DisplayUnit(shown.put()));
  ASSERT_TRUE(shown);
  EXPECT_EQ(UnitName(shown.get()), "ft/s");
  LONG decimals = 0;
  Check<IColumnFormat>(format->get_Decimals(&decimals));
  EXPECT_EQ(decimals, 4);
  ComPtr<ICollection> properties;
  Check<ISampleColumn>(mean->get_Properties(properties.put()));
  EXPECT_EQ(Text(Peek(properties.get(), Variant("UserName"))), "Mean velocity");
  // The analysis data session, handed to the analyzer as its results session, holds two tables
  // after a run.
  EXPECT_EQ(TableCount(session.GetAnalysisDataSession().get()), 2);  // the prediction tables
}

// BindColumn asks for Duration in "s", so a display unit of minutes leaves the copied values at
// 60.
TEST_F(AnalysisRunTest, DurationIsCopiedInSeconds) {
  // Shown in minutes, kept in seconds.
  Put(Child(Columns().get(), "Duration").get(), "DisplayUnit", Variant("min"));
  AddMeasurements({SampleTime(10), SampleTime(40), SampleTime(80)}, {20, 30, 40});
  ASSERT_EQ(session.CheckAndRunAnalysis(), 1);
  EXPECT_EQ(Values(TableAt(AnalysisResults().get(), 0).get(), "Duration"),
            (std::vector<double>{60, 60, 60}));
}

// Both measurements lie outside the record's single day, so none is matched and the analyzer gets
// an empty table; the run returns 0.
TEST_F(AnalysisRunTest, NoMatchWritesTheAnalyzersError) {
  AddMeasurements({39999.0, 40002.0}, {20, 30});
  EXPECT_EQ(session.CheckAndRunAnalysis(), 0);
  auto error = FindChild(AnalysisInfo().get(), Variant("Error"));
  ASSERT_TRUE(error);
  // The analyzer's three parameters are empty here, so only ErrorCode is written and Error has one
  // item and no children.
  EXPECT_EQ(ChildNames(error.get()), std::vector<std::string>{});
  EXPECT_EQ(ItemCount(error.get()), 1);
  EXPECT_EQ(Text(Peek(error.get(), Variant("ErrorCode"))),
            "VelocityIndexAnalysisInsufficientSamples");
  EXPECT_FALSE(FindChild(AnalysisInfo().get(), Variant("TessaronInformation")));
  // One NoMatchingDataForMeasurement message per measurement.
  EXPECT_EQ(StepMessages(session, "Analysis").size(), 2u);
}

// A first successful run leaves results behind; each case must then return 0 with everything
// cleared, since ClearAnalysisResults runs before any early return.
TEST_F(AnalysisRunTest, WithoutMeasurementsOrColumnsNoAnalyzerRuns) {
  AddMeasurements({SampleTime(10), SampleTime(40), SampleTime(80)}, {20, 30, 40});
  ASSERT_EQ(session.CheckAndRunAnalysis(), 1);
  auto expect_nothing = [&](const char* what) {
    SCOPED_TRACE(what);
    UncreatableClass no_analyzer(statvane::kClsidFlowAnalyzer);
    EXPECT_EQ(session.RunFullAnalysis(), 0);
    LONG sources = -1;
    Check<IAnalysisData>(session.GetPage("Analysis")->get_SourceCount(&sources));
    EXPECT_EQ(sources, 0);
    EXPECT_EQ(TableCount(session.GetAnalysisDataSession().get()), 0);
    EXPECT_EQ(TableCount(AnalysisResults().get()), 0);
    EXPECT_EQ(ItemCount(AnalysisInfo().get()), 0);
  };
  // Measurement results without rows.
  auto measurements = session.GetPage("InstantaneousQ");
  auto empty = Table({{"Time", "", "VariantDate", {}},
                      {"Duration", "s", "DOUBLE", {}},
                      {"TotalDischarge", "m^3/s", "DOUBLE", {}}});
  ASSERT_EQ(session.DeleteSource("InstantaneousQ", 0), 1);
  // The empty table goes in as a source directly and the page is updated, so the measurement
  // results have zero rows and the run stops at the row count.
  tessaronlib::testing::AddSource(measurements.get(), "empty", empty.get(), 0);
  session.UpdatePage("InstantaneousQ");
  expect_nothing("no measurement rows");

  // A continuous record without "VelocityX".
  session.DeleteSource("InstantaneousQ", 0);
  AddMeasurements({SampleTime(10), SampleTime(40), SampleTime(80)}, {20, 30, 40});
  session.DeleteSource("ContinuousQ", 0);
  // The replacement record lacks VelocityX, so the velocity binding is unbound and the run returns
  // before the matcher is built.
  auto series = Series(96);
  ASSERT_TRUE(
      session.AddSourceData("ContinuousQ", "stage only.tqx",
                            Table({{"Time", "", "VariantDate", Values(series.get(), "Time")},
                                   {"Stage", "m", "DOUBLE", Values(series.get(), "Stage")}})
                                .get(),
                            nullptr));
  expect_nothing("no index velocity");
}

// With its only continuous source gone, the ContinuousQ step fails with state -1, yet the earlier
// Analysis results are still gone afterwards.
TEST_F(AnalysisRunTest, AFailedPassLeavesNoEarlierResults) {
  AddMeasurements({SampleTime(10), SampleTime(40), SampleTime(80)}, {20, 30, 40});
  ASSERT_EQ(session.CheckAndRunAnalysis(), 1);
  ASSERT_EQ(TableCount(AnalysisResults().get()), 2);
  session.DeleteSource("ContinuousQ", 0);
  EXPECT_EQ(session.CheckAndRunAnalysis(), 0);
  EXPECT_EQ(StepState(session, "ContinuousQ"), -1);
  EXPECT_EQ(TableCount(AnalysisResults().get()), 0);
  EXPECT_EQ(ItemCount(AnalysisInfo().get()), 0);
  EXPECT_EQ(TableCount(session.GetAnalysisDataSession().get()), 0);
}

// PutFlowEquationFromAnalysis reads at most three coefficients and passes them as c[1], c[0],
// c[2], which become VelocityScale, Offset and LevelScale.
TEST_F(AnalysisRunTest, FlowEquationTakesAFittedMethodsCoefficients) {
  // Stand-ins of fitted tables, each with its coefficients.
  const struct {
    const char* method;
    std::vector<double> coefficients;
    double velocity_scale, offset, level_scale;
  } cases[] = {
      {"LinearRegression", {0.05, 0.92}, 0.92, 0.05, 0.0},
      {"StageVelocityRegression", {0.05, 0.9, 0.01}, 0.9, 0.05, 0.01},
  };
  const std::string path = testenv::Root() + "/flow.tqdata";
  // The equation is read back from the GeoFile settings of the flow data after the session is
  // saved.
  auto flow_equation = [&] {
    EXPECT_TRUE(session.Save(path));
    ComPtr<IDispatch> settings;
    Check<IFlowData>(session.GetFlowData()->get_Settings(settings.put()));
    auto geo = FindChild(QueryAs<ICollection>(settings.get()).get(), Variant("GeoFile"));
    return std::vector<double>{Number(Peek(geo.get(), Variant("VelocityScale"))),
                               Number(Peek(geo.get(), Variant("Offset"))),
                               Number(Peek(geo.get(), Variant("LevelScale")))};
  };
  for (const auto& c : cases) {
    auto table = Table({{"Stage", "m", "DOUBLE", {1}}});
    // The table's name is the method, which is how get_Item finds it.
    Check<ISampleTable>(table->put_Name(c.method));
    ComPtr<ICollection> properties;
    Check<ISampleTable>(table->get_Properties(properties.put()));
    auto coefficients = Child(Child(properties.get(), "AnalysisResults").get(), "Coefficients");
    for (double v : c.coefficients) Append(coefficients.get(), Variant(v));
    AddTable(AnalysisResults().get(), table.get());
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    EXPECT_EQ(session.PutFlowEquationFromAnalysis(c.method), 1);
    EXPECT_EQ(flow_equation(), (std::vector<double>{c.velocity_scale, c.offset, c.level_scale}));
  }
  const auto before = flow_equation();
  // No table has this name, so the call returns 0 and leaves the equation as it was.
  EXPECT_EQ(session.PutFlowEquationFromAnalysis("QuadraticRegression"), 0);
  EXPECT_EQ(flow_equation(), before);
}

}  // namespace
}  // namespace tessaron
