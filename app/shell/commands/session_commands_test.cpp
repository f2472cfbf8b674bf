// The commands on a rating as a whole: saving and showing it again, opening and closing it,
// its pages, the report stage, the help document and the inspector.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "shell/commands/commands_test_util.h"
#include "storage/storage.h"
#include "tessaronlib/flow_data.h"
#include "testing/unprivileged.h"
#include "ui/message_box.h"

namespace tessaron::testing {
namespace {

using SessionCommandTest = RatingFixture;

// The identity of the file at `path` (a save writes a new file over the old one).
ino_t FileId(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST_F(SessionCommandTest, UpdateAllSavesAndShowsTheRatingAgain) {
  EXPECT_EQ(app->UpdateAll(), 0);  // no rating: nothing at all
  EXPECT_TRUE(boxes.empty());

  CSession* session = OpenNewRating();
  const std::string path = session->GetPath();
  const ino_t before = FileId(path);
  EXPECT_EQ(app->UpdateAll(), 1);
  EXPECT_NE(FileId(path), before);
  EXPECT_EQ(Window()->reshows, 1);
  EXPECT_TRUE(boxes.empty());

  // A save that fails is shown, with why; the page is shown again all the same.
  stdfs::remove_all(stdfs::path(path).parent_path());
  EXPECT_EQ(app->UpdateAll(), 1);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{path + " cannot be saved: no folder."}));
  EXPECT_EQ(Window()->reshows, 2);
}

// A file another program wrote after the rating was read is replaced only on the user's
// yes; a no (the default where nobody answers) keeps it and says nothing more.
TEST_F(SessionCommandTest, AFileChangedOnDiskIsReplacedOnlyOnTheUsersYes) {
  CSession* session = OpenNewRating();
  const std::string path = session->GetPath();
  const std::string theirs = NewRating("Theirs");
  stdfs::rename(theirs, path);
  const std::string bytes = testenv::ReadFile(path);
  const ino_t written = FileId(path);

  box_answer = ui::kIdNo;
  EXPECT_EQ(app->UpdateAll(), 1);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Replace the changed " + path + "?"}));
  EXPECT_EQ(testenv::ReadFile(path), bytes);
  EXPECT_EQ(FileId(path), written);

  boxes.clear();
  box_answer = ui::kIdYes;
  EXPECT_TRUE(app->SaveFile(""));
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Replace the changed " + path + "?"}));
  EXPECT_NE(FileId(path), written);
  boxes.clear();
  EXPECT_EQ(app->UpdateAll(), 1);  // the file is the rating's own again
  EXPECT_TRUE(boxes.empty());
}

// What could not be read of a rating is told once, as it opens.
TEST_F(SessionCommandTest, OpeningARatingTellsOnceWhatOfItCouldNotBeRead) {
  const std::string path = NewRating("Weir");
  {
    constexpr DWORD kWrite = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
    ComPtr<IStorage> root, flow_data;
    ComPtr<IStream> settings, flow_settings;
    ASSERT_EQ(StgOpenStorage(path, kWrite, root.put()), S_OK);
    ASSERT_EQ(root->OpenStream("Settings", kWrite, settings.put()), S_OK);
    ASSERT_EQ(root->OpenStorage("FlowData", kWrite, flow_data.put()), S_OK);
    ASSERT_EQ(flow_data->OpenStream("Settings", kWrite, flow_settings.put()), S_OK);
    for (IStream* stream : {settings.get(), flow_settings.get()}) {
      ASSERT_EQ(WriteClassStm(stream, MakeGuid("{6B1D0E52-93A4-4F0C-8E2B-7C5D4A3F2E19}")), S_OK);
    }
    ASSERT_EQ(root->Commit(), S_OK);
  }
  ASSERT_TRUE(app->OpenDataSession(path));
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{path + " lacks Settings, FlowData/Settings."}));
}

