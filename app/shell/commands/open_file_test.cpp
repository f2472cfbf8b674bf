// OpenFile: the filters of each page, the road the remembered filter gives every file, what
// is remembered per page argument, the order of the files, the progress window and the one
// save at the end.
#include "shell/commands/open_file.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fs/failing_calls.h"
#include "fs/owner_lock.h"
#include "shell/commands/commands_test_util.h"

namespace tessaron::testing {
namespace {

struct OpenFileTest : RatingFixture {
  // The remembered choice of page argument `page` ("Paths"/"OpenFile"/page).
  Variant Remembered(const std::string& page, const char* key) {
    const auto open_file =
        FindChild(FindChild(Settings(), Variant("Paths")).get(), Variant("OpenFile"));
    if (!open_file) return {};
    const LONG n = ItemCount(open_file.get());
    for (LONG i = 0; i < n; ++i) {
      if (ItemName(open_file.get(), i) == page) {
        return Peek(FindChild(open_file.get(), Variant(i)).get(), Variant(key));
      }
    }
    return {};
  }
  void Remember(const std::string& page, const std::string& folder, LONG filter) {
    const auto choice = Child(Child(Child(Settings(), "Paths").get(), "OpenFile").get(), page);
    Put(choice.get(), "DefaultPath", Variant(folder));
    Put(choice.get(), "LastFilter", Variant(filter));
  }
  // A dialog answer that notes the file the Parser holds and cancels.
  std::function<bool(ui::PageScript&)> NoteAndCancel() {
    return [this](ui::PageScript& page) {
      Variant path;
      EXPECT_EQ(page.Get("Parser", "FilePath", &path), S_OK);
      imported.push_back(path.bstrVal());
      return false;
    };
  }
  // The progress window left open, if any.
  std::optional<ui::ProgressState> OpenProgress() {
    for (const ui::WindowHandle w : headless->AllWindows()) {
      if (headless->IsProgressWindow(w)) return headless->ProgressOf(w);
    }
    return std::nullopt;
  }

