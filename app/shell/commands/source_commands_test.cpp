// The commands on a page's sources: deleting, renaming, notes and details, use, grouping,
// transforming and screening, each with its dialog, and what a dialog's page may do.
#include <gtest/gtest.h>

#include "shell/commands/commands_test_util.h"

namespace tessaron::testing {
namespace {

struct SourceCommandTest : RatingFixture {
  void SetUp() override {
    RatingFixture::SetUp();
    // Every test starts from a rating named "Weir", filled and made active.
    FillRating("Weir");
  }
  // A rating with three measurements and one source of continuous data, the active one.
  void FillRating(const std::string& name) {
    session = OpenNewRating(name);
    // The queued answer is consumed by the import dialog that ImportDelimitedFile shows, accepting
    // the measurement formats.
    dialog_answers.push_back(AcceptImport(MeasurementFormats()));
    ASSERT_EQ(app->ImportDelimitedFile(nullptr, "InstantaneousQ",
                                       testenv::WriteFile("m.csv", MeasurementsCsv(3)), ""),
              1);
    // Maps the seven comma-separated fields of c.csv to these columns; only Stage and VelocityX
    // carry units.
    dialog_answers.push_back(AcceptImport({{"Year", ""},
                                           {"Month", ""},
                                           {"Day", ""},
                                           {"Hour", ""},
                                           {"Minute", ""},
                                           {"Stage", "m"},
                                           {"VelocityX", "m/s"}}));
    ASSERT_EQ(
        app->ImportDelimitedFile(
            nullptr, "ContinuousQ",
            testenv::WriteFile("c.csv", "h\n2007,3,1,10,0,1.5,0.3\n2007,3,1,11,0,1.6,0.4\n"), ""),
        1);
    // Dialogs and saves from the imports are dropped, so each test counts only what its own
    // commands cause.
    dialogs.clear();
    saves_before = Window()->reshows;
  }
  // A save is counted as a reshow of the rating's window since the baseline taken in FillRating.
  int Saves() { return Window()->reshows - saves_before; }
  ComPtr<IAnalysisData> Page(const char* name) { return session->GetPage(name); }
  std::string Caption(const char* page, LONG index) {
    std::string caption;
    EXPECT_EQ(Page(page)->get_SourceCaption(index, &caption), S_OK);
    return caption;
  }

  // A dialog answer that runs CloseSession through the page's Application, then `accept`s.
  static std::function<bool(ui::PageScript&)> CloseTheRating(bool accept) {
    // The answer reaches the Commander through the page's Application object and runs CloseSession
    // while the dialog is still open, so the command regains control after its rating has gone.
    return [accept](ui::PageScript& page) {
      Variant commander;
      EXPECT_EQ(page.Get("Application", "Commander", &commander), S_OK);
      Variant result;
      EXPECT_EQ(
          QueryAs<ICommander>(commander.pdispVal())->Execute("CloseSession", nullptr, &result),
          S_OK);
      return accept;
    };
  }

