// The command table, Execute with its parameters, invalid ids and failing handlers, the
// keyboard accelerators and a page script in a modal dialog running a command.
#include <gtest/gtest.h>

#include <set>

#include "base/html_view.h"
#include "base/object_map.h"
#include "base/type_library.h"
#include "shell/command_table.h"
#include "shell/shell_test_util.h"
#include "testing/base_objects.h"
#include "ui/resource_url.h"

namespace tessaron::testing {
namespace {

using CommandTest = ShellFixture;

// Each value is added without a name, in order, so it sits at the index ReadCommandParameters
// reads.
ComPtr<ICollection> Parameters(std::vector<Variant> values) {
  auto c = base_calls::Create<ICollection>(base::kClsidCollection);
  for (const Variant& v : values) EXPECT_EQ(c->Add("", v), S_OK);
  return c;
}

std::string SettingsText(ICollection* settings) {
  // The snapshot is written to one fixed file under the test root, which each call overwrites.
  const std::string path = testenv::Root() + "/settings-snapshot.ini";
  VARIANT_BOOL saved = VARIANT_FALSE;
  EXPECT_EQ(settings->SaveIni(path, &saved), S_OK);
  return testenv::ReadFile(path);
}

// Besides the count, it checks that ids and names are unique, that every row is found by its own
// id, that 28 is a gap, and the values just outside the range.
TEST(CommandTable, HoldsTheSixtyCommandsWithTheirNumbers) {
  std::set<LONG> ids;
  std::set<std::string> names;
  for (const Command& c : Commands()) {
    ids.insert(c.id);
    names.insert(std::string(c.name));
    EXPECT_EQ(CommandWithId(c.id), &c);
  }
  EXPECT_EQ(Commands().size(), 60u);
  EXPECT_EQ(ids.size(), 60u);
  EXPECT_EQ(names.size(), 60u);
  EXPECT_EQ(*ids.begin(), 1);
  EXPECT_EQ(*ids.rbegin(), kLastCommandId);
  EXPECT_EQ(ids.count(28), 0u);
  EXPECT_EQ(Commands().front().name, "OpenFile");
  EXPECT_EQ(Commands().back().name, "SelectPreviousPage");
  EXPECT_EQ(CommandWithId(29)->name, "SelectLanguage");
  EXPECT_EQ(CommandWithId(58)->name, "AdminMode");
  EXPECT_EQ(CommandWithId(60)->name, "SelectNextPage");
  for (LONG id : {-1, 0, 28, 62}) EXPECT_EQ(CommandWithId(id), nullptr) << id;
}

// The LONG 3 and the double 2.5 come back as "3" and "2.5", and the fourth value is ignored.
TEST(CommandParameters, TheFirstThreeAsTexts) {
  const struct {
    std::vector<Variant> given;
    CommandParameters read;
  } cases[] = {
      {{}, {"", "", ""}},
      {{Variant("ContinuousQ")}, {"ContinuousQ", "", ""}},
      {{Variant("Stage-Area"), Variant(LONG{3}), Variant(2.5), Variant("fourth")},
       {"Stage-Area", "3", "2.5"}},
  };
  for (const auto& c : cases) {
    const CommandParameters p = ReadCommandParameters(Parameters(c.given).get());
    EXPECT_EQ(p.p0, c.read.p0);
    EXPECT_EQ(p.p1, c.read.p1);
    EXPECT_EQ(p.p2, c.read.p2);
  }
  // A null collection gives empty texts instead of failing.
  EXPECT_EQ(ReadCommandParameters(nullptr).p0, "");
}

// The last four cases test the clamping at both ends of LONG.
TEST(CommandParameters, IntegersAreReadFromTheStartOfTheText) {
  const struct {
    const char* text;
    LONG value;
  } cases[] = {
      {"12", 12},
      {"  -3", -3},
      {"+7 rows", 7},
      {"1e3", 1},
      {"2.9", 2},
      {"abc", 0},
      {"", 0},
      {"- 4", 0},
      {"2147483647", 2147483647},
      {"99999999999", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"-99999999999", -2147483647 - 1},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadIntegerParameter(c.text), c.value) << c.text;
}

// The ids 0 and 62 lie outside the table and 28 is the gap inside it; handled starts true so the
// test shows that Execute clears it.
TEST_F(CommandTest, AnIdWithoutCommandIsNotHandledAndShowsInvalidCommand) {
  ASSERT_TRUE(StartWithFakeFrame());
  for (LONG id : {0, 28, kLastCommandId + 1}) {
    SCOPED_TRACE(id);
    boxes.clear();
    const int refreshes = frame_log.refreshes;
    Variant result;
    VARIANT_BOOL handled = VARIANT_TRUE;
    ASSERT_EQ(app->Execute(id, "Frobnicate", Parameters({}).get(), Variant(), &result, &handled),
              S_OK);
    EXPECT_EQ(handled, VARIANT_FALSE);
    EXPECT_EQ(result, Variant::I2(0));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Invalid command:Frobnicate");
    EXPECT_EQ(boxes[0].caption, "ERROR");
    EXPECT_EQ(boxes[0].owner, ui::WindowHandle::kNone);
    EXPECT_EQ(boxes[0].icon, ui::MessageIcon::kNone);
    // The frame is refreshed even for an unknown id.
    EXPECT_EQ(frame_log.refreshes, refreshes + 1);
  }
}

// Each row without a handler answers S_OK with zero and one refresh, and shows no box; comparing
// the settings snapshots shows that nothing was written.
TEST_F(CommandTest, CommandsWithoutHandlerAreAcceptedAndOnlyRefresh) {
  ASSERT_TRUE(StartWithFakeFrame());
  const ComPtr<ICommander> commander = app->GetCommander();
  const std::string before = SettingsText(Settings());
  for (const char* name :
       {"StoreRating", "AdminMode", "OutputToGeoFile", "ShowSiteExplorer", "ShowGettingStarted",
        "ClearStageAreaData", "ClearContinuousQData", "ClearInstantaneousQData"}) {
    SCOPED_TRACE(name);
    const int refreshes = frame_log.refreshes;
    Variant result;
    EXPECT_EQ(commander->Execute(name, Parameters({Variant("x")}).get(), &result), S_OK);
    EXPECT_EQ(result, Variant::I2(0));
    EXPECT_EQ(frame_log.refreshes, refreshes + 1);
  }
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(SettingsText(Settings()), before);
}

TEST_F(CommandTest, EveryCommandIsRegisteredWithTheRouterAndRunsWithoutARating) {
  ASSERT_TRUE(StartWithFakeFrame());
  // The user cancels whatever asks: dialogs, choosers and forms.
  headless->responder().html_dialog = [](const ui::HtmlDialogRequest&, ui::PageScript&) {
    return false;
  };
  headless->responder().file_chooser = [](const ui::FileChooserRequest&) {
    return std::optional<ui::FileChoice>();
  };
  const ComPtr<ICommander> commander = app->GetCommander();
  for (const Command& c : Commands()) {
    if (c.name == "SelectLanguage") continue;  // its handler needs a name to show a box for
    // The router's Execute gets no parameter collection and no result pointer here.
    EXPECT_EQ(commander->Execute(std::string(c.name), nullptr, nullptr), S_OK) << c.name;
  }
  // No handler failed: the commands that need a rating say so, or do nothing.
  for (const auto& box : boxes) EXPECT_NE(box.caption, "ERROR") << box.text;
}

TEST_F(CommandTest, AFailingHandlerIsShownOnceAndTheCommandStillAnswers) {
  ASSERT_TRUE(StartWithFakeFrame());
  // The handler raises a ComError whose text ends up in the box through what().
  frame_log.on_tutorial = [] { throw ComError(E_ACCESSDENIED, IApplication::kIid, "refused"); };
  const int refreshes = frame_log.refreshes;
  Variant result;
  ASSERT_EQ(app->GetCommander()->Execute("ShowTutorial", nullptr, &result), S_OK);
  EXPECT_EQ(result, Variant::I2(0));
  // The refresh still ran after the failed step.
  EXPECT_EQ(frame_log.refreshes, refreshes + 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "ERROR");
  EXPECT_EQ(boxes[0].text,
            "The command ShowTutorial failed: COM error 0x80070005 (E_ACCESSDENIED): refused");
  EXPECT_EQ(boxes[0].owner, ui::WindowHandle::kNone);
}

// Init is used instead of Run, so the test installs the same key filter that Run would.
TEST_F(CommandTest, TheGlobalAcceleratorsRunTheirCommandsAndF12DoesNothing) {
  ASSERT_TRUE(app->Init());
  const auto is_tutorial = [&](ui::WindowHandle w) { return headless->Text(w) == "Tutorial"; };
  const auto windows = headless->AllWindows();
  const auto tutorial = std::find_if(windows.begin(), windows.end(), is_tutorial);
  ASSERT_NE(tutorial, windows.end());
  ASSERT_FALSE(headless->IsVisible(*tutorial));
  ui::Loop().SetKeyFilter([&](const ui::KeyEvent& e) { return app->Frame()->PreTranslateKey(e); });
  const ui::WindowHandle frame = app->FrameWindow();
  headless->UserKey(frame, ui::Key::kF12);
  headless->UserKey(frame, ui::CharKey('T'), ui::kCtrl);
  headless->DeliverAll();
  ui::Loop().SetKeyFilter({});
  EXPECT_TRUE(headless->IsVisible(*tutorial));
  // Only F12's release reaches the window; Ctrl+T went to its command.
  const auto keys = headless->KeysDelivered(frame);
  // Both key presses were taken by the filter, F12's without running any command, so only the two
  // releases arrive.
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].key, ui::Key::kF12);
  EXPECT_FALSE(keys[0].down);
  EXPECT_FALSE(keys[1].down);  // Ctrl+T's release
}

