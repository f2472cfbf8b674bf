// The file imports: delimited text through the Import Data dialog (one source per
// measurement row, the Parser's order), the reader road, and channel geometry for a page.
#include <gtest/gtest.h>

#include "shell/commands/commands_test_util.h"

namespace tessaron::testing {
namespace {

using ImportTest = RatingFixture;

std::string SortParameter(Application& app) {
  std::string sort;
  EXPECT_EQ(app.GetParser()->get_SortByParameter(&sort), S_OK);
  return sort;
}

// Five measurement rows become five sources, one per row. Each source holds its own row and a 60 s
// duration, and each is captioned with the file's name.
TEST_F(ImportTest, MeasurementRowsBecomeSourcesOfTheirOwnWithADefaultDuration) {
  CSession* session = OpenNewRating();
  const std::string csv = testenv::WriteFile("Gaugings 2007.csv", MeasurementsCsv(5));
  // Queued before the call, so that the Import Data dialog opened by the import is answered by
  // accepting it with the measurement formats.
  dialog_answers.push_back(AcceptImport(MeasurementFormats()));

  // Here 1 means rows were added. Other tests in this file expect 0 when nothing is added and 2
  // when the dialog ends as cancelled.
  EXPECT_EQ(app->ImportDelimitedFile(nullptr, "InstantaneousQ", csv, ""), 1);

  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].caption, "Import Data");
  EXPECT_EQ(dialogs[0].url, "file://" + ProgramFolder() + "Resources/Dialogs/ImportData.htm");
  // The page named in the call is remembered as the dialog's target parameter.
  EXPECT_EQ(SettingAt("DataImport/ParameterChoices/TargetParameters"), Variant("InstantaneousQ"));
  const auto page = session->GetPage("InstantaneousQ");
  ASSERT_EQ(SourceCount(page.get()), 5);
  for (LONG i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const auto table = SourceTable(page.get(), i);
    ASSERT_TRUE(table);
    // The measurement's row alone.
    ASSERT_EQ(RowCount(table.get()), 1);
    // Row i of MeasurementsCsv(5) carries a TotalDischarge of 10 + i, so the sources hold 10 to 14
    // in row order.
    EXPECT_EQ(Values(table.get(), "TotalDischarge")[0], 10.0 + i);
    // 60 is the default written by AddDefaultDuration.
    EXPECT_EQ(Values(table.get(), "Duration")[0], 60.0);
    // Bit 0 of the mask carries the value's validity, which survives the split into one-row
    // tables.
    EXPECT_EQ(ReadColumn(RequireColumn(table.get(), "TotalDischarge").get()).mask[0] & 1, 1);
    std::string caption;
    ASSERT_EQ(page->get_SourceCaption(i, &caption), S_OK);
    EXPECT_EQ(caption, "Gaugings 2007.csv");
  }
  EXPECT_EQ(Window()->reshows, 1);  // saved and shown once, after the whole file
  EXPECT_TRUE(Reports().empty());
  EXPECT_TRUE(boxes.empty());
}

// Refused rows are reported one by one. The import still returns 1 and saves once when at least
// one row was added.
TEST_F(ImportTest, EachRefusedMeasurementIsReportedAndOneAddedRowCounts) {
  const struct {
    const char* name;
    std::string csv;
    int result;
    LONG sources;
    std::size_t reports;
    const char* report;
  } cases[] = {
      // Rows 2 and 3 repeat the time of row 1: the session takes them for data loaded already.
      {"repeated times", "h\n2007,3,1,10,0,1\n2007,3,1,10,0,2\n2007,3,1,10,0,3\n2007,3,1,11,0,4\n",
       1, 2, 2, "m.csv is loaded already."},
      {"every row refused but the first", "h\n2007,3,1,10,0,1\n2007,3,1,10,0,2\n", 1, 1, 1,
       "m.csv is loaded already."},
      // No row starts with numbers: a table without rows adds nothing.
      {"no rows", "h\nn/a,n/a,n/a,n/a,n/a,n/a\n", 0, 0, 1, "Cannot open the file."},
  };
  // Each case opens its own rating, named after the case, and closes it at the end, so sources and
  // reshows never carry over between cases.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CSession* session = OpenNewRating(c.name);
    dialog_answers.push_back(AcceptImport(MeasurementFormats()));
    const std::string csv = testenv::WriteFile("m.csv", c.csv);
    // Reports accumulate across cases, so only the ones added after this count are compared.
    const std::size_t reports_before = Reports().size();
    const int reshows = Window()->reshows;
    EXPECT_EQ(app->ImportDelimitedFile(nullptr, "InstantaneousQ", csv, ""), c.result);
    EXPECT_EQ(SourceCount(session->GetPage("InstantaneousQ").get()), c.sources);
    const std::vector<std::string> reports = Reports();
    // In "repeated times", rows 2 and 3 are refused with two reports. Rows 1 and 4 become the two
    // sources, and the result is 1.
    ASSERT_EQ(reports.size() - reports_before, c.reports);
    for (std::size_t i = reports_before; i < reports.size(); ++i) {
      EXPECT_EQ(reports[i], c.report);
    }
    // The rating is saved and shown once when anything was added (result 1) and not at all when
    // nothing was (result 0).
    EXPECT_EQ(Window()->reshows - reshows, c.result);
    app->CloseSession(nullptr);
  }
}