  CSession* session = nullptr;
  int saves_before = 0;
};

TEST_F(SourceCommandTest, DeletingAsksFirst) {
  // Both questions below get No, so boxes 0 and 1 are these two refusals and nothing is deleted or
  // saved.
  box_answer = ui::kIdNo;
  Run("DeleteAllSourceData", {Variant("InstantaneousQ")});
  Run("DeleteSourceData", {Variant("InstantaneousQ"), Variant("0")});
  EXPECT_EQ(SourceCount(Page("InstantaneousQ").get()), 3);
  EXPECT_EQ(Saves(), 0);

  box_answer = ui::kIdYes;
  // A negative index is refused by Find before the question box, so the box count stays 2.
  Run("DeleteSourceData", {Variant("InstantaneousQ"), Variant("-1")});  // not even asked
  EXPECT_EQ(boxes.size(), 2u);
  Run("DeleteSourceData", {Variant("instantaneousq"), Variant("first")});  // no digits: 0
  EXPECT_EQ(SourceCount(Page("InstantaneousQ").get()), 2);
  // The first source was deleted, so the one now at index 0 carries the caption "m.csv".
  EXPECT_EQ(Caption("InstantaneousQ", 0), "m.csv");
  Run("DeleteAllSourceData", {Variant("InstantaneousQ")});
  EXPECT_EQ(SourceCount(Page("InstantaneousQ").get()), 0);
  EXPECT_EQ(Saves(), 2);
  // Four boxes: the two No answers, then the Yes for the single deletion and the Yes for deleting
  // all; boxes[3] is the last question.
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[3].caption, "Delete Data");
  EXPECT_EQ(boxes[3].text, "Delete all?");
  EXPECT_EQ(boxes[3].icon, ui::MessageIcon::kWarning);
}

TEST_F(SourceCommandTest, TextInputsWriteBackWhatTheDialogHoldsAtTheEnd) {
  // Renaming, cancelled: the text the dialog holds, unchanged, is written back and saved.
  Run("RenameSourceData", {Variant("ContinuousQ"), Variant("0")});
  ASSERT_EQ(dialogs.size(), 1u);
  // The dialog caption is the string looked up for "RenameSourceData".
  EXPECT_EQ(dialogs[0].caption, "Rename Data");
  EXPECT_EQ(dialogs[0].url, "file://" + ProgramFolder() + "Resources/Dialogs/TextInput.htm");
  // Cancelled, yet the unchanged caption is written back and the rating saved once.
  EXPECT_EQ(Caption("ContinuousQ", 0), "c.csv");
  EXPECT_EQ(Saves(), 1);

  // Notes, edited by the page and cancelled: stored all the same.
  dialog_answers.push_back([](ui::PageScript& page) {
    const auto input = PageObject<ICollection>(page, "Collection");
    EXPECT_EQ(Peek(input.get(), Variant("Caption")), Variant("Edit Notes"));
    EXPECT_EQ(Peek(input.get(), Variant("Label")), Variant("Notes"));
    EXPECT_EQ(Peek(input.get(), Variant("Text")), Variant(""));
    EXPECT_EQ(Peek(input.get(), Variant("Multiline")), Variant::I2(1));
    Put(input.get(), "Text", Variant("Logger cleaned\non 3 March"));
    // Returning false cancels the dialog after the page changed the text, which is still stored.
    return false;
  });
  Run("EditSourceDataNotes", {Variant("ContinuousQ"), Variant("0")});
  const auto info = SourceInfo(Page("ContinuousQ").get(), 0);
  EXPECT_EQ(Peek(info.get(), Variant("Notes")), Variant("Logger cleaned\non 3 March"));
  EXPECT_EQ(Saves(), 2);

  // The page's own text input: a cancelled dialog gives the initial text; "" the null text.
  std::string text;
  EXPECT_EQ(app->ShowTextInputDlg("Caption", "Label", "initial", &text), S_OK);
  EXPECT_EQ(text, "initial");
  dialog_answers.push_back([](ui::PageScript& page) {
    Put(PageObject<ICollection>(page, "Collection").get(), "Text", Variant(""));
    return true;
  });
  EXPECT_EQ(app->ShowTextInputDlg("Caption", "Label", "initial", &text), S_OK);
  EXPECT_EQ(text, "");
  EXPECT_EQ(Saves(), 2);
}

TEST_F(SourceCommandTest, DetailsUseAndGroups) {
  // Stage-Area has no details dialog, so nothing is shown.
  Run("EditSourceDataDetails", {Variant("Stage-Area"), Variant("0")});  // no dialog
  EXPECT_TRUE(dialogs.empty());
  Run("EditSourceDataDetails", {Variant("ContinuousQ"), Variant("0")});  // cancelled
  // Accepts only when the page finds the information collection under "Collection".
  dialog_answers.push_back(
      [](ui::PageScript& page) { return PageObject<ICollection>(page, "Collection") != nullptr; });
  Run("EditSourceDataDetails", {Variant("InstantaneousQ"), Variant("1")});
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(stdfs::path(dialogs[0].url).filename(), "ConstQMeasurementInfo.htm");
  EXPECT_EQ(stdfs::path(dialogs[1].url).filename(), "InstQMeasurementInfo.htm");
  // Only the accepted details dialog saves; the cancelled one does not.
  EXPECT_EQ(Saves(), 1);

  Run("UseSourceData", {Variant("ContinuousQ"), Variant("0")});
  VARIANT_BOOL use = VARIANT_TRUE;
  ASSERT_EQ(Page("ContinuousQ")->get_UseSource(0, &use), S_OK);
  // Sources start in use, so one toggle leaves source 0 unused.
  EXPECT_EQ(use, VARIANT_FALSE);
  EXPECT_EQ(Saves(), 2);

  // Grouping: the page shown when none is given; only data pages; saved after Cancel.
  Window()->page = "Analysis";
  // Analysis is not a data page, so grouping ends without a dialog and the count stays at 2.
  Run("GroupSourceData", {Variant("")});
  EXPECT_EQ(dialogs.size(), 2u);
  Window()->page = "InstantaneousQ";
  dialog_answers.push_back([](ui::PageScript& page) {
    const auto groups = PageObject<ICollection>(page, "Collection");
    EXPECT_TRUE(FindChild(groups.get(), Variant("Groups")));
    EXPECT_TRUE(PageObject<IAnalysisData>(page, "InstantaneousQ"));
    return false;
  });
  Run("GroupSourceData", {Variant("")});
  ASSERT_EQ(dialogs.size(), 3u);
  EXPECT_EQ(dialogs[2].caption, "Group Data");
  // The grouping dialog was cancelled and still saved, bringing the count to 3.
  EXPECT_EQ(Saves(), 3);
  Run("ShowRawAnalysisData");
  ASSERT_EQ(dialogs.size(), 4u);
  EXPECT_EQ(dialogs[3].caption, "Analysis Data");
  EXPECT_EQ(Saves(), 4);
}

TEST_F(SourceCommandTest, TransformAndScreenOpenTheDialogOfTheColumnsKind) {
  const struct {
    const char* command;
    const char* column;
    const char* page;  // null: no dialog
  } cases[] = {
      {"TransformSourceData", "time", "TransformDate.htm"},
      {"TransformSourceData", "Stage", "TransformValue.htm"},
      {"ScreenSourceData", "Duration", nullptr},  // continuous data have none
      {"ScreenSourceData", "TIME", "ScreenDate.htm"},
      {"ScreenSourceData", "VelocityX", "ScreenValue.htm"},
  };
  int saves = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.column);
    dialogs.clear();
    Run(c.command, {Variant("ContinuousQ"), Variant("0"), Variant(c.column)});
    if (!c.page) {
      EXPECT_TRUE(dialogs.empty());
      EXPECT_EQ(Saves(), saves);
      continue;
    }
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(stdfs::path(dialogs[0].url).filename(), c.page);
    EXPECT_EQ(dialogs[0].caption, "");
    // No answer is queued for these cases, so each dialog is cancelled and still adds one save.
    EXPECT_EQ(Saves(), ++saves);  // saved, also when cancelled
  }
  // Accepted: the source is prepared again from its raw table and its rules.
  dialog_answers.push_back([](ui::PageScript& page) {
    return PageObject<IDataSession>(page, "SourceDataSession") &&
           PageObject<ISampleColumn>(page, "Column");
  });
  Run("TransformSourceData", {Variant("ContinuousQ"), Variant("0"), Variant("Stage")});
  EXPECT_EQ(Saves(), saves + 1);
}

