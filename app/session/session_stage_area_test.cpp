// The Stage-Area page: its generated sources, the one source in use, its summary and the
// check of step 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/session.h"
#include "session/session_test_util.h"
#include "testing/test_env.h"

namespace tessaron {
namespace {

using namespace testing;

// Must match the names the session gives its generated sources, since every lookup below goes by
// name.
constexpr char kGeometry[] = "_stagearea_geometry_";
constexpr char kEquations[] = "_stagearea_equations_";

// Members initialise in declaration order: texts before session, which takes its address, and
// session before page, which it opens.
struct StageAreaTest : SessionFixture {
  StageAreaTest() : session(NewSession(nullptr, &texts)), page(session.GetPage("Stage-Area")) {}

  // -1 when the page has no source of that name.
  LONG Index(const char* name) {
    LONG index = -1;
    Check<IAnalysisData>(page->SourceIndex(name, &index));
    return index;
  }
  bool Used(const char* name) {
    VARIANT_BOOL used = VARIANT_FALSE;
    Check<IAnalysisData>(page->get_UseSource(Index(name), &used));
    return used != VARIANT_FALSE;
  }
  std::string Caption(const char* name) {
    std::string caption;
    Check<IAnalysisData>(page->get_SourceCaption(Index(name), &caption));
    return caption;
  }
  void SetUsed(const char* name, bool used) {
    Check<IAnalysisData>(page->put_UseSource(Index(name), used ? VARIANT_TRUE : VARIANT_FALSE));
  }
  // Equations 0 to 1 m and 1 to 2 m, both A = S² + S.
  void AddEquations(double second_min = 1.0) {
    // A second_min above 1.0 leaves a gap after the first equation, which FlowData's check reports
    // as EquationErrorContinuousStageLimits (see FailingEquationsReachTheUser).
    auto flow = session.GetFlowData();
    for (LONG i = 0; i < 2; ++i) Check<IFlowData>(flow->AddStageAreaEquation());
    Check<IFlowData>(flow->put_EquationStageMax(0, 1.0));
    Check<IFlowData>(flow->put_EquationStageMin(1, second_min));
    Check<IFlowData>(flow->put_EquationStageMax(1, 2.0));
  }
  // The status is cleared first, so Messages holds only what this one check reported.
  LONG Check1() {
    Check<ICollection>(session.GetStepStatus()->Clear());
    return session.CheckStageAreaStep();
  }
  std::vector<std::string> Messages() { return StepMessages(session, "Stage-Area"); }

