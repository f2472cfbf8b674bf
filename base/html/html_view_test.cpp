// Pages and their script objects: the object map, navigation only inside Resources, views in
// host windows and modal dialogs whose page script (the test) calls the objects by name and
// runs commands.
#include "base/html_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/collection.h"
#include "base/object_map.h"
#include "com/error_info.h"
#include "commands/command_test_util.h"
#include "ui/resource_url.h"
#include "ui_testing/scoped_headless.h"

namespace {

namespace fs = std::filesystem;
using testenv::RecordingHandler;
using Call = RecordingHandler::Call;

class HtmlViewTest : public ::testing::Test {
 protected:
  // TearDown runs first so leftovers from an earlier run are removed. create_directory_symlink
  // throws when the link already exists.
  void SetUp() override {
    TearDown();
    fs::create_directories(work_ / "Resources/Views");
    fs::create_directories(work_ / "Resources/Dialogs");
    fs::create_directories(work_ / "Outside");
    std::ofstream(work_ / "Outside/page.htm") << "elsewhere";
    // Resources/Link leads to Outside, so a path that lies inside Resources by name but outside it
    // on disk can be tried.
    fs::create_directory_symlink(work_ / "Outside", work_ / "Resources/Link");
    ASSERT_TRUE(view_ && map_ && dialog_);
    // Every test's map starts holding Commander, so counts of map entries include it.
    map_->Add("Commander", commander_.As<IDispatch>().get());
  }
  void TearDown() override {
    // Removes only the two folders SetUp creates in the current directory.
    for (const char* folder : {"Resources", "Outside"}) fs::remove_all(work_ / folder);
  }
  // "file:///" + the program folder + the page, as the program builds its URLs.
  std::string Url(const std::string& page) {
    return ui::FileUrlFromPath((work_ / "Resources" / page).string());
  }
  std::string Location(IHtmlView* view) {
    std::string url;
    view->get_LocationURL(&url);
    return url;
  }

