// The step status and the pass that checks every step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/session.h"
#include "session/session_test_util.h"

namespace tessaron {
namespace {

using namespace testing;

using StepCheckTest = SessionFixture;

TEST_F(StepCheckTest, NewRatingLacksTheDataOfEveryStep) {
  FakeTexts texts;
  CSession& session = NewSession(nullptr, &texts);
  EXPECT_EQ(session.CheckAllSteps(), 0);
  const struct {
    const char* page;
    LONG status;
    std::vector<std::string> messages;
  } expected[] = {
      {"Stage-Area",
       -1,
       {"Status=1 ErrorCode=Step1NoDataFound Command=OpenFile Stage-Area Param1=Stage and area"}},
      {"ContinuousQ",
       -1,
       {"Status=1 ErrorCode=Step2NoDataFound Command=OpenFile ContinuousQ "
        "Param1=Continuous data"}},
      {"InstantaneousQ",
       -1,
       {"Status=1 ErrorCode=Step3NoDataFound Command=OpenFile InstantaneousQ "
        "Param1=Measurements"}},
      {"Analysis", 0, {}},
  };
  for (const auto& e : expected) {
    EXPECT_EQ(StepState(session, e.page), e.status) << e.page;
    EXPECT_EQ(StepMessages(session, e.page), e.messages) << e.page;
  }
  EXPECT_EQ(ChildNames(session.GetStepStatus().get()),
            (std::vector<std::string>{"Stage-Area", "ContinuousQ", "InstantaneousQ", "Analysis"}));

  // Without language texts the captions are empty, and a parameter that is empty is not
  // written at all.
  CSession& bare = NewSession();
  EXPECT_EQ(bare.CheckAllSteps(), 0);
  EXPECT_EQ(
      StepMessages(bare, "ContinuousQ"),
      std::vector<std::string>{"Status=1 ErrorCode=Step2NoDataFound Command=OpenFile ContinuousQ"});

  // A name that is no page, or a page that is no step, is no check and stores nothing.
  session.EnsurePage("Extra");
  EXPECT_EQ(session.CheckStep("Site"), 0);
  EXPECT_EQ(session.CheckStep("extra"), 0);
  EXPECT_EQ(StepState(session, "Site"), std::nullopt);
  EXPECT_EQ(StepState(session, "Extra"), std::nullopt);
  // A page named in any case stores its status under its own name.
  EXPECT_EQ(session.CheckStep("continuousq"), -1);
  EXPECT_EQ(StepMessages(session, "ContinuousQ").size(), 2u);
}

TEST_F(StepCheckTest, EachPassStartsFromAnEmptyStatus) {
  CSession& session = NewSession();
  session.SetStepStatus("Analysis", 0, "NoMatchingDataForMeasurement", "", "", "2024-01-01");
  session.SetStepStatus("Analysis", 0, "StageDataExceedsLimits", "", "2024-01-02");
  EXPECT_EQ(StepMessages(session, "Analysis"),
            (std::vector<std::string>{
                "Status=0 ErrorCode=NoMatchingDataForMeasurement Command= Param2=2024-01-01",
                "Status=0 ErrorCode=StageDataExceedsLimits Command= Param1=2024-01-02"}));
  session.CheckAllSteps();
  EXPECT_EQ(StepMessages(session, "Analysis"), std::vector<std::string>{});
  EXPECT_EQ(StepState(session, "Analysis"), 0);
}

}  // namespace
}  // namespace tessaron