// A Stage-Area import sets the Parser's sort parameter to Stage, while a ContinuousQ import clears
// it.
TEST_F(ImportTest, OnlyAStageAreaImportIsSortedByStage) {
  CSession* session = OpenNewRating();
  const std::string stage_area = testenv::WriteFile("sa.csv", "h\n2.0,20\n1.0,10\n");
  dialog_answers.push_back(AcceptImport({{"Stage", "m"}, {"Area", "m2"}}));
  ASSERT_EQ(app->ImportDelimitedFile(nullptr, "Stage-Area", stage_area, ""), 1);
  // The sort parameter is read after the import, so this is the value the import left behind.
  EXPECT_EQ(SortParameter(*app), "Stage");
  const auto stage_page = session->GetPage("Stage-Area");  // after its two generated sources
  // The imported table is the last source of the page.
  const auto sorted = SourceTable(stage_page.get(), SourceCount(stage_page.get()) - 1);
  const std::vector<double> stages = Values(sorted.get(), "Stage");
  // Guards the two reads below. The file gave 2.0 then 1.0, and sorting by stage yields 1.0 then
  // 2.0.
  ASSERT_GE(stages.size(), 2u);
  EXPECT_EQ(stages[0], 1.0);
  EXPECT_EQ(stages[1], 2.0);

  // Continuous data whose stage falls keep the order of their times.
  const std::string series =
      testenv::WriteFile("cq.csv", "h\n2007,3,1,10,0,1.5,0.3\n2007,3,1,10,15,1.2,0.4\n");
  dialog_answers.push_back(AcceptImport({{"Year", ""},
                                         {"Month", ""},
                                         {"Day", ""},
                                         {"Hour", ""},
                                         {"Minute", ""},
                                         {"Stage", "m"},
                                         {"VelocityX", "m/s"}}));
  ASSERT_EQ(app->ImportDelimitedFile(nullptr, "ContinuousQ", series, ""), 1);
  // An empty parameter means no sort. The falling stages 1.5 and 1.2 below stay in file order.
  EXPECT_EQ(SortParameter(*app), "");
  const auto continuous = SourceTable(session->GetPage("ContinuousQ").get(), 0);
  ASSERT_EQ(RowCount(continuous.get()), 2);
  const std::vector<double> stage = Values(continuous.get(), "Stage");
  EXPECT_EQ(stage[0], 1.5);
  EXPECT_EQ(stage[1], 1.2);
  const std::vector<double> time = Values(continuous.get(), "Time");
  // Times built from 10:00 and 10:15 keep ascending order.
  EXPECT_LT(time[0], time[1]);
  // The table taken, the Parser holds neither the file's text nor its cells.
  ComPtr<IDispatch> columns;
  ASSERT_EQ(app->GetParser()->get_Columns(columns.put()), S_OK);
  // Starts at -1, so a get_Count that writes nothing fails the check instead of passing as 0.
  LONG held = -1;
  QueryAs<ICollection>(columns.get())->get_Count(&held);
  EXPECT_EQ(held, 0);
}