  // The folder current when the fixture is built. Resources is made under it, and tests expect
  // pages inside it to be accepted.
  const fs::path work_ = fs::current_path();
  ui_testing::ScopedHeadless headless_;
  ComPtr<RecordingHandler> handler_ = new RecordingHandler;
  // Only these three command names reach the handler. Any other name, such as "Format", is unknown
  // to the commander.
  ComPtr<ICommander> commander_ =
      testenv::MakeCommander(handler_.get(), {"UpdateAll", "SelectPage", "CloseAll"});
  ComPtr<IObjectMap> map_ = CreateComObject<IObjectMap>(base::kClsidObjectMap);
  ComPtr<IHtmlView> view_ = CreateComObject<IHtmlView>(base::kClsidHtmlView);
  ComPtr<IHtmlDialog> dialog_ = CreateComObject<IHtmlDialog>(base::kClsidHtmlDialog);
};

TEST_F(HtmlViewTest, TheMapNamesObjectsIgnoringCase) {
  auto first = CreateComObject<IDispatch>(base::kClsidCollection);
  auto second = CreateComObject<IDispatch>(base::kClsidCollection);
  EXPECT_EQ(map_->Add("Application", first.get()), S_OK);
  EXPECT_EQ(map_->Add("application", first.get()), S_OK);  // added again: accepted
  EXPECT_EQ(map_->putref_Item("APPLICATION", second.get()), S_OK);
  ComPtr<IDispatch> found;
  EXPECT_EQ(map_->get_Item("Application", found.put()), S_OK);
  EXPECT_EQ(found, second);
  LONG count = 0;
  map_->get_Count(&count);
  EXPECT_EQ(count, 2);  // Commander and Application
  std::string name;
  EXPECT_EQ(map_->get_Name(0, &name), S_OK);
  EXPECT_EQ(name, "Application");  // sorted, ignoring case
  EXPECT_EQ(map_->get_Name(1, &name), S_OK);
  EXPECT_EQ(name, "Commander");
  // With two entries, index 2 is out of range.
  EXPECT_EQ(map_->get_Name(2, &name), E_INVALIDARG);
  EXPECT_EQ(map_->putref_Item("Application", nullptr), S_OK);  // null removes
  // After a null putref removes the entry, the lookup answers S_FALSE and leaves the pointer null.
  EXPECT_EQ(map_->get_Item("Application", found.put()), S_FALSE);
  EXPECT_FALSE(found);
  // An empty name is refused rather than stored.
  EXPECT_EQ(map_->Add("", first.get()), E_INVALIDARG);
}

TEST_F(HtmlViewTest, NavigationTakesOnlyFilesInsideResources) {
  const auto resources = ui::ResourcesFolder();
  ASSERT_TRUE(resources);
  const ui::WindowHandle frame = headless_.NewFrame();
  const ui::WindowHandle host = headless_.NewChild(frame);
  ASSERT_EQ(view_->put_HostWindow(ui::ToLong(host)), S_OK);
  // The program's own URL form: "file:///" + a folder that starts with "/".
  const std::string start = "file:///" + (work_ / "Resources/Views/Start.htm").string();
  ASSERT_EQ(view_->Navigate(start), S_OK);
  const std::string shown = ui::FileUrlFromPath(*resources + "/Views/Start.htm");
  EXPECT_EQ(Location(view_.get()), shown);
  EXPECT_EQ(headless_->Page(host).url(), shown);

  // Refused in turn: a parent-folder escape, the same escape percent-encoded in both letter cases,
  // the symlink leading out, a folder rather than a file, a web URL, about:blank and a relative
  // path.
  for (const std::string& url :
       {Url("../Outside/page.htm"), Url("Views") + "/%2E%2E/%2e%2e/Outside/page.htm",
        Url("Link/page.htm"), Url("Views"),
        std::string("http://example.invalid/Resources/Views/Start.htm"), std::string("about:blank"),
        std::string("Resources/Views/Start.htm")}) {
    // Clears any earlier error so GetErrorInfo reflects only this Navigate.
    DropErrorInfo();
    EXPECT_EQ(view_->Navigate(url), E_INVALIDARG) << url;
    EXPECT_TRUE(GetErrorInfo()) << url;
    EXPECT_EQ(Location(view_.get()), shown) << url;  // nothing else shown
    EXPECT_EQ(headless_->Page(host).url(), shown) << url;
  }
}

TEST_F(HtmlViewTest, APageScriptCallsItsObjectsAndRunsCommandsSeeingLaterObjects) {
  const ui::WindowHandle frame = headless_.NewFrame();
  const ui::WindowHandle host = headless_.NewChild(frame);
  // Navigate first, attach the host after, hand the objects last, as the windows do.
  ASSERT_EQ(view_->Navigate(Url("Views/QuickStart.htm")), S_OK);
  ASSERT_EQ(view_->put_HostWindow(ui::ToLong(host)), S_OK);
  ui::PageScript page = headless_->Page(host);
  // The objects have not been handed yet, so the page knows no Commander.
  EXPECT_EQ(page.Call("Commander", "Execute", {Variant("UpdateAll")}), DISP_E_UNKNOWNNAME);
  ASSERT_EQ(view_->SetScriptObjects(map_.get()), S_OK);

  EXPECT_EQ(page.Call("Commander", "Execute", {Variant("SelectPage"), Variant("Analysis")}), S_OK);
  // FlowData is never added to the map.
  EXPECT_EQ(page.Call("FlowData", "GetValue", {Variant("x"), Variant(1.0)}), DISP_E_UNKNOWNNAME);
  // An object put into the map after the page was shown is seen at the next call.
  auto settings = CreateComObject<ICollection>(base::kClsidCollection);
  settings->put_Item(Variant("SiteName"), Variant("Main Street"));
  map_->Add("SessionSettings", settings.As<IDispatch>().get());
  Variant name;
  EXPECT_EQ(page.Call("SessionSettings", "GetValue", {Variant("SiteName"), Variant("")}, &name),
            S_OK);
  EXPECT_EQ(name, Variant("Main Street"));
  EXPECT_EQ(page.Call("Commander", "Execute", {Variant("Format")}), DISP_E_UNKNOWNNAME);
  // Execute called with no arguments is rejected for its argument count before any command runs.
  EXPECT_EQ(page.Call("Commander", "Execute", {}), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(handler_->calls, (std::vector<Call>{{2, "SelectPage", {"Analysis"}}}));
}

TEST_F(HtmlViewTest, AViewInAHostOffersKeysToItsPageAndTellsItOfItsObjects) {
  std::ofstream(work_ / "Resources/Views/Start.htm") << "start";
  const ui::WindowHandle host = headless_.NewChild(headless_.NewFrame());
  const auto keys = view_.As<IOleInPlaceActiveObject>();
  ASSERT_TRUE(keys);
  const ui::KeyEvent f5{ui::Key::kF5, 0, true, host};
  EXPECT_EQ(keys->TranslateAccelerator(f5), S_FALSE);  // no host, no page: nothing offered
  ASSERT_EQ(view_->put_HostWindow(ui::ToLong(host)), S_OK);
  ASSERT_EQ(view_->Navigate(Url("Views/Start.htm")), S_OK);
  view_->SetScriptObjects(map_.get());
  const auto& log = headless_->PageLog();
  // Two entries: the page shown when Navigate completed the pair with the host, then the objects
  // handed.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].url, Url("Views/Start.htm"));
  // Only Commander is in the map at this point.
  ASSERT_TRUE(log[1].objects_handed);
  ASSERT_EQ(log[1].objects.size(), 1u);
  EXPECT_EQ(log[1].objects[0].first, "Commander");
  EXPECT_EQ(log[1].objects[0].second, commander_.As<IDispatch>().get());

  // The page is now shown, but no key handler is set, so the key is offered and not taken.
  EXPECT_EQ(keys->TranslateAccelerator(f5), S_FALSE);
  // The handler takes only key-down events; f5 is a key-down.
  headless_->SetPageKeyHandler([](ui::WindowHandle, const ui::KeyEvent& e) { return e.down; });
  EXPECT_EQ(keys->TranslateAccelerator(f5), S_OK);
  // The offers at the two calls after navigation. The call before hosting returned before offering
  // anything.
  EXPECT_EQ(headless_->KeysOffered(host).size(), 2u);
}

TEST_F(HtmlViewTest, AModalDialogAnswersWhatItsPageAnswered) {
  const ui::WindowHandle frame = headless_.NewFrame();
  auto settings = CreateComObject<ICollection>(base::kClsidCollection);
  settings->put_Item(Variant("SitePath"), Variant("/sites"));
  // Both answers are checked with the same dialog object, which is reused for the second round.
  for (const bool accept : {true, false}) {
    handler_->calls.clear();
    // Objects are handed before navigating here, the reverse of the view test.
    ASSERT_EQ(dialog_->SetScriptObjects(map_.get()), S_OK);
    ASSERT_EQ(dialog_->put_Caption("Program Settings"), S_OK);
    ASSERT_EQ(dialog_->Navigate(Url("Dialogs/AppSettings.htm")), S_OK);
    // Added after the map was handed and the page navigated, yet the page still finds it, since
    // names are looked up at each call. In the second round it replaces the same object.
    map_->Add("Settings", settings.As<IDispatch>().get());  // handed after the navigation
    ui::HtmlDialogRequest seen;
    headless_->responder().html_dialog = [&](const ui::HtmlDialogRequest& r, ui::PageScript& page) {
      seen = r;
      Variant path;
      EXPECT_EQ(page.Call("Settings", "GetValue", {Variant("SitePath"), Variant("")}, &path), S_OK);
      EXPECT_EQ(path, Variant("/sites"));
      // GetValue called with one argument is rejected for its argument count.
      EXPECT_EQ(page.Call("Settings", "GetValue", {Variant("SitePath")}), DISP_E_BADPARAMCOUNT);
      EXPECT_EQ(page.Call("Commander", "Execute", {Variant("UpdateAll"), Variant(LONG{1})}), S_OK);
      return accept;
    };
    VARIANT_BOOL accepted = VARIANT_TRUE;
    // Starting at TRUE shows that the refusing round really writes FALSE.
    ASSERT_EQ(dialog_->ShowModal(ui::ToLong(frame), &accepted), S_OK);
    EXPECT_EQ(accepted, ToVariantBool(accept));
    EXPECT_EQ(seen.caption, "Program Settings");
    EXPECT_EQ(seen.owner, frame);
    EXPECT_EQ(seen.url, Location(dialog_.get()));
    EXPECT_EQ(handler_->calls, (std::vector<Call>{{1, "UpdateAll", {"1"}}}));
    EXPECT_FALSE(ui::Windows().IsWindow(seen.window));  // the dialog's window is gone
  }
  // The dialog also answers to IHtmlView.
  EXPECT_TRUE(dialog_.As<IHtmlView>());
  auto fresh = CreateComObject<IHtmlDialog>(base::kClsidHtmlDialog);
  VARIANT_BOOL accepted;
  // A dialog with no page refuses to show.
  EXPECT_EQ(fresh->ShowModal(0, &accepted), E_UNEXPECTED);
}

// A page in a modal dialog runs a command whose handler closes the window that hosts the
// dialog and lets go of the dialog, its map, the router and itself.
TEST_F(HtmlViewTest, ACommandMayReleaseTheDialogThatRunsIt) {
  const ui::WindowHandle frame = headless_.NewFrame();
  // Raw pointers are kept because the handler clears the fixture's own references. The dialog
  // survives through the reference ShowModal holds on itself.
  IHtmlDialog* dialog = dialog_.get();
  RecordingHandler* handler = handler_.get();
  handler->on_execute = [&](const std::string& name) {
    if (name != "CloseAll") return;
    ui::Windows().DestroyWindow(frame);
    commander_->UnregisterCategory("Application");
    // These drop the fixture's last references to the dialog, map, commander and handler while the
    // dialog is still running.
    dialog_ = nullptr;
    map_ = nullptr;
    commander_ = nullptr;
    handler_ = nullptr;
  };
  dialog->SetScriptObjects(map_.get());
  ASSERT_EQ(dialog->Navigate(Url("Dialogs/Closing.htm")), S_OK);
  headless_->responder().html_dialog = [&](const ui::HtmlDialogRequest&, ui::PageScript& page) {
    EXPECT_EQ(page.Call("Commander", "Execute", {Variant("CloseAll")}), S_OK);
    // The page goes on after its command: its objects are still there for this call.
    EXPECT_EQ(page.Call("Commander", "Execute", {Variant("UpdateAll")}), DISP_E_UNKNOWNNAME);
    return true;
  };
  VARIANT_BOOL accepted = VARIANT_FALSE;
  EXPECT_EQ(dialog->ShowModal(ui::ToLong(frame), &accepted), S_OK);
  EXPECT_EQ(accepted, VARIANT_TRUE);
  // The handler destroyed the frame during the run.
  EXPECT_FALSE(ui::Windows().IsWindow(frame));
}

}  // namespace
