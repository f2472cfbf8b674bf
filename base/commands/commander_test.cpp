// The command router: commands run by name from C++ and by scripts, categories, and what a
// re-entering handler may do to it.
#include "base/commander.h"

#include <gtest/gtest.h>

#include "base/collection.h"
#include "com/error_info.h"
#include "commands/command_test_util.h"

namespace {

using testenv::RecordingHandler;
using Call = RecordingHandler::Call;

// Each test gets a fresh router from testenv::MakeCommander with three commands bound to one
// RecordingHandler. The expectations below show the handler receiving the identifiers 1, 2 and 3
// in the order of this list.
class CommanderTest : public ::testing::Test {
 protected:
  ComPtr<RecordingHandler> handler_ = new RecordingHandler;
  ComPtr<ICommander> commander_ =
      testenv::MakeCommander(handler_.get(), {"OpenFile", "UpdateAll", "SelectPage"});
};

// Calls from C++ and from scripts land in the same handler. Each call is recorded with the name as
// it was registered, not as it was called, so "updateall" is recorded as "UpdateAll". Script
// parameters arrive as text: LONG 2 becomes "2" and true becomes "-1".
TEST_F(CommanderTest, CommandsReachTheirHandlerWithIdentifierAndParameters) {
  auto params = CreateComObject<ICollection>(base::kClsidCollection);
  params->Add("", Variant("ContinuousQ"));
  params->Add("", Variant("/data/a b.csv"));
  Variant result;
  EXPECT_EQ(commander_->Execute("OpenFile", params.get(), &result), S_OK);
  EXPECT_EQ(result, Variant::I2(0));
  EXPECT_EQ(commander_->Execute("updateall", nullptr, nullptr), S_OK);  // case ignored

  // A script calls Execute(name, parameter, ...) through the dispatch table.
  std::vector<Variant> args{Variant("SelectPage"), Variant("Stage-Area"), Variant(LONG{2}),
                            Variant(true)};
  // Through dispatch, the first argument is the command name and the rest are its parameters; a
  // call with only the name passes none.
  EXPECT_EQ(InvokeByName(commander_.get(), "Execute", DISPATCH_METHOD, args, &result), S_OK);
  std::vector<Variant> only_name{Variant("UpdateAll")};
  EXPECT_EQ(InvokeByName(commander_.get(), "execute", DISPATCH_METHOD, only_name, nullptr), S_OK);

  EXPECT_EQ(handler_->calls, (std::vector<Call>{{1, "OpenFile", {"ContinuousQ", "/data/a b.csv"}},
                                                {2, "UpdateAll", {}},
                                                {3, "SelectPage", {"Stage-Area", "2", "-1"}},
                                                {2, "UpdateAll", {}}}));

  // A handler that answers "not handled" makes Execute return S_FALSE instead of S_OK.
  handler_->handled_answer = VARIANT_FALSE;
  EXPECT_EQ(commander_->Execute("UpdateAll", nullptr, nullptr), S_FALSE);
}

// Category names compare without case, so a repeat is answered with S_FALSE. Removing a category
// removes its commands as well. Any name that is not bound, including "", fails with
// DISP_E_UNKNOWNNAME and error info.
TEST_F(CommanderTest, UnknownAndRemovedCommandsAreRefusedWithAReason) {
  ComPtr<RecordingHandler> other = new RecordingHandler;
  ASSERT_EQ(commander_->RegisterCategory("Explorer"), S_OK);
  EXPECT_EQ(commander_->RegisterCategory("explorer"), S_FALSE);
  ASSERT_EQ(commander_->RegisterCommand("SiteWindowRefresh", "Explorer", 50, other.get()), S_OK);
  // A name registered again is bound anew, here into another category.
  ASSERT_EQ(commander_->RegisterCommand("updateALL", "Explorer", 57, other.get()), S_OK);
  // The old spelling still finds the rebound command. It now reaches `other` with identifier 57,
  // under the spelling of the new registration.
  EXPECT_EQ(commander_->Execute("UpdateAll", nullptr, nullptr), S_OK);
  EXPECT_EQ(other->calls, (std::vector<Call>{{57, "updateALL", {}}}));

  // The category name matches without case; removing it a second time finds nothing and gives
  // S_FALSE.
  EXPECT_EQ(commander_->UnregisterCategory("EXPLORER"), S_OK);
  EXPECT_EQ(commander_->UnregisterCategory("Explorer"), S_FALSE);
  for (const char* gone : {"SiteWindowRefresh", "UpdateAll", "NoSuchCommand", ""}) {
    // Stale error info is dropped first, so the check below sees only what this Execute reported.
    DropErrorInfo();
    EXPECT_EQ(commander_->Execute(gone, nullptr, nullptr), DISP_E_UNKNOWNNAME) << gone;
    const auto info = GetErrorInfo();
    ASSERT_TRUE(info) << gone;
    EXPECT_NE(info->description.find("no command"), std::string::npos);
  }
  EXPECT_EQ(commander_->Execute("OpenFile", nullptr, nullptr), S_OK);  // its category stays
  // handler_ has only this OpenFile call, because UpdateAll was rebound to `other` before it ran.
  EXPECT_EQ(handler_->calls.size(), 1u);
  EXPECT_EQ(other->calls.size(), 1u);

  // Registration refuses an unknown category or an empty name with E_INVALIDARG, and a null
  // handler with E_POINTER.
  EXPECT_EQ(commander_->RegisterCommand("X", "NoCategory", 1, handler_.get()), E_INVALIDARG);
  EXPECT_EQ(commander_->RegisterCommand("", "Application", 1, handler_.get()), E_INVALIDARG);
  EXPECT_EQ(commander_->RegisterCommand("X", "Application", 1, nullptr), E_POINTER);
}

// Each malformed script call fails with its own HRESULT and leaves error info, and none of them
// reaches the handler.
TEST_F(CommanderTest, ScriptsGetAClearErrorForWrongParameters) {
  auto dispatch = commander_.As<IDispatch>();
  ComPtr<IDispatch> object = CreateComObject<IDispatch>(base::kClsidCollection);
  struct Case {
    const char* what;
    std::vector<Variant> args;
    HRESULT hr;
  };
  const Case cases[] = {
      {"no name", {}, DISP_E_BADPARAMCOUNT},
      {"a name that is no text", {Variant(LONG{5})}, DISP_E_TYPEMISMATCH},
      {"an object as a parameter",
       {Variant("OpenFile"), Variant(object.get())},
       DISP_E_TYPEMISMATCH},
      {"an unknown command", {Variant("Format"), Variant("C:")}, DISP_E_UNKNOWNNAME},
  };
  for (const Case& c : cases) {
    std::vector<Variant> args = c.args;
    DropErrorInfo();
    EXPECT_EQ(InvokeByName(dispatch.get(), "Execute", DISPATCH_METHOD, args, nullptr), c.hr)
        << c.what;
    EXPECT_TRUE(GetErrorInfo()) << c.what;
  }
  EXPECT_TRUE(handler_->calls.empty());
  // Only Execute is offered to scripts.
  DISPID id;
  EXPECT_EQ(dispatch->GetIDsOfNames("UnregisterCategory", &id), DISP_E_UNKNOWNNAME);
}

// While the handler runs, it drops the router's hold on it and the test's last pointers to both
// objects. The push_back after that works only if Execute keeps the router and the handler alive
// until it returns.
TEST_F(CommanderTest, AHandlerMayRemoveItsCategoryAndReleaseTheRouterWhileItRuns) {
  ComPtr<RecordingHandler> handler = new RecordingHandler;
  ComPtr<ICommander> commander = testenv::MakeCommander(handler.get(), {"CloseAll"});
  // Raw pointers are captured because the lambda nulls the smart pointers it would otherwise go
  // through.
  ICommander* raw = commander.get();
  RecordingHandler* raw_handler = handler.get();
  raw_handler->on_execute = [&](const std::string&) {
    // The last references to the router and to the handler itself go here.
    EXPECT_EQ(raw->UnregisterCategory("Application"), S_OK);
    commander = nullptr;
    handler = nullptr;
    raw_handler->calls.push_back({-1, "still here", {}});
  };
  EXPECT_EQ(raw->Execute("CloseAll", nullptr, nullptr), S_OK);
}

}  // namespace