// The page script reaches the application and the commander through the object map, and the
// command it runs changes the language that GetString uses.
TEST_F(CommandTest, APageScriptInAModalDialogReadsTheApplicationAndRunsACommand) {
  ASSERT_TRUE(app->Init());
  auto map = testenv::Make<IObjectMap>(base::kClsidObjectMap);
  ASSERT_EQ(map->Add("Application", static_cast<IApplication*>(app.get())), S_OK);
  ASSERT_EQ(map->Add("Commander", app->GetCommander().get()), S_OK);
  auto dialog = testenv::Make<IHtmlDialog>(base::kClsidHtmlDialog);
  ASSERT_EQ(dialog->SetScriptObjects(map.get()), S_OK);
  ASSERT_EQ(dialog->Navigate(ui::FileUrlFromPath(app->GetDialogsFolder() + "About.htm")), S_OK);
  Variant version, command;
  headless->responder().html_dialog = [&](const ui::HtmlDialogRequest&, ui::PageScript& page) {
    EXPECT_EQ(page.Get("Application", "VersionString", &version), S_OK);
    EXPECT_EQ(page.Call("Commander", "Execute", {Variant("SelectLanguage"), Variant("Francais")},
                        &command),
              S_OK);
    return true;
  };
  VARIANT_BOOL accepted = VARIANT_FALSE;
  ASSERT_EQ(dialog->ShowModal(ui::ToLong(app->FrameWindow()), &accepted), S_OK);
  EXPECT_EQ(accepted, VARIANT_TRUE);
  EXPECT_EQ(version, Variant("1.21"));
  // The script gets the I2 zero that Execute writes for every command.
  EXPECT_EQ(command, Variant::I2(0));
  EXPECT_EQ(app->GetString("StartHere"), "Commencer");
}