  std::vector<std::string> imported;  // the files of the Import Data dialogs, in order
};

TEST(OpenFileFilters, EachPageOffersItsReadersThenDelimitedText) {
  CTqxProcessor tqx;
  CTFileProcessor t_file;
  CFileTypeTable types;
  types.Add({"Tessaron Exchange File", "Tessaron Exchange File", "tqx", 0, 1, 1, &tqx});
  types.Add({"T File", "T Files", "*", 0, 0, 1, &t_file});
  const struct {
    int kind;
    std::vector<std::string> descriptions;
  } cases[] = {
      {2, {"ASCII Data Files", "CSV (Comma delimited) Files"}},
      {3, {"Tessaron Exchange File", "ASCII Data Files", "CSV (Comma delimited) Files"}},
      {4, {"Tessaron Exchange File", "T Files", "ASCII Data Files", "CSV (Comma delimited) Files"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> descriptions;
    for (const FileFilterEntry& f : OpenFileFilters(types, c.kind)) {
      descriptions.push_back(f.description);
      EXPECT_EQ(f.is_reader, f.name == "~None" ? 0 : 1) << f.name;
    }
    EXPECT_EQ(descriptions, c.descriptions) << c.kind;
  }
  EXPECT_EQ(OpenFileFilterText(OpenFileFilters(types, 2)),
            "ASCII Data Files (*.*)|*.*|CSV (Comma delimited) Files (*.csv)|*.csv||");
  CFileTypeTable upper;
  upper.Add({"Logger", "Logger Files", "LOG", 1, 0, 0, &tqx});
  EXPECT_EQ(OpenFileFilterText({OpenFileFilters(upper, 2).front()}),
            "Logger Files (*.log)|*.log||");
}

TEST_F(OpenFileTest, TheRoadOfEveryFileComesFromTheRememberedFilter) {
  CSession* session = OpenNewRating();
  const std::string csv = testenv::WriteFile("m.csv", MeasurementsCsv(2));
  const struct {
    LONG last_filter;
    bool delimited;  // else a reader, which cannot read the delimited file
  } cases[] = {
      {0, true},   // nothing chosen yet
      {1, false},  // the exchange file
      {2, false},  // T files
      {3, true},   // ASCII
      {4, true},   // CSV
      {99, true},  // beyond the list (an edited settings file)
      {-5, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.last_filter);
    Remember("InstantaneousQ", "/nowhere/", c.last_filter);
    imported.clear();
    dialog_answers.push_back(NoteAndCancel());
    Run("OpenFile", {Variant("InstantaneousQ"), Variant(csv)});
    EXPECT_EQ(imported.size(), c.delimited ? 1u : 0u);
    EXPECT_EQ(Reports().size(), c.delimited ? 0u : 1u);  // the reader's error
    dialog_answers.clear();
    // A path given: no chooser, and the remembered values written back as they were read.
    EXPECT_TRUE(choosers.empty());
    EXPECT_EQ(Remembered("InstantaneousQ", "DefaultPath"), Variant("/nowhere/"));
    EXPECT_EQ(Remembered("InstantaneousQ", "LastFilter"), Variant(c.last_filter));
  }
  EXPECT_EQ(SourceCount(session->GetPage("InstantaneousQ").get()), 0);
}

TEST_F(OpenFileTest, AFileOfAnotherKindIsRefusedWithWhatWasExpectedAndHowItBegins) {
  CSession* session = OpenNewRating();
  const std::string utf8_cut = std::string(59, 'a') + "\xC3\xA9" + "b";  // é across byte 60
  const struct {
    LONG filter;  // of InstantaneousQ: 1 the exchange file, 2 T files
    std::string content;
    std::string expected;  // after "The file <path> was not read as "
  } cases[] = {
      {1, MeasurementsCsv(1),
       "Tessaron Exchange File: what it holds is not such a file. It begins with "
       "\"Year,Month,Day,Hour,Minute,Discharge\"."},
      {2, ExchangeFile(45413.0, 2, "record.tqx"),
       "T Files: No valid data. It begins with \"<collection><collection "
       "name=\"Measurements\"><collection><val...\"."},
      {2, "", "T Files: No valid data. It is empty."},
      {1, "Q\tm3/s\r\n1.5\r\n",
       "Tessaron Exchange File: what it holds is not such a file. It begins with \"Q?m3/s\"."},
      {1, utf8_cut,
       "Tessaron Exchange File: what it holds is not such a file. It begins with \"" +
           std::string(59, 'a') + "...\"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    const std::string path = testenv::WriteFile("refused.dat", c.content);
    Remember("InstantaneousQ", "/nowhere/", c.filter);
    Run("OpenFile", {Variant("InstantaneousQ"), Variant(path)});
    // Each import's progress window holds its own reports.
    EXPECT_EQ(Reports(),
              std::vector<std::string>{"The file " + path + " was not read as " + c.expected});
  }
  // A file of zero bytes is no delimited text.
  const std::string binary = testenv::WriteFile("refused.dat", std::string("GEO\0\x01\n2", 7));
  Remember("InstantaneousQ", "/nowhere/", 3);
  Run("OpenFile", {Variant("InstantaneousQ"), Variant(binary)});
  EXPECT_EQ(Reports(), std::vector<std::string>{"The file " + binary +
                                                " was not read as delimited text: " + binary +
                                                " cannot be read. It begins with \"GEO??\"."});
  // A file that is not there is only that.
  Run("OpenFile", {Variant("InstantaneousQ"), Variant(testenv::Root() + "/none.tqx")});
  EXPECT_EQ(Reports(), (std::vector<std::string>{"Cannot open the file.",
                                                 testenv::Root() + "/none.tqx cannot be opened."}));
  EXPECT_EQ(SourceCount(session->GetPage("InstantaneousQ").get()), 0);
}

TEST_F(OpenFileTest, ChosenFilesAreImportedInByteOrderAndTheChoiceRemembered) {
  OpenNewRating();
  const std::string folder = testenv::Root() + "/field data/";
  const std::string lower = testenv::WriteFile("field data/a.csv", MeasurementsCsv(1));
  const std::string upper = testenv::WriteFile("field data/B.csv", MeasurementsCsv(1));
  Remember("ContinuousQ", testenv::Root() + "//field data//", 0);
  chooser_answers.push_back(ui::FileChoice{{lower, upper}, 2});
  dialog_answers.push_back(NoteAndCancel());
  dialog_answers.push_back(NoteAndCancel());
  Run("OpenFile", {Variant("ContinuousQ"), Variant("")});

  ASSERT_EQ(choosers.size(), 1u);
  const ui::FileChooserRequest& request = choosers[0];
  EXPECT_EQ(request.mode, ui::ChooserMode::kOpenSeveral);
  EXPECT_EQ(request.title, "Select file(s)");
  EXPECT_EQ(request.filters.size(), 3u);
  EXPECT_EQ(request.filter_index, 1);  // nothing chosen yet: the first
  EXPECT_EQ(request.initial_folder, testenv::Root() + "/field data/");
  EXPECT_EQ(imported, (std::vector<std::string>{upper, lower}));
  EXPECT_EQ(Remembered("ContinuousQ", "DefaultPath"), Variant(folder));
  EXPECT_EQ(Remembered("ContinuousQ", "LastFilter"), Variant(LONG{2}));
  // Cancelled in the Import Data dialog is no failure: the window closes, the rating is
  // saved once.
  EXPECT_FALSE(OpenProgress());
  EXPECT_EQ(Window()->reshows, 1);

  // The chooser cancelled: nothing imported or saved, the choice written back as it was.
  chooser_answers.push_back(std::nullopt);
  Run("OpenFile", {Variant("ContinuousQ"), Variant("")});
  EXPECT_EQ(choosers[1].filter_index, 2);
  EXPECT_EQ(Remembered("ContinuousQ", "DefaultPath"), Variant(folder));
  EXPECT_EQ(Remembered("ContinuousQ", "LastFilter"), Variant(LONG{2}));
  EXPECT_EQ(Window()->reshows, 1);
}

TEST_F(OpenFileTest, TheReaderRoadSavesOnceAfterTheBatchAndAFailureKeepsTheWindow) {
  CSession* session = OpenNewRating();
  const std::string first = testenv::WriteFile("day1.tqx", ExchangeFile(45413.0, 4, "day1.tqx"));
  const std::string second = testenv::WriteFile("day2.tqx", ExchangeFile(45414.0, 4, "day2.tqx"));
  Remember("ContinuousQ", "", 1);
  chooser_answers.push_back(ui::FileChoice{{second, first}, 0});
  Run("OpenFile", {Variant("ContinuousQ"), Variant("")});
  EXPECT_EQ(SourceCount(session->GetPage("ContinuousQ").get()), 2);
  EXPECT_EQ(Window()->reshows, 1);
  EXPECT_FALSE(OpenProgress());  // every file added: the window closed without a final text

  // The same files again are loaded already; a missing one cannot be opened.
  const std::string missing = testenv::Root() + "/day3.tqx";
  chooser_answers.push_back(ui::FileChoice{{first, missing}, 0});
  Run("OpenFile", {Variant("ContinuousQ"), Variant("")});
  EXPECT_EQ(SourceCount(session->GetPage("ContinuousQ").get()), 2);
  EXPECT_EQ(Window()->reshows, 2);
  const auto progress = OpenProgress();
  ASSERT_TRUE(progress);
  EXPECT_EQ(progress->final_text, "Complete");
  EXPECT_EQ(progress->step, "Loading file: day3.tqx");
  ASSERT_EQ(progress->reports.size(), 3u);
  EXPECT_EQ(progress->reports[0], "day1.tqx is loaded already.");
  EXPECT_EQ(progress->reports[1], "Cannot open the file.");  // before the import is tried
  EXPECT_EQ(progress->reports[2], missing + " cannot be opened.");
}

TEST_F(OpenFileTest, ATFileWithADateThatCannotBeIsImportedAndItsLineReported) {
  CSession* session = OpenNewRating();
  const std::string gauging = testenv::WriteFile(
      "gauging.t",
      "T FILE\r\nSITE\r\n1 2 3 1 2 1200 4\r\n2023 13 17 10 30 15 0 42 9 1 2 3 4\r\n"
      "1 2 3 4 5 6 7 8 9 10 11 12\r\n0 30 0 0 2\r\n1 2 3 4 5\r\n40 20 25 10 0 5 0 0 0\r\n"
      "1 m BT dB 0.5 0.25\r\n1 2 3 4 5 6 7 8 9 10 11 12 13\r\n");
  Remember("InstantaneousQ", "", 2);  // T Files
  chooser_answers.push_back(ui::FileChoice{{gauging}, 0});
  Run("OpenFile", {Variant("InstantaneousQ"), Variant("")});
  const auto page = session->GetPage("InstantaneousQ");
  ASSERT_EQ(SourceCount(page.get()), 1);
  const ColumnData time = ReadColumn(RequireColumn(SourceTable(page.get(), 0).get(), "Time").get());
  EXPECT_EQ(time.values[0], 0.0);
  EXPECT_EQ(time.mask[0] & 1, 0);
  // The window stays with the report, as for a file that failed.
  const auto progress = OpenProgress();
  ASSERT_TRUE(progress);
  EXPECT_EQ(progress->final_text, "Complete");
  EXPECT_EQ(progress->reports,
            (std::vector<std::string>{gauging + ", line 4: no date 2023-13-17 10:30:15."}));
  EXPECT_EQ(Window()->reshows, 1);
}

// One user action, one save: a delimited file's rows are added, then the rating saved once;
// a save that fails says so in one box.
TEST_F(OpenFileTest, ADelimitedFileIsSavedOnceAndAFailedSaveShowsOneBox) {
  CSession* session = OpenNewRating();
  const std::string csv = testenv::WriteFile("m.csv", MeasurementsCsv(2));
  Remember("InstantaneousQ", "", 4);
  dialog_answers.push_back(AcceptImport(MeasurementFormats()));
  int saves = 0;
  {
    const fs::testing::FailingCalls count(0);
    Run("OpenFile", {Variant("InstantaneousQ"), Variant(csv)});
    saves = static_cast<int>(std::count(count.log().begin(), count.log().end(), "rename"));
  }
  EXPECT_EQ(SourceCount(session->GetPage("InstantaneousQ").get()), 2);
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Window()->reshows, 1);

  const std::string path = session->GetPath();
  stdfs::remove_all(stdfs::path(path).parent_path());
  dialog_answers.push_back(AcceptImport(MeasurementFormats()));
  Run("OpenFile",
      {Variant("InstantaneousQ"), Variant(testenv::WriteFile("n.csv", MeasurementsCsv(3)))});
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{path + " cannot be saved: no folder."}));
}

// A rating another holder has open takes no import: the command says why before any file is
// chosen.
TEST_F(OpenFileTest, ARatingOpenElsewhereTakesNoImport) {
  const std::string path = NewRating("Weir");
  fs::OwnerLock other;
  ASSERT_EQ(fs::OwnerLock::Acquire(path, &other, nullptr), fs::OwnerLock::Result::kAcquired);
  ASSERT_TRUE(app->OpenDataSession(path));
  const std::string holder = "pid " + std::to_string(::getpid());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind(path + " is open in ", 0), 0u) << boxes[0].text;
  EXPECT_NE(boxes[0].text.find(holder), std::string::npos) << boxes[0].text;
  boxes.clear();
  Run("OpenFile", {Variant("InstantaneousQ"), Variant("")});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind(path + " cannot be saved: open in ", 0), 0u) << boxes[0].text;
  EXPECT_TRUE(choosers.empty());
  EXPECT_EQ(Window()->reshows, 1);  // refused before anything changed: the page shows the file
}