TEST_F(SourceCommandTest, ADialogsPageThatClosesTheRatingEndsItsCommandCleanly) {
  const struct {
    const char* command;
    std::vector<Variant> parameters;
    bool accept;
  } cases[] = {
      {"GroupSourceData", {Variant("InstantaneousQ")}, false},
      {"TransformSourceData", {Variant("ContinuousQ"), Variant("0"), Variant("Stage")}, true},
      {"RenameSourceData", {Variant("ContinuousQ"), Variant("0")}, true},
      {"EditSourceDataNotes", {Variant("ContinuousQ"), Variant("0")}, true},
      {"EditSourceDataDetails", {Variant("ContinuousQ"), Variant("0")}, true},
      {"ShowRawAnalysisData", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // Each case closes the rating, so every case after the first fills a new one, named after its
    // command.
    if (!session) FillRating(c.command);
    dialog_answers.push_back(CloseTheRating(c.accept));
    Run(c.command, c.parameters);
    EXPECT_EQ(app->GetActiveSession(), nullptr);
    EXPECT_TRUE(app->Sessions().Sessions().empty());
    // A follow-up on the closed rating would surface as a box captioned "ERROR"; none may appear.
    for (const auto& box : boxes) EXPECT_NE(box.caption, "ERROR") << box.text;
    session = nullptr;
  }
}

}  // namespace
}  // namespace tessaron::testing