TEST_F(SessionCommandTest, SaveFileWritesOnlyOverARatingFile) {
  EXPECT_FALSE(app->SaveFile(""));
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Open a rating first."}));

  CSession* session = OpenNewRating();
  const std::string other = NewRating("Other");
  const std::string text = testenv::WriteFile("notes.txt", "field notes");
  const std::string folder = testenv::Root() + "/a folder";
  stdfs::create_directories(folder);
  const std::string read_only = testenv::Root() + "/read-only";
  stdfs::create_directories(read_only);
  const std::string kept = read_only + "/rating.tqdata";
  ASSERT_TRUE(session->Save(kept));
  const std::string kept_bytes = testenv::ReadFile(kept);
  ::chmod(read_only.c_str(), 0555);

  const struct {
    const char* name;
    std::string path;
    bool saved;
    const char* why = "";  // what the box adds to "cannot be saved"
  } cases[] = {
      {"its own file", "", true},
      {"another rating file", other, true},
      {"a new file", testenv::Root() + "/copy.tqdata", true},
      {"a file that is no rating", text, false},
      {"a folder", folder, false},
      {"a folder that does not exist", testenv::Root() + "/none/rating.tqdata", false,
       ": no folder"},
      {"a rating in a read-only folder", kept, false, ": not allowed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    const std::string target = c.path.empty() ? session->GetPath() : c.path;
    const std::string bytes = stdfs::is_regular_file(target) ? testenv::ReadFile(target) : "";
    bool saved = false;
    const auto save = [&] { saved = app->SaveFile(c.path); };
    if (c.path == kept) {  // by a user whom the folder's mode binds, as it does not bind root
      ASSERT_TRUE(testenv::AsUnprivileged({read_only, kept}, save));
    } else {
      save();
    }
    EXPECT_EQ(saved, c.saved);
    if (c.saved) {
      EXPECT_TRUE(boxes.empty());
    } else {
      EXPECT_EQ(BoxTexts(), (std::vector<std::string>{target + " cannot be saved" + c.why + "."}));
      if (!bytes.empty()) {
        EXPECT_EQ(testenv::ReadFile(target), bytes);
      }
    }
  }
  ::chmod(read_only.c_str(), 0755);
  EXPECT_EQ(testenv::ReadFile(kept), kept_bytes);
  EXPECT_TRUE(stdfs::is_directory(folder));
  EXPECT_EQ(testenv::ReadFile(text), "field notes");
  EXPECT_EQ(session->GetPath(), testenv::Root() + "/Sites/Weir/rating.tqdata");
  EXPECT_EQ(Window()->reshows, 0);  // saved only, never shown again
}

TEST_F(SessionCommandTest, OpenDataSessionOpensEachRatingFileOnce) {
  const std::string weir = NewRating("Weir");
  const std::string flume = NewRating("Flume");
  ASSERT_TRUE(app->OpenDataSession(weir));
  CSession* first = Session();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->GetPath(), weir);
  ASSERT_TRUE(app->OpenDataSession(flume));
  EXPECT_NE(Session(), first);

  // Open already: its tab comes forward, with a message naming its folder.
  EXPECT_TRUE(app->OpenDataSession(weir));
  EXPECT_EQ(Session(), first);
  EXPECT_EQ(Frame().Windows().size(), 2u);
  EXPECT_EQ(log.activated, (std::vector<std::string>{weir}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Open Rating");
  EXPECT_EQ(boxes[0].text, "Weir is open.");

  // The test is the exact text of the path: the same file by another name opens again.
  const std::string linked = testenv::Root() + "/Sites/Weir link";
  stdfs::create_directory_symlink(testenv::Root() + "/Sites/Weir", linked);
  EXPECT_TRUE(app->OpenDataSession(linked + "/rating.tqdata"));
  EXPECT_EQ(Frame().Windows().size(), 3u);
}

TEST_F(SessionCommandTest, OpenDataSessionRefusesWhatIsNoRating) {
  const std::string text = testenv::WriteFile("Sites/Notes/rating.tqdata", "not a rating");
  const std::string missing = testenv::Root() + "/Sites/None/rating.tqdata";
  for (const std::string& path : {missing, text}) {
    SCOPED_TRACE(path);
    boxes.clear();
    EXPECT_FALSE(app->OpenDataSession(path));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{path + " cannot be opened."}));
    EXPECT_TRUE(Frame().Windows().empty());
    EXPECT_TRUE(app->Sessions().Sessions().empty());
  }
}