// Two undated Stage-Area files with different areas both become sources. A file whose points match
// an earlier one, even in another row order, is refused and named in a report.
TEST_F(ImportTest, UndatedSurveysOfOtherAreasAreBothImportedAndARepeatIsNamed) {
  CSession* session = OpenNewRating();
  const auto page = session->GetPage("Stage-Area");
  // A new rating's Stage-Area page may already hold generated sources, so growth is measured from
  // this count.
  const LONG before = SourceCount(page.get());
  const struct {
    const char* file;
    const char* csv;
    int result;
    std::vector<std::string> reports;
  } cases[] = {
      {"first.csv", "h\n1.0,10\n2.0,20\n", 1, {}},
      {"second.csv", "h\n1.0,11\n2.0,23\n", 1, {}},
      {"again.csv", "h\n2.0,20\n1.0,10\n", 0, {"again.csv is loaded already."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::size_t reports_before = Reports().size();
    dialog_answers.push_back(AcceptImport({{"Stage", "m"}, {"Area", "m2"}}));
    EXPECT_EQ(
        app->ImportDelimitedFile(nullptr, "Stage-Area", testenv::WriteFile(c.file, c.csv), ""),
        c.result);
    const std::vector<std::string> reports = Reports();
    // Only the reports this file produced are compared. They are empty for the two new surveys,
    // and one line names again.csv.
    EXPECT_EQ(std::vector<std::string>(reports.begin() + reports_before, reports.end()), c.reports);
  }
  // first.csv and second.csv were added. again.csv repeats first.csv's points in reverse order and
  // adds nothing.
  EXPECT_EQ(SourceCount(page.get()), before + 2);
}

// Every way a delimited import ends without adding rows: no rating, a cancelled dialog, an
// unreadable file, and no column given a field.
TEST_F(ImportTest, WhatEndsADelimitedImport) {
  const std::string csv = testenv::WriteFile("m.csv", MeasurementsCsv(2));
  // No rating open.
  EXPECT_EQ(app->ImportDelimitedFile(nullptr, "InstantaneousQ", csv, ""), 0);
  // With no rating open, a message box is shown before any dialog is opened.
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Open a rating first."}));
  EXPECT_TRUE(dialogs.empty());

  CSession* session = OpenNewRating();
  const auto page = session->GetPage("InstantaneousQ");
  const struct {
    const char* name;
    std::string path;
    // An empty answer queues nothing for the dialog. For the cancelled case, the test expects that
    // to end as a cancel with result 2.
    std::optional<std::function<bool(ui::PageScript&)>> answer;
    int result;
    std::vector<std::string> reports;
  } cases[] = {
      {"cancelled", csv, std::nullopt, 2, {}},
      {"a file that cannot be read",
       testenv::Root() + "/missing.csv",
       std::nullopt,
       0,
       {testenv::Root() + "/missing.csv cannot be opened."}},
      {"no column given a field", csv, AcceptImport({}), 0, {"No column has a field."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t reports_before = Reports().size();
    // Only the last case queues an answer. It accepts the dialog with no fields assigned.
    if (c.answer) dialog_answers.push_back(*c.answer);
    EXPECT_EQ(app->ImportDelimitedFile(nullptr, "InstantaneousQ", c.path, ""), c.result);
    const std::vector<std::string> reports = Reports();
    EXPECT_EQ(std::vector<std::string>(reports.begin() + reports_before, reports.end()), c.reports);
    // Across all three cases the page gains no source, and the rating is never saved or shown.
    EXPECT_EQ(SourceCount(page.get()), 0);
    EXPECT_EQ(Window()->reshows, 0);
  }
}

// The dialog's answer accepts the import and then closes the rating through the page's Commander.
// The import returns 0 and leaves no session open.
TEST_F(ImportTest, TheDialogsPageClosingTheRatingEndsTheImportCleanly) {
  OpenNewRating();
  const std::string csv = testenv::WriteFile("m.csv", MeasurementsCsv(3));
  // Captures by reference; it runs inside the import call, while the test's locals are still
  // alive.
  dialog_answers.push_back([&](ui::PageScript& page) {
    AcceptImport(MeasurementFormats())(page);
    Variant result;
    EXPECT_EQ(page.Call("Application", "Commander", {}, &result), S_OK);
    const auto commander = QueryAs<ICommander>(result.pdispVal());
    EXPECT_EQ(commander->Execute("CloseSession", nullptr, &result), S_OK);
    return true;
  });
  EXPECT_EQ(app->ImportDelimitedFile(nullptr, "InstantaneousQ", csv, ""), 0);
  // No active session remains after the close requested from the dialog.
  EXPECT_EQ(Session(), nullptr);
  EXPECT_TRUE(app->Sessions().Sessions().empty());
}

// Imports through a file type's processor rather than the delimited dialog.
TEST_F(ImportTest, TheReaderRoad) {
  CSession* session = OpenNewRating();
  const std::string file = testenv::WriteFile("logger.tqx", "no exchange file");
  // A type the table does not hold reads nothing and reports nothing.
  EXPECT_FALSE(app->ImportWithProcessor(nullptr, "ContinuousQ", file, "Logger", true));
  EXPECT_TRUE(Reports().empty());
  // The reader's error, reported; the rating neither saved nor shown.
  EXPECT_FALSE(
      app->ImportWithProcessor(nullptr, "ContinuousQ", file, "tessaron exchange file", true));
  EXPECT_EQ(Reports().size(), 1u);
  EXPECT_EQ(SourceCount(session->GetPage("ContinuousQ").get()), 0);
  EXPECT_EQ(Window()->reshows, 0);
}

// ApplyParsedData takes whatever columns the Parser already holds. It needs an open rating and
// parsed columns.
TEST_F(ImportTest, ApplyParsedDataAddsWhatAParserHolds) {
  const ComPtr<IParser> parser = app->GetParser();
  // Fails before any rating is open.
  EXPECT_FALSE(app->ApplyParsedData("Stage-Area", parser.get()));  // no rating
  CSession* session = OpenNewRating();
  VARIANT_BOOL read = VARIANT_FALSE;
  ASSERT_EQ(parser->Read(testenv::WriteFile("sa.csv", "h\n1,10\n2,20\n"), &read), S_OK);
  // Read alone leaves no columns, so applying fails and reports that the file holds no columns.
  EXPECT_FALSE(app->ApplyParsedData("Stage-Area", parser.get()));  // read, not parsed
  EXPECT_EQ(Reports(), (std::vector<std::string>{"The file holds no columns."}));

  // Exposes only the Parser to a page script, so AcceptImport can assign fields to it as the
  // dialog's page would.
  struct : ui::ScriptObjects {
    ComPtr<IDispatch> parser;
    ComPtr<IDispatch> Find(std::string_view name) override {
      return name == "Parser" ? parser : nullptr;
    }
  } objects;
  objects.parser = parser.As<IDispatch>();
  // The deleter does nothing, because objects lives on the stack and must not be freed through the
  // pointer.
  ui::PageScript as_page("file:///", std::shared_ptr<ui::ScriptObjects>(&objects, [](auto*) {}));
  AcceptImport({{"Stage", "m"}, {"Area", "m2"}})(as_page);
  const auto stage_area = session->GetPage("Stage-Area");
  const LONG before = SourceCount(stage_area.get());
  // The accepted fields make one table, added as one source. The rating is then saved and shown
  // once.
  EXPECT_TRUE(app->ApplyParsedData("Stage-Area", parser.get()));
  EXPECT_EQ(SourceCount(stage_area.get()), before + 1);
  EXPECT_EQ(Window()->reshows, 1);  // saved and shown after the table was added
}

// ImportSectionData chooses a file, runs the import dialog for geometry, and returns a points
// table, or null on every failure.
TEST_F(ImportTest, SectionDataForAPage) {
  // Each call must return S_OK. Failures show up as a null table and a box text, not as an error
  // code.
  const auto import = [&](IDispatch** table) { EXPECT_EQ(app->ImportSectionData(table), S_OK); };
  ComPtr<IDispatch> table;

  // Nothing chosen: no dialog, null.
  chooser_answers.push_back(std::nullopt);
  import(table.put());
  // A cancelled chooser opens no dialog and returns null.
  EXPECT_EQ(table, nullptr);
  ASSERT_EQ(choosers.size(), 1u);
  EXPECT_EQ(choosers[0].title, "Select file");
  // The chooser offers a single filter.
  EXPECT_EQ(choosers[0].filters.size(), 1u);
  EXPECT_TRUE(dialogs.empty());

  // A file the Parser cannot read: its error, no dialog and null, not the last file's table.
  const std::string missing = testenv::Root() + "/missing.csv";
  chooser_answers.push_back(ui::FileChoice{{missing}, 0});
  import(table.put());
  // The out parameter is null again, even though an earlier call could have filled it.
  EXPECT_EQ(table, nullptr);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{missing + " cannot be opened."}));
  EXPECT_TRUE(dialogs.empty());

  // After a Stage-Area import, the points keep their order.
  OpenNewRating();
  dialog_answers.push_back(AcceptImport({{"Stage", "m"}, {"Area", "m2"}}));
  ASSERT_EQ(app->ImportDelimitedFile(nullptr, "Stage-Area",
                                     testenv::WriteFile("sa.csv", "h\n2,20\n1,10\n"), ""),
            1);
  chooser_answers.push_back(ui::FileChoice{{testenv::WriteFile("xy.csv", "x,y\n5,1\n0,3\n")}, 0});
  dialog_answers.push_back(AcceptImport({{"X", "m"}, {"Y", "m"}}));
  import(table.put());
  ASSERT_TRUE(table);
  // Section imports record Geometry as the target parameter.
  EXPECT_EQ(SettingAt("DataImport/ParameterChoices/TargetParameters"), Variant("Geometry"));
  const auto points = QueryAs<ISampleTable>(table.get());
  // Points stay in file order, 5 then 0, even though the preceding Stage-Area import set a Stage
  // sort.
  EXPECT_EQ(Values(points.get(), "X"), (std::vector<double>{5, 0}));
  // The reshows counter stands at 1, from the Stage-Area import only.
  EXPECT_EQ(Window()->reshows, 1);  // only the Stage-Area import saved; this touches no rating

  // Accepted without a field: the Parser's error in a box, null.
  boxes.clear();
  chooser_answers.push_back(ui::FileChoice{{testenv::WriteFile("xy.csv", "x,y\n5,1\n")}, 0});
  // Both columns are accepted with empty field names, which the Parser refuses.
  dialog_answers.push_back(AcceptImport({{"", ""}, {"", ""}}));
  import(table.put());
  EXPECT_EQ(table, nullptr);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"No column has a field."}));
}

}  // namespace
}  // namespace tessaron::testing
