// The whole workflow on the sample site of examples/site: its channel geo file, its exchange
// file of continuous record and its exchange files of gaugings read through the reader into
// a new rating, checked, matched and rated; then saved and opened again. The site's T files
// hold the same gaugings as the instrument wrote them: read by the T-file reader, they rate
// the site the same, since the analysis takes a gauging's stage and area from the record and
// the channel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/readers/file_type_table.h"
#include "session/readers/t_file_processor.h"
#include "session/readers/tqx_processor.h"
#include "session/session.h"
#include "session/session_test_util.h"
#include "testing/test_env.h"

namespace tessaron {
namespace {

using namespace testing;

const std::string kSite = TESSARON_SAMPLE_SITE;

// One matched measurement: its stage (m), area (m2), index and mean velocities (m/s),
// computed from the files apart from the program.
struct Expected {
  double stage, area, velocity, mean_velocity;
};
const Expected kRows[] = {
    {1.427, 19.160329, 0.434, 0.42958552538424566},  // window of 2 samples
    // 7 minutes between two samples: at mid-time.
    {1.5278333333327512, 20.66827483332457, 0.47569999999965074, 0.452529302780494},
    {1.906, 26.504836, 0.6316666666666667, 0.6053989543644036},  // window of 3
    {1.987, 27.792169, 0.651, 0.6522700693134098},               // window of 1
    {2.439, 35.216721, 0.834, 0.8387776931304878},               // window of 2
};
const char* const kStarts[] = {"2024-05-01 09:10:00", "2024-05-01 18:05:00", "2024-05-02 07:30:00",
                               "2024-05-02 15:40:00", "2024-05-03 10:20:00"};
const char kOutside[] = "2024-05-05 12:00:00";  // gauging 6, two days after the record

struct SampleSiteTest : SessionFixture {
  SampleSiteTest() {
    types.Add({"TessaronExchangeFile", "Exchange Files", "tqx", 0, 1, 1, &exchange});
    types.Add({"TFile", "T Files", "t", 0, 0, 1, &gauging});
  }

  // The rating of the sample site, built as the program's commands build it, its gaugings
  // from the files with `extension` (".tqx" or ".t").
  CSession& Build(const std::string& extension = ".tqx") {
    CSession& session = NewSession(nullptr, &texts);
    VARIANT_BOOL read = VARIANT_FALSE;
    EXPECT_EQ(session.GetFlowData()->ReadFromGeoFile(kSite + "/channel.geo", &read), S_OK);
    EXPECT_TRUE(read);
    session.UpdatePage("Stage-Area");
    auto page = session.GetPage("Stage-Area");
    LONG index = -1;
    Check<IAnalysisData>(page->SourceIndex("_stagearea_geometry_", &index));
    Check<IAnalysisData>(page->put_UseSource(index, VARIANT_TRUE));
    session.UpdatePage("Stage-Area");
    EXPECT_TRUE(exchange.Open(kSite + "/record.tqx", nullptr));
    EXPECT_TRUE(session.ImportFromProcessor("ContinuousQ", &exchange, nullptr, &types));
    ITemplateProcessor& reader = extension == ".t" ? static_cast<ITemplateProcessor&>(gauging)
                                                   : static_cast<ITemplateProcessor&>(exchange);
    for (int i = 1; i <= 6; ++i) {
      EXPECT_TRUE(reader.Open(kSite + "/gauging_" + std::to_string(i) + extension, nullptr));
      EXPECT_TRUE(session.ImportFromProcessor("InstantaneousQ", &reader, nullptr, &types));
    }
    return session;
  }

  ComPtr<IDataSession> Fitted(CSession& session) {
    return ResultsOf(session.GetPage("Analysis").get());
  }

  void ExpectRated(CSession& session) {
    ASSERT_EQ(session.CheckAndRunAnalysis(), 1);
    for (const char* page : {"Stage-Area", "ContinuousQ", "InstantaneousQ", "Analysis"}) {
      EXPECT_EQ(StepState(session, page), 0) << page;
    }
    EXPECT_EQ(StepMessages(session, "Analysis"),
              std::vector<std::string>{"Status=0 ErrorCode=NoMatchingDataForMeasurement "
                                       "Command= Param1=Continuous data Param2=" +
                                       std::string(kOutside)});
    ASSERT_EQ(TableCount(Fitted(session).get()), 2);
    ComPtr<ISampleTable> table = TableAt(Fitted(session).get(), 0);
    ASSERT_EQ(RowCount(table.get()), 5);
    const auto time = Values(table.get(), "Time");
    const auto stage = Values(table.get(), "Stage", "m");
    const auto area = Values(table.get(), "Area", "m2");
    const auto velocity = Values(table.get(), "VelocityX", "m/s");
    const auto mean = Values(table.get(), "MeanVelocity", "m/s");
    for (int k = 0; k < 5; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(CSession::DateToText(time[k]), kStarts[k]);
      EXPECT_NEAR(stage[k], kRows[k].stage, 1e-7);
      EXPECT_NEAR(area[k], kRows[k].area, 1e-7);
      EXPECT_NEAR(velocity[k], kRows[k].velocity, 1e-7);
      EXPECT_NEAR(mean[k], kRows[k].mean_velocity, 1e-7);
    }
  }

