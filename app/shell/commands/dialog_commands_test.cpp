// The HTML dialogs: what a dialog's page is given and where it lies, and the commands whose
// work is one dialog.
#include <gtest/gtest.h>

#include "shell/commands/commands_test_util.h"
#include "tessaronlib/flow_data.h"

namespace tessaron::testing {
namespace {

using DialogCommandTest = RatingFixture;

// A dialog answer that records which of `names` the page sees.
std::function<bool(ui::PageScript&)> Seeing(std::vector<std::string> names,
                                            std::vector<std::string>* seen, bool accept) {
  // Names are recorded in the order of `names`, and only those the page can get. The returned
  // `accept` becomes the dialog's answer.
  return [names = std::move(names), seen, accept](ui::PageScript& page) {
    for (const std::string& name : names) {
      if (page.Object(name)) seen->push_back(name);
    }
    return accept;
  };
}

TEST(DialogUrl, IsThePercentEncodedFileUrlOfTheDialogsFile) {
  WriteProgramFolder();
  // A program folder whose name holds blanks and characters URLs escape.
  const std::string folder = testenv::Root() + "/Program Files (x86)/Tessaron #1/";
  WriteFileAt(folder + "Resources/Dialogs/About.htm", "<html></html>");
  const stdfs::path previous = stdfs::current_path();
  stdfs::current_path(folder);
  {
    ui_testing::ScopedHeadless headless;
    std::vector<ui::HtmlDialogRequest> dialogs;
    headless->responder().html_dialog = [&](const ui::HtmlDialogRequest& r, ui::PageScript&) {
      dialogs.push_back(r);
      return true;
    };
    // Any message box the start-up shows is answered OK, so the test does not wait on one.
    headless->responder().message_box = [](const ui::MessageBoxRequest&) { return ui::kIdOk; };
    FrameLog frame_log;
    const ComPtr<Application> app(new Application);
    app->SetFrameFactory(
        [&](Application&, ICommander*) { return std::make_unique<FakeFrame>(frame_log); });
    ASSERT_TRUE(app->Init());
    app->HelpAbout();
    // The frame's handle is taken before Shutdown so it can be compared with the dialog's owner
    // afterwards.
    const ui::WindowHandle frame = app->FrameWindow();
    app->Shutdown();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].caption, "AboutKestrin Tessaron");
    EXPECT_EQ(dialogs[0].url, "file://" + testenv::Root() +
                                  "/Program%20Files%20%28x86%29/Tessaron%20%231/Resources/"
                                  "Dialogs/About.htm");
    EXPECT_EQ(dialogs[0].owner, frame);
  }
  // The current folder is restored only after the block, once the Application and the headless UI
  // are gone.
  stdfs::current_path(previous);
}

TEST_F(DialogCommandTest, EveryDialogSeesTheApplicationAndWithARatingItsFlowData) {
  std::vector<std::string> seen;
  // The first dialog is refused and no rating is open, so the page sees only "Application", not
  // "FlowData".
  dialog_answers.push_back(Seeing({"Application", "FlowData"}, &seen, false));
  Run("ShowDisplayDialog");
  EXPECT_EQ(seen, (std::vector<std::string>{"Application"}));

  CSession* session = OpenNewRating();
  seen.clear();
  dialog_answers.push_back(Seeing({"Application", "FlowData", "Settings"}, &seen, true));
  Run("EditSiteInformation");
  EXPECT_EQ(seen, (std::vector<std::string>{"Application", "FlowData", "Settings"}));
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[1].caption, "Site Information");
  // The accepted Site Information dialog saves the rating once, and each save shows the page
  // again.
  EXPECT_EQ(Window()->reshows, 1);  // accepted: saved
  dialog_answers.push_back([&](ui::PageScript& page) {
    return PageObject<IFlowData>(page, "FlowData") == session->GetFlowData();
  });
  // HelpAbout saves nothing whatever its answer, so reshows stays 1.
  Run("HelpAbout");
  EXPECT_EQ(Window()->reshows, 1);
}