  FakeTexts texts;
  CSession& session;
  ComPtr<IAnalysisData> page;
};

// The no-data message of step 1; Param1 is the caption FakeTexts gives for "StageArea".
const std::string kNoData =
    "Status=1 ErrorCode=Step1NoDataFound Command=OpenFile Stage-Area Param1=Stage and area";

// Geometry type none gives no table and zero equations give none either, so both sources end
// switched off and the check finds no data.
TEST_F(StageAreaTest, NewRatingHasBothSourcesSwitchedOffEachSayingWhatItIs) {
  EXPECT_EQ(session.UpdatePage("Stage-Area"), 1);
  EXPECT_EQ(SourceNames(page.get()), (std::vector<std::string>{kGeometry, kEquations}));
  EXPECT_FALSE(Used(kGeometry));
  EXPECT_FALSE(Used(kEquations));
  EXPECT_EQ(Caption(kGeometry), "Channel: none");
  EXPECT_EQ(Caption(kEquations), "Stage-Area Equations");
  EXPECT_EQ(Check1(), -1);
  EXPECT_EQ(Messages(), std::vector<std::string>{kNoData});
}

// The generated sources are made again at every update: a delete says so instead. Any
// other source, and any other page's, can be deleted.
TEST_F(StageAreaTest, GeneratedSourcesSayWhyTheyCannotBeDeleted) {
  // The generated sources sit at indexes 0 and 1, so the imported file lands at 2.
  session.UpdatePage("Stage-Area");
  ASSERT_TRUE(session.AddSourceData("Stage-Area", "s.csv",
                                    Table({{"Stage", "m", "DOUBLE", {1}}}).get(), nullptr));
  ASSERT_TRUE(session.AddSourceData("ContinuousQ", "a.tqx", Series(4).get(), nullptr));
  // The page name is compared ignoring case.
  EXPECT_EQ(session.UndeletableSourceMessage("stage-area", Index(kGeometry)),
            "GeometrySourceNotDeletable");
  EXPECT_EQ(session.UndeletableSourceMessage("Stage-Area", Index(kEquations)),
            "EquationsSourceNotDeletable");
  EXPECT_EQ(session.UndeletableSourceMessage("Stage-Area", 2), "");  // the imported one
  EXPECT_EQ(session.UndeletableSourceMessage("Stage-Area", 7), "");
  EXPECT_EQ(session.UndeletableSourceMessage("ContinuousQ", 0), "");
  EXPECT_EQ(session.UndeletableSourceMessage("Site", 0), "");
}

// The summary's stage limits: FlowData's metres in its distance unit, which it names; none
// while they are not set.
TEST_F(StageAreaTest, SummaryStageLimitsAreInTheUnitTheyName) {
  auto flow = session.GetFlowData();
  const auto limits = [&]() -> std::vector<Variant> {
    session.UpdatePage("Stage-Area");
    ComPtr<IDispatch> summary;
    Check<IAnalysisData>(page->get_ResultsInfoCollection(summary.put()));
    auto child = FindChild(QueryAs<ICollection>(summary.get()).get(), Variant("StageLimits"));
    if (!child) return {};
    return {Peek(child.get(), Variant("Min")), Peek(child.get(), Variant("Max")),
            Peek(child.get(), Variant("Unit"))};
  };
  // While MinStage and MaxStage are both negative, the summary gets no StageLimits child at all.
  EXPECT_TRUE(limits().empty());  // a new rating's -1 and -1
  Check<IFlowData>(flow->put_MinStage(0.0));
  Check<IFlowData>(flow->put_MaxStage(4.0));
  EXPECT_EQ(limits(), (std::vector<Variant>{Variant(0.0), Variant(4.0), Variant("m")}));
  Check<IFlowData>(flow->put_DistanceUnit("ft"));
  const std::vector<Variant> feet = limits();
  ASSERT_EQ(feet.size(), 3u);
  EXPECT_EQ(feet[0], Variant(0.0));
  // 4 m is 4 / 0.3048 ≈ 13.123 ft; 0 m stays 0 because the conversion's offset is zero.
  EXPECT_NEAR(Number(feet[1]), 4.0 / 0.3048, 1e-9);
  EXPECT_EQ(feet[2], Variant("ft"));
  double stored = 0.0;
  Check<IFlowData>(flow->get_MaxStage(&stored));
  EXPECT_EQ(stored, 4.0);  // FlowData keeps metres
}

TEST_F(StageAreaTest, TrapezoidGivesItsCaptionTableAndSummary) {
  // The geometry source is rebuilt and filled, so its working table holds Stage and Area.
  UseTrapezoid(session, 4, 2, 1);
  EXPECT_EQ(Caption(kGeometry), "Channel: Trapezoidal");
  ComPtr<ISampleTable> working = TableAt(SourceSession(page.get(), Index(kGeometry)).get(), 0);
  ASSERT_TRUE(working);
  const auto stage = Values(working.get(), "Stage");
  const auto area = Values(working.get(), "Area");
  // Area is 1.25 at row 500 and 3.0 at the last row, whose stage is 1.0.
  ASSERT_EQ(stage.size(), 1001u);
  EXPECT_EQ(stage.back(), 1.0);
  EXPECT_NEAR(area[500], 1.25, 1e-12);
  EXPECT_NEAR(area.back(), 3.0, 1e-12);

  ComPtr<IDispatch> summary;
  ASSERT_EQ(page->get_ResultsInfoCollection(summary.put()), S_OK);
  auto parameters = FindChild(QueryAs<ICollection>(summary.get()).get(), Variant("Parameters"));
  ASSERT_TRUE(parameters);
  // The ranges appear in the order they are added: Stage first, then Area.
  EXPECT_EQ(ChildNames(parameters.get()), (std::vector<std::string>{"Stage", "Area"}));
  auto range = FindChild(parameters.get(), Variant("Area"));
  EXPECT_EQ(Text(Peek(range.get(), Variant("Unit"))), "m2");
  EXPECT_NEAR(Number(Peek(range.get(), Variant("Max"))), 3.0, 1e-12);
  // With only the geometry source in use, the check returns 0 before any equation test.
  EXPECT_EQ(Check1(), 0);
  EXPECT_TRUE(Messages().empty());

  // A geometry of type None says so at the next update.
  Check<IFlowData>(session.GetFlowData()->put_GeometryType(-1));
  // Type -1 is outside the known types, so the caption says none, and with no table the source is
  // switched off.
  session.UpdatePage("Stage-Area");
  EXPECT_EQ(Caption(kGeometry), "Channel: none");
  EXPECT_FALSE(Used(kGeometry));
}

TEST_F(StageAreaTest, OneSourceInUse) {
  UseTrapezoid(session, 4, 2, 1);
  AddEquations();
  SetUsed(kEquations, true);
  // The rebuild keeps the first used source in index order; geometry is at index 0, so equations
  // is switched off.
  session.UpdatePage("Stage-Area");
  // Both were in use: the earlier stays.
  EXPECT_TRUE(Used(kGeometry));
  EXPECT_FALSE(Used(kEquations));
  EXPECT_EQ(Caption(kEquations), "Stage-Area Equations");

  // Switching a source on switches the other off; switching it off leaves none in use.
  EXPECT_EQ(session.ToggleUseSource("stage-area", Index(kEquations)), 1);
  EXPECT_FALSE(Used(kGeometry));
  EXPECT_TRUE(Used(kEquations));
  // Results now come from the equations' table.
  EXPECT_EQ(RowCount(TableAt(ResultsOf(page.get()).get(), 0).get()), 2001);
  EXPECT_EQ(Check1(), 0);
  // An index that names no source switches nothing.
  EXPECT_EQ(session.ToggleUseSource("Stage-Area", 7), 1);
  EXPECT_TRUE(Used(kEquations));
  session.ToggleUseSource("Stage-Area", Index(kEquations));
  EXPECT_FALSE(Used(kGeometry));
  EXPECT_FALSE(Used(kEquations));
  // A page with no sources to switch, such as Site, gives 0.
  EXPECT_EQ(session.ToggleUseSource("Site", 0), 0);

  // On ContinuousQ a switch changes only its own source.
  ASSERT_TRUE(session.AddSourceData("ContinuousQ", "a.tqx", Series(4).get(), nullptr));
  ASSERT_TRUE(session.AddSourceData("ContinuousQ", "b.tqx", Series(5, 40001).get(), nullptr));
  auto continuous = session.GetPage("ContinuousQ");
  // On ContinuousQ the switch flips only index 0; the second source keeps its own flag.
  session.ToggleUseSource("ContinuousQ", 0);
  VARIANT_BOOL first = VARIANT_TRUE, second = VARIANT_FALSE;
  continuous->get_UseSource(0, &first);
  continuous->get_UseSource(1, &second);
  EXPECT_EQ(first, VARIANT_FALSE);
  EXPECT_EQ(second, VARIANT_TRUE);
}

TEST_F(StageAreaTest, FailingEquationsReachTheUser) {
  const std::string equations_key =
      "Status=1 ErrorCode=EquationErrorMinMaxStage Command=ShowStageAreaEquations Param1=1";
  // Equations that pass give a table; a bound changed afterwards fails the check.
  AddEquations();
  session.UpdatePage("Stage-Area");
  SetUsed(kEquations, true);
  session.UpdatePage("Stage-Area");
  ASSERT_TRUE(Used(kEquations));
  // Stage max below its stage min fails FlowData's check, but without an update the table made
  // earlier stays, so the check reports the equations and returns 1, not -1.
  Check<IFlowData>(session.GetFlowData()->put_EquationStageMax(0, -1.0));
  EXPECT_EQ(Check1(), 1);
  EXPECT_EQ(Messages(), std::vector<std::string>{equations_key});

  // Failing at the update they give no table: no data, and the reason with it.
  session.UpdatePage("Stage-Area");
  EXPECT_TRUE(Used(kEquations));
  EXPECT_EQ(Check1(), -1);
  EXPECT_EQ(Messages(), (std::vector<std::string>{kNoData, equations_key}));
  Check<IFlowData>(session.GetFlowData()->put_EquationStageMax(0, 1.0));
  // A second min of 1.0001 against a first max of 1.0 leaves a gap, reported against equation 2.
  Check<IFlowData>(session.GetFlowData()->put_EquationStageMin(1, 1.0001));
  session.UpdatePage("Stage-Area");
  EXPECT_EQ(Check1(), -1);
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{kNoData,
                                      "Status=1 ErrorCode=EquationErrorContinuousStageLimits "
                                      "Command=ShowStageAreaEquations Param1=2"}));
}