  FakeTexts texts;
  CTqxProcessor exchange;
  CTFileProcessor gauging;
  CFileTypeTable types;
};

TEST_F(SampleSiteTest, RatesTheSiteFromItsFilesAndAgainAfterReopening) {
  CSession& session = Build();
  ExpectRated(session);
  const std::string path = testenv::Root() + "/rating.tqdata";
  ASSERT_TRUE(session.Save(path));
  CSession& reopened = NewSession(nullptr, &texts);
  ASSERT_TRUE(reopened.Open(path, true));
  ExpectRated(reopened);
}

TEST_F(SampleSiteTest, TheGaugingsAsTFilesRateTheSiteTheSame) {
  CSession& session = Build(".t");
  ExpectRated(session);
}

// The rows of the raw and the working table of every source of `page`, then of its Results.
std::vector<LONG> PageRows(CSession& session, const char* page_name) {
  auto page = session.GetPage(page_name);
  std::vector<LONG> rows;
  for (LONG i = 0; i < testenv::SourceCount(page.get()); ++i) {
    ComPtr<ISampleTable> raw;
    Check<IDataSession>(SourceSession(page.get(), i)->get_RawItem(0, raw.put()));
    rows.push_back(RowCount(raw.get()));
    rows.push_back(RowCount(testenv::SourceTable(page.get(), i).get()));
  }
  rows.push_back(RowCount(TableAt(ResultsOf(page.get()).get(), 0).get()));
  return rows;
}

// The record's 288 samples and each gauging's one: as many rows in every source and in the
// Results, each gauging's with its group number, from the exchange files and the T files.
TEST_F(SampleSiteTest, EveryTableHoldsOneRowPerSample) {
  for (const std::string extension : {".tqx", ".t"}) {
    SCOPED_TRACE(extension);
    CSession& session = Build(extension);
    EXPECT_EQ(PageRows(session, "ContinuousQ"), (std::vector<LONG>{288, 288, 288}));
    EXPECT_EQ(PageRows(session, "InstantaneousQ"),
              (std::vector<LONG>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 6}));
    auto measurements = TableAt(ResultsOf(session.GetPage("InstantaneousQ").get()).get(), 0);
    EXPECT_EQ(tessaronlib::testing::Mask(measurements.get(), "GroupNumber"),
              (std::vector<BYTE>(6, 1)));
    EXPECT_EQ(Values(measurements.get(), "GroupNumber"), (std::vector<double>{0, 1, 2, 3, 4, 5}));
    // The analysis marks the gauging it leaves out, the sixth, two days after the record.
    ExpectRated(session);
    EXPECT_EQ(tessaronlib::testing::Mask(measurements.get(), "GroupNumber"),
              (std::vector<BYTE>{1, 1, 1, 1, 1, 0}));
  }
}

// A rating stored by an earlier version holds every table with "Time" with one row more,
// its last row repeated, all invalid, one second later. It opens with its tables as stored
// and rates the same, and its files imported again are still loaded already.
TEST_F(SampleSiteTest, ARatingStoredWithClosingRowsKeepsThemAndRatesTheSame) {
  CSession& session = Build();
  for (const char* page_name : {"ContinuousQ", "InstantaneousQ"}) {
    auto page = session.GetPage(page_name);
    for (LONG i = 0; i < testenv::SourceCount(page.get()); ++i) {
      auto source = SourceSession(page.get(), i);
      ComPtr<ISampleTable> raw;
      Check<IDataSession>(source->get_RawItem(0, raw.put()));
      for (ISampleTable* table : {raw.get(), TableAt(source.get(), 0).get()}) {
        const LONG rows = RowCount(table);
        AddRows(table, 1);
        ComPtr<ISample> last, closing;
        Check<ISampleTable>(table->get_Sample(rows - 1, last.put()));
        Check<ISampleTable>(table->get_Sample(rows, closing.put()));
        LONG values = 0;
        Check<ISample>(closing->get_Count(&values));
        for (LONG c = 0; c < values; ++c) {
          Variant v;
          Check<ISample>(last->get_Value(Variant(c), &v));
          Check<ISample>(closing->put_Value(Variant(c), v));
          Check<ISample>(closing->put_Valid(Variant(c), VARIANT_FALSE));
        }
        auto time = RequireColumn(table, "Time");
        Variant v;
        Check<ISampleColumn>(time->get_Value(rows - 1, &v));
        double t = 0;
        Check<ISampleColumn>(VariantToDouble(v, &t));
        Check<ISampleColumn>(time->put_Value(rows, Variant(t + 1.0 / 86400.0)));
      }
    }
    session.UpdatePage(page_name);
  }
  const std::string path = testenv::Root() + "/rating.tqdata";
  ASSERT_TRUE(session.Save(path));

  CSession& reopened = NewSession(nullptr, &texts);
  ASSERT_TRUE(reopened.Open(path, true));
  EXPECT_EQ(PageRows(reopened, "ContinuousQ"), (std::vector<LONG>{289, 289, 289}));
  EXPECT_EQ(PageRows(reopened, "InstantaneousQ"),
            (std::vector<LONG>{2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 12}));
  ExpectRated(reopened);
  for (const auto& [page, file] :
       {std::pair("ContinuousQ", "record.tqx"), std::pair("InstantaneousQ", "gauging_3.tqx")}) {
    ASSERT_TRUE(exchange.Open(kSite + "/" + file, nullptr));
    EXPECT_FALSE(reopened.ImportFromProcessor(page, &exchange, nullptr, &types)) << file;
    EXPECT_EQ(reopened.GetError(), (ErrorRecord{"FileAlreadyLoaded", file, "", ""}));
  }
}

TEST_F(SampleSiteTest, ChannelBelowSomeStagesLeavesTheirMeasurementsOut) {
  CSession& session = Build();
  // The channel's table now ends at 1.9 m, below measurements 3 to 5.
  Check<IFlowData>(session.GetFlowData()->put_TrapezoidDepth(1.9));
  session.UpdatePage("Stage-Area");
  EXPECT_EQ(session.CheckAndRunAnalysis(), 0);
  std::vector<std::string> messages;
  for (int k = 2; k < 5; ++k) {
    messages.push_back("Status=0 ErrorCode=StageDataExceedsLimits Command= Param1=" +
                       std::string(kStarts[k]));
  }
  messages.push_back(
      "Status=0 ErrorCode=NoMatchingDataForMeasurement Command= Param1=Continuous data Param2=" +
      std::string(kOutside));
  EXPECT_EQ(StepMessages(session, "Analysis"), messages);
  ComPtr<ICollection> info;
  Check<IDataSession>(Fitted(session)->get_Info(info.put()));
  auto error = FindChild(info.get(), Variant("Error"));
  ASSERT_TRUE(error);
  EXPECT_EQ(Text(Peek(error.get(), Variant("ErrorCode"))),
            "VelocityIndexAnalysisInsufficientSamples");
}

TEST_F(SampleSiteTest, AnUnscreenedRatingMatchesItsMeasurementsToTheBitAsBefore) {
  // Gaugings 3 and 4 in one group: the merge summarises them, all their values valid. The
  // analysis gets the very numbers it got before screening counted.
  CSession& session = Build();
  auto page = session.GetPage("InstantaneousQ");
  LONG group = 0;
  Check<IAnalysisData>(page->get_GroupSource(2, &group));
  Check<IAnalysisData>(page->put_GroupSource(3, group));
  session.UpdatePage("InstantaneousQ");
  ASSERT_EQ(session.CheckAndRunAnalysis(), 1);
  const struct {
    const char* column;
    std::vector<double> values;
  } kBefore[] = {
      {"Time",
       {0x1.62cac38e38e39p+15, 0x1.62cb81c71c71cp+15, 0x1.62ccap+15, 0x1.62cedc71c71c7p+15}},
      {"Duration", {0x1.2cp+10, 0x1.a4p+8, 0x1.d970000004bp+14, 0x1.77p+10}},
      {"TotalDischarge",
       {0x1.07645a1cac083p+3, 0x1.2b4bc6a7ef9dbp+3, 0x1.11645a1cac084p+4, 0x1.d89fbe76c8b45p+4}},
      {"Area",
       {0x1.3290b524399b3p+4, 0x1.4ab140f39de6fp+4, 0x1.b240a892f2773p+4, 0x1.19bbd8383ad9fp+5}},
      {"Stage",
       {0x1.6d4fdf3b645a2p+0, 0x1.872015d867201p+0, 0x1.f234c420493efp+0, 0x1.383126e978d5p+1}},
      {"MeanVelocity",
       {0x1.b7e5449970f5fp-2, 0x1.cf63d76fb213dp-2, 0x1.4256e178e1ef7p-1, 0x1.ad7445113833ap-1}},
      {"VelocityX",
       {0x1.bc6a7ef9db22dp-2, 0x1.e71de69ad2a3p-2, 0x1.4656fad1dc198p-1, 0x1.ab020c49ba5e3p-1}},
  };
  ComPtr<ISampleTable> table = TableAt(Fitted(session).get(), 0);
  for (const auto& c : kBefore) EXPECT_EQ(Values(table.get(), c.column), c.values) << c.column;
}

}  // namespace
}  // namespace tessaron