TEST_F(OpenFileTest, WhereOpenFileDoesNothing) {
  Run("OpenFile", {Variant("ContinuousQ"), Variant("")});
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Open a rating first."}));
  OpenNewRating();
  for (const char* page : {"QuickStart", "Analysis"}) {
    Window()->page = page;
    Run("OpenFile", {Variant(""), Variant("")});
  }
  Run("OpenFile", {Variant("SiteInformation"), Variant("")});
  EXPECT_TRUE(choosers.empty());
  EXPECT_EQ(Window()->reshows, 0);
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(OpenFileTest, TheEmptyPageArgumentIsRememberedInOneUnnamedChild) {
  OpenNewRating();
  Window()->page = "Stage-Area";
  const std::string folder = testenv::Root() + "/sa/";
  chooser_answers.push_back(ui::FileChoice{{testenv::WriteFile("sa/x.csv", "1,2\n")}, 2});
  Run("OpenFile", {Variant(""), Variant("")});
  chooser_answers.push_back(std::nullopt);
  Run("OpenFile", {Variant(""), Variant("")});
  ASSERT_EQ(choosers.size(), 2u);
  EXPECT_EQ(choosers[0].filters.size(), 2u);  // the Stage-Area filters
  EXPECT_EQ(choosers[1].initial_folder, folder);
  EXPECT_EQ(choosers[1].filter_index, 2);
  const auto open_file =
      FindChild(FindChild(Settings(), Variant("Paths")).get(), Variant("OpenFile"));
  ASSERT_EQ(Children(open_file.get()).size(), 1u);
  EXPECT_EQ(ItemName(open_file.get(), 0), "");
  EXPECT_EQ(Remembered("", "DefaultPath"), Variant(folder));
}

}  // namespace
}  // namespace tessaron::testing