TEST_F(StageAreaTest, BothSourcesInUseAskTheUserToChoose) {
  UseTrapezoid(session, 4, 2, 1);
  AddEquations();
  session.UpdatePage("Stage-Area");
  // Both sources stay in use until the next update, and only the check catches this.
  SetUsed(kEquations, true);  // without an update, as a page script may leave it
  EXPECT_EQ(Check1(), 1);
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"Status=1 ErrorCode=SelectGeometryOrEquations "
                                     "Command=SelectPage Stage-Area Param1=Stage and area"});
}

TEST_F(StageAreaTest, ResultsWithoutStageAndAreaAreNoData) {
  session.UpdatePage("Stage-Area");
  // A Results table without Stage and Area columns counts as no data, even with rows.
  auto xy = Table({{"X", "m", "DOUBLE", {0, 1, 2}}, {"Y", "m", "DOUBLE", {2, 0, 2}}});
  ASSERT_TRUE(session.AddSourceData("Stage-Area", "section.csv", xy.get(), nullptr));
  ASSERT_EQ(RowCount(TableAt(ResultsOf(page.get()).get(), 0).get()), 3);
  EXPECT_EQ(Check1(), -1);
  EXPECT_EQ(Messages(), std::vector<std::string>{kNoData});
}

TEST_F(StageAreaTest, TableTooLargeForOneIsNoTable) {
  // A billion metres deep: more rows than a table takes.
  UseTrapezoid(session, 4, 2, 1);
  // FlowData refuses a table this deep with E_OUTOFMEMORY, which the rebuild treats as no table,
  // so the update still returns 1.
  Check<IFlowData>(session.GetFlowData()->put_TrapezoidDepth(1e9));
  EXPECT_EQ(session.UpdatePage("Stage-Area"), 1);
  EXPECT_FALSE(Used(kGeometry));
  EXPECT_FALSE(TableAt(SourceSession(page.get(), Index(kGeometry)).get(), 0));

  auto flow = session.GetFlowData();
  Check<IFlowData>(flow->AddStageAreaEquation());
  Check<IFlowData>(flow->put_EquationStageMax(0, 1e9));
  // One equation keeps the source in use, but the same refusal leaves it without a table.
  SetUsed(kEquations, true);
  EXPECT_EQ(session.UpdatePage("Stage-Area"), 1);
  EXPECT_TRUE(Used(kEquations));
  EXPECT_FALSE(TableAt(SourceSession(page.get(), Index(kEquations)).get(), 0));
  EXPECT_EQ(Check1(), -1);
  EXPECT_EQ(Messages(), std::vector<std::string>{kNoData});

  // Nor does it stop an import or an open.
  EXPECT_TRUE(session.AddSourceData("Stage-Area", "s.csv",
                                    Table({{"Stage", "m", "DOUBLE", {1}}}).get(), nullptr));
  // A save and reopen with the deep geometry still succeed.
  const std::string path = testenv::Root() + "/deep.tqdata";
  ASSERT_TRUE(session.Save(path));
  EXPECT_TRUE(NewSession().Open(path, true));
}

}  // namespace
}  // namespace tessaron