TEST_F(DialogCommandTest, AnAcceptedGeometryOrEquationsDialogPutsItsSourceInUse) {
  // With no rating, ShowStageAreaDialog returns before any dialog is made.
  Run("ShowGeometry");  // no rating: no dialog
  EXPECT_TRUE(dialogs.empty());
  CSession* session = OpenNewRating();
  const auto stage_area = session->GetPage("Stage-Area");
  // The answer edits the rating's FlowData to a trapezoid 4 wide at the top, 2 at the bottom and 1
  // deep, then accepts or refuses.
  const auto edit_trapezoid = [](bool accept) {
    return [accept](ui::PageScript& page) {
      const auto flow_data = PageObject<IFlowData>(page, "FlowData");
      EXPECT_EQ(flow_data->put_GeometryType(1), S_OK);
      EXPECT_EQ(flow_data->put_TrapezoidTop(4), S_OK);
      EXPECT_EQ(flow_data->put_TrapezoidBottom(2), S_OK);
      EXPECT_EQ(flow_data->put_TrapezoidDepth(1), S_OK);
      return accept;
    };
  };
  // Refused: nothing is rebuilt or saved.
  dialog_answers.push_back(edit_trapezoid(false));
  Run("ShowGeometry");
  EXPECT_FALSE(UsesSource(stage_area.get(), "_stagearea_geometry_"));
  EXPECT_EQ(Window()->reshows, 0);

  dialog_answers.push_back(edit_trapezoid(true));
  Run("ShowGeometry");
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[1].caption, "Section Geometry");
  EXPECT_EQ(stdfs::path(dialogs[1].url).filename(), "SectionGeometry.htm");
  EXPECT_TRUE(UsesSource(stage_area.get(), "_stagearea_geometry_"));
  EXPECT_GT(RowCount(SourceTable(stage_area.get(), 0).get()), 0);
  EXPECT_EQ(Window()->reshows, 1);

  // The equations, accepted while the geometry is in use, become the source in use.
  dialog_answers.push_back([](ui::PageScript& page) {
    const auto flow_data = PageObject<IFlowData>(page, "FlowData");
    EXPECT_EQ(flow_data->AddStageAreaEquation(), S_OK);
    EXPECT_EQ(flow_data->put_EquationStageMax(0, 1.0), S_OK);
    return true;
  });
  Run("ShowStageAreaEquations");
  EXPECT_EQ(dialogs.back().caption, "Stage-Area Equations");
  EXPECT_TRUE(UsesSource(stage_area.get(), "_stagearea_equations_"));
  EXPECT_FALSE(UsesSource(stage_area.get(), "_stagearea_geometry_"));
  EXPECT_EQ(Window()->reshows, 2);
}

TEST_F(DialogCommandTest, TheProgramSettingsDialogMakesTheSiteFolder) {
  const std::string sites = testenv::Root() + "/My Sites";
  dialog_answers.push_back([&](ui::PageScript& page) {
    Variant settings;
    EXPECT_EQ(page.Get("Application", "Settings", &settings), S_OK);
    const auto paths = Child(QueryAs<ICollection>(settings.pdispVal()).get(), "Paths");
    Put(paths.get(), "SitePath", Variant(sites));
    // Returning false shows that the site path is read whether the dialog is accepted or not.
    return false;  // the answer does not count
  });
  Run("ShowSettingsDialog");
  EXPECT_TRUE(stdfs::is_directory(sites));
  EXPECT_EQ(app->GetSitePath(), sites);
  EXPECT_EQ(log.roots.back(), sites);
  EXPECT_TRUE(boxes.empty());

  // A folder that cannot be made is shown; the Site Explorer takes it all the same.
  const std::string unmakeable = testenv::WriteFile("plain file", "") + "/Sites";
  // The path is set straight into the settings. The dialog that follows has no answer queued, so
  // it is cancelled, yet the path is still taken.
  Put(Child(app->GetSettings().get(), "Paths").get(), "SitePath", Variant(unmakeable));
  Run("ShowSettingsDialog");
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{unmakeable + " cannot be made."}));
  EXPECT_EQ(log.roots.back(), unmakeable);
}

}  // namespace
}  // namespace tessaron::testing