// Properties are reached the way a script reaches them, by GetIDsOfNames and then Invoke.
TEST_F(CommandTest, ApplicationMembersThroughItsDispatchTable) {
  ASSERT_TRUE(app->Init());
  IDispatch* dispatch = static_cast<IApplication*>(app.get());
  const auto get = [&](const char* name, Variant* out) {
    DISPID id = 0;
    EXPECT_EQ(dispatch->GetIDsOfNames(name, &id), S_OK) << name;
    return dispatch->Invoke(id, DISPATCH_PROPERTYGET, {}, out);
  };
  Variant v;
  EXPECT_EQ(get("Name", &v), S_OK);
  EXPECT_EQ(v, Variant("Kestrin Tessaron"));
  EXPECT_EQ(get("VersionDate", &v), S_OK);
  EXPECT_EQ(v, Variant("July 25, 2007"));
  EXPECT_EQ(get("Settings", &v), S_OK);
  // Settings hands back the same collection object that GetSettings returns.
  EXPECT_EQ(v.pdispVal(), static_cast<IDispatch*>(app->GetSettings().get()));
  for (const char* name : {"Commander", "UnitManager", "TemplateManager"}) {
    EXPECT_EQ(get(name, &v), S_OK);
    EXPECT_NE(v.pdispVal(), nullptr) << name;
  }
  // The dialog of a method, cancelled.
  headless->responder().file_chooser = [](const ui::FileChooserRequest&) {
    return std::optional<ui::FileChoice>();
  };
  DISPID id = 0;
  ASSERT_EQ(dispatch->GetIDsOfNames("AddSiteImage", &id), S_OK);
  // The method's id is fixed at 7; with the file chooser cancelled, invoking it still answers
  // S_OK.
  EXPECT_EQ(id, 7);
  EXPECT_EQ(dispatch->Invoke(id, DISPATCH_METHOD, {}, &v), S_OK);
}

}  // namespace
}  // namespace tessaron::testing