TEST_F(SessionCommandTest, OpenDataSessionWithoutAPathOpensTheSiteExplorersRating) {
  const std::string path = NewRating("Weir");
  const std::string folder = testenv::Root() + "/Sites/Weir";
  // Nothing selected, or a plain folder: nothing happens.
  EXPECT_FALSE(app->OpenDataSession(""));
  log.selected_item = SiteItem{testenv::Root() + "/Sites", SiteItem::Kind::kFolder};
  EXPECT_FALSE(app->OpenDataSession(""));
  EXPECT_TRUE(Frame().Windows().empty());
  log.selected_item = SiteItem{folder, SiteItem::Kind::kRating};
  EXPECT_TRUE(app->OpenDataSession(""));
  ASSERT_TRUE(Session());
  EXPECT_EQ(Session()->GetPath(), path);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SessionCommandTest, CloseSessionDiscardsWhatWasNotSaved) {
  EXPECT_TRUE(app->CloseSession(nullptr));  // nothing open: nothing happens
  const std::string path = NewRating("Weir");
  ASSERT_TRUE(app->OpenDataSession(path));
  Run("SetReportUserStage", {Variant("2.5"), Variant("m")});
  OpenNewRating("Flume");
  ASSERT_TRUE(app->OpenDataSession(path));  // Weir is active again

  Run("CloseSession");
  EXPECT_EQ(boxes.size(), 1u);  // only the "open already" message: no question
  EXPECT_EQ(Frame().Windows().size(), 1u);
  EXPECT_EQ(Session()->GetRatingName(), "Flume");
  ASSERT_TRUE(app->OpenDataSession(path));
  EXPECT_EQ(Session()->GetReportUserStage("m"), 0.0);
}

TEST_F(SessionCommandTest, SelectPageSelectsTheTabOfItsName) {
  Run("SelectPage", {Variant("Analysis")});  // no rating: nothing
  OpenNewRating();
  const struct {
    const char* page;
    int tab;
  } cases[] = {{"stage-area", 2}, {"QUICKSTART", 0}, {"Analysis", 5}, {"Nowhere", 5}};
  for (const auto& c : cases) {
    Run("SelectPage", {Variant(c.page)});
    EXPECT_EQ(Window()->selected_tab, c.tab) << c.page;
  }
}

TEST_F(SessionCommandTest, TheReportStageOfTheActiveRating) {
  IDispatch* dispatch = static_cast<IApplication*>(app.get());
  DISPID id = 0;
  ASSERT_EQ(dispatch->GetIDsOfNames("ReportUserStage", &id), S_OK);
  const auto report_stage = [&](const char* unit) {
    std::vector<Variant> args{Variant(unit)};
    Variant v(5.0);
    EXPECT_EQ(dispatch->Invoke(id, DISPATCH_PROPERTYGET, args, &v), S_OK);
    return v;
  };
  // No rating: the message, and 0.
  EXPECT_EQ(report_stage("m"), Variant(0.0));
  double out = 5.0;
  EXPECT_EQ(app->get_ReportUserStage("m", &out), S_OK);
  EXPECT_EQ(out, 0.0);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Open a rating first.", "Open a rating first."}));
  Run("SetReportUserStage", {Variant("10"), Variant("ft")});
  EXPECT_EQ(BoxTexts().size(), 3u);

  OpenNewRating();
  Run("SetReportUserStage", {Variant("10 ft above datum"), Variant("ft")});
  EXPECT_NEAR(Number(report_stage("m")), 3.048, 1e-12);
  EXPECT_NEAR(Number(report_stage("ft")), 10.0, 1e-12);
  Run("SetReportUserStage", {Variant("high"), Variant("ft")});
  EXPECT_EQ(Number(report_stage("m")), 0.0);
  EXPECT_EQ(Window()->reshows, 0);  // stored, not saved
}

TEST_F(SessionCommandTest, CommandsThatChangeTheRatingWithoutSavingIt) {
  CSession* session = OpenNewRating();
  const ComPtr<IFlowData> flow_data = session->GetFlowData();
  ASSERT_EQ(flow_data->put_GeometryType(1), S_OK);
  Run("ResetGeometry");
  LONG type = 0;
  ASSERT_EQ(flow_data->get_GeometryType(&type), S_OK);
  EXPECT_EQ(type, -1);
  Run("ResetEquations");
  Run("GroupInstantaneousQData", {Variant("-1"), Variant("2")});  // a negative index: nothing
  Run("GroupInstantaneousQData", {Variant("0"), Variant("2")});
  Window()->page = "Stage-Area";
  Run("RunFullAnalysis");
  // The checks ran: a new rating has no data for its first step.
  const auto stage_area = FindChild(session->GetStepStatus().get(), Variant("Stage-Area"));
  ASSERT_TRUE(stage_area);
  EXPECT_EQ(Peek(stage_area.get(), Variant("Status")), Variant(LONG{-1}));
  EXPECT_EQ(Window()->reshows, 0);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SessionCommandTest, RunningTheAnalysisShowsAgainThePagesThatShowIt) {
  OpenNewRating();
  // A page that shows the checks or the analysis runs them as it is shown: shown again.
  const std::pair<const char*, int> cases[] = {
      {"QuickStart", 1}, {"InstantaneousQ", 1}, {"Analysis", 1}, {"ContinuousQ", 0}};
  for (const auto& [page, reshows] : cases) {
    Window()->page = page;
    Window()->reshows = 0;
    Run("RunFullAnalysis");
    EXPECT_EQ(Window()->reshows, reshows) << page;
  }
}

TEST_F(SessionCommandTest, ShowHelpOpensTheHelpDocument) {
  const std::string path = ProgramFolder() + "QuickStart.pdf";
  bool opens = true;
  headless->responder().open_document = [&](const std::string&) { return opens; };
  Run("ShowHelp");  // missing: not even tried
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{path + " cannot be opened."}));
  EXPECT_TRUE(headless->DocumentsOpened().empty());

  WriteFileAt(path, "%PDF-1.4");
  boxes.clear();
  Run("ShowHelp");
  EXPECT_TRUE(boxes.empty());
  // The guide is there: a viewer that fails is said to, not the file.
  opens = false;
  Run("ShowHelp");
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"The viewer did not show " + path + "."}));
  EXPECT_EQ(headless->DocumentsOpened(), (std::vector<std::string>{path, path}));
}

TEST_F(SessionCommandTest, ShowAllDataListsThePageShown) {
  const auto inspectors = [&] {
    std::vector<std::vector<std::string>> listed;
    for (const ui::WindowHandle w : headless->AllWindows()) {
      if (headless->Text(w) != "Object Inspector") continue;
      std::vector<std::string> items;
      for (const ui::WindowHandle tree : headless->ChildrenOf(w)) {
        for (const ui::TreeItem item : headless->ItemChildren(tree, ui::TreeItem::kNone)) {
          items.push_back(headless->Item(tree, item).text);
        }
      }
      listed.push_back(items);
    }
    return listed;
  };
  CSession* session = OpenNewRating();
  dialog_answers.push_back(AcceptImport(MeasurementFormats()));
  ASSERT_EQ(app->ImportDelimitedFile(nullptr, "InstantaneousQ",
                                     testenv::WriteFile("m.csv", MeasurementsCsv(2)), ""),
            1);
  Run("ShowAllData");  // the QuickStart page has no data
  EXPECT_TRUE(inspectors().empty());
  Window()->page = "InstantaneousQ";
  Run("ShowAllData");
  EXPECT_EQ(inspectors(),
            (std::vector<std::vector<std::string>>{
                {"Results (data session)", "00000 (data session)", "00001 (data session)"}}));
  EXPECT_EQ(SourceCount(session->GetPage("InstantaneousQ").get()), 2);
}

}  // namespace
}  // namespace tessaron::testing
