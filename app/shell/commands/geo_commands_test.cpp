// Geo files into and out of the active rating, and the Stage Limits form, whose numbers
// never follow the user's locale.
#include <gtest/gtest.h>

#include <clocale>

#include "shell/commands/commands_test_util.h"
#include "shell/commands/stage_limits_dialog.h"
#include "tessaronlib/flow_data.h"
#include "tessaronlib/type_library.h"

namespace tessaron::testing {
namespace {

// The fixture reads and sets the active rating's stage limits straight through its FlowData. Each
// test can then set a start state and check what a command stored without going through the form.
struct GeoCommandTest : RatingFixture {
  // An EXPECT, not an ASSERT: a failing get_MinStage marks the test failed, but the helper still
  // returns, with v still 0.
  double MinStage() {
    double v = 0;
    EXPECT_EQ(Session()->GetFlowData()->get_MinStage(&v), S_OK);
    return v;
  }
  double MaxStage() {
    double v = 0;
    EXPECT_EQ(Session()->GetFlowData()->get_MaxStage(&v), S_OK);
    return v;
  }
  // ASSERT_EQ in a void helper returns only from the helper, so the calling test goes on after a
  // failed put.
  void SetLimits(double min, double max) {
    ASSERT_EQ(Session()->GetFlowData()->put_MinStage(min), S_OK);
    ASSERT_EQ(Session()->GetFlowData()->put_MaxStage(max), S_OK);
  }
  // The texts of the Stage Limits form's two fields, and its unit labels.
  std::vector<std::string> Shown(const ui::FormRequest& form) {
    // Each field becomes one text such as "Minimum Stage 0.000 m", so a single vector compare
    // checks the label, the number's format and the unit together.
    std::vector<std::string> shown;
    for (const ui::FormField& f : form.fields)
      shown.push_back(f.label + " " + f.text + " " + f.unit);
    return shown;
  }
  // An analysis result table `method` on the Analysis page with these coefficients.
  void AddMethodResult(const std::string& method, std::vector<double> coefficients) {
    // The table is named by the method. Before it is added, ExportGeoFile for that method shows
    // only "No analysis data." and opens no chooser.
    const auto table = MakeTable({{"SampleNumber", "", "LONG"}});
    ASSERT_EQ(table->put_Name(method), S_OK);
    ComPtr<ICollection> properties;
    ASSERT_EQ(table->get_Properties(properties.put()), S_OK);
    // The coefficients go into the table's AnalysisResults/Coefficients collection in the order
    // given.
    const auto values = Child(Child(properties.get(), "AnalysisResults").get(), "Coefficients");
    for (double c : coefficients) Append(values.get(), Variant(c));
    ComPtr<IDispatch> results;
    ASSERT_EQ(Session()->GetPage("Analysis")->get_Results(results.put()), S_OK);
    AddTable(QueryAs<IDataSession>(results.get()).get(), table.get());
  }
};

// With no rating, ImportGeoFile returns before asking for a file, so no chooser is recorded.
TEST_F(GeoCommandTest, ImportGeoFilePutsTheGeometryInUse) {
  Run("ImportGeoFile");  // no rating: nothing, no chooser
  EXPECT_TRUE(choosers.empty());
  CSession* session = OpenNewRating();
  // A nullopt answer cancels the chooser. The path stays empty and ImportGeoFile returns before
  // reading.
  chooser_answers.push_back(std::nullopt);
  Run("ImportGeoFile");
  ASSERT_EQ(choosers.size(), 1u);
  EXPECT_EQ(choosers[0].title, "Select GEO file");
  EXPECT_EQ(choosers[0].filters[0].patterns, (std::vector<std::string>{"*.geo"}));

  // A geo file of a trapezoidal channel 4 m deep, written by FlowData.
  const std::string geo = testenv::Root() + "/creek.geo";
  // FlowData writes this file itself, so its layout is one ReadFromGeoFile accepts: 20 wide at the
  // top, 12 at the bottom, 4 deep.
  const auto channel = Create<IFlowData>(tessaronlib::kClsidFlowData);
  ASSERT_EQ(channel->put_GeometryType(1), S_OK);
  ASSERT_EQ(channel->put_TrapezoidTop(20), S_OK);
  ASSERT_EQ(channel->put_TrapezoidBottom(12), S_OK);
  ASSERT_EQ(channel->put_TrapezoidDepth(4), S_OK);
  VARIANT_BOOL written = VARIANT_FALSE;
  ASSERT_EQ(channel->WriteToGeoFile(geo, &written), S_OK);
  ASSERT_EQ(written, VARIANT_TRUE);
  // Four files that each fail in their own way: one that is absent, a directory named like a geo
  // file, the first half of the good file's bytes, and the good file with its depth rewritten.
  const std::string missing = testenv::Root() + "/none.geo";
  const std::string folder = testenv::Root() + "/folder.geo";
  stdfs::create_directories(folder);
  const std::string whole = testenv::ReadFile(geo);
  const std::string cut = testenv::WriteFile("cut.geo", whole.substr(0, whole.size() / 2));
  // The same file with its depth written with a decimal comma.
  std::string comma_text = whole;
  const std::string depth(
      "\x02\0\0\0"
      "4",
      6);
  // The test stops here if the depth's bytes are not found, so replace never runs with npos as its
  // position.
  ASSERT_NE(comma_text.find(depth), std::string::npos);
  comma_text.replace(comma_text.find(depth), depth.size(),
                     std::string("\x04\0\0\0"
                                 "4,5",
                                 8));
  const std::string comma = testenv::WriteFile("comma.geo", comma_text);
  // Each run takes the next chooser answer in order. Each fails in ReadFromGeoFile, so none
  // reaches UseStageAreaSource.
  for (const std::string& path : {missing, folder, cut, comma}) {
    chooser_answers.push_back(ui::FileChoice{{path}, 0});
    Run("ImportGeoFile");
  }
  // One box per refused file, in the order tried, each naming the path.
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{missing + " cannot be opened.", folder + " cannot be opened.",
                                      cut + " cannot be read.",
                                      comma + " writes 4,5 with a decimal comma."}));
  EXPECT_FALSE(UsesSource(session->GetPage("Stage-Area").get(), "_stagearea_geometry_"));
  // No refused import reached UpdateRating.
  EXPECT_EQ(Window()->reshows, 0);

  chooser_answers.push_back(ui::FileChoice{{geo}, 0});
  Run("ImportGeoFile");
  const auto stage_area = session->GetPage("Stage-Area");
  EXPECT_TRUE(UsesSource(stage_area.get(), "_stagearea_geometry_"));
  EXPECT_EQ(RowCount(SourceTable(stage_area.get(), 0).get()), 4001);
  // The page names the file the channel came from, also after it is built again.
  session->UpdatePage("Stage-Area");
  std::string file;
  ASSERT_EQ(stage_area->get_SourceFileName(0, &file), S_OK);
  EXPECT_EQ(file, "creek.geo");
  // A new rating has no stage limits: it takes the channel's range.
  EXPECT_EQ(MinStage(), 0.0);
  EXPECT_EQ(MaxStage(), 4.0);
  // The successful import is the only UpdateRating so far, and it added no box to the four above.
  EXPECT_EQ(Window()->reshows, 1);
  EXPECT_EQ(boxes.size(), 4u);
}

TEST_F(GeoCommandTest, ExportGeoFileWritesTheFlowEquationOfAMethod) {
  OpenNewRating();
  // PutFlowEquationFromAnalysis fails before any chooser opens, so the message is all that
  // happens.
  Run("ExportGeoFile", {Variant("Linear")});  // no such result: only the message
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"No analysis data."}));
  EXPECT_TRUE(choosers.empty());

  AddMethodResult("Linear", {0.05, 1.25});
  // The save chooser is cancelled after the flow equation was already put, so ExportGeoFile
  // returns true with nothing written.
  chooser_answers.push_back(std::nullopt);
  Run("ExportGeoFile", {Variant("Linear")});
  ASSERT_EQ(choosers.size(), 1u);
  EXPECT_EQ(choosers[0].mode, ui::ChooserMode::kSave);
  EXPECT_EQ(choosers[0].default_extension, "geo");

  // Cancelled, FlowData keeps the method's flow equation.
  const std::string kept = testenv::Root() + "/kept.geo";
  // Writing FlowData's own file shows that the Linear coefficient 1.25 is held although the export
  // was cancelled.
  VARIANT_BOOL written = VARIANT_FALSE;
  ASSERT_EQ(Session()->GetFlowData()->WriteToGeoFile(kept, &written), S_OK);
  EXPECT_NE(testenv::ReadFile(kept).find("1.25"), std::string::npos) << testenv::ReadFile(kept);

  // A second method with three coefficients; both of its non-trivial values must appear in the
  // exported file.
  AddMethodResult("StageVelocity", {0.5, 2.75, 0.125});
  const std::string path = testenv::Root() + "/exported.geo";
  chooser_answers.push_back(ui::FileChoice{{path}, 0});
  Run("ExportGeoFile", {Variant("StageVelocity")});
  const std::string text = testenv::ReadFile(path);
  EXPECT_NE(text.find("2.75"), std::string::npos) << text;
  EXPECT_NE(text.find("0.125"), std::string::npos) << text;
  // Successful exports add no box: only the first message is there.
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"No analysis data."}));
  EXPECT_EQ(Window()->reshows, 0);  // the rating is not saved

  // A file that cannot be written: FlowData's error.
  chooser_answers.push_back(ui::FileChoice{{testenv::Root() + "/none/exported.geo"}, 0});
  Run("ExportGeoFile", {Variant("Linear")});
  EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(GeoCommandTest, TheStageLimitsFormShowsMetresAndStoresWhatWasTyped) {
  OpenNewRating();
  // A new rating's limits are -1: shown as 0.
  Run("ShowStageLimits");
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].caption, "Stage Limits");
  EXPECT_EQ(forms[0].owner, ui::Windows().Active());
  EXPECT_EQ(Shown(forms[0]),
            (std::vector<std::string>{"Minimum Stage 0.000 m", "Maximum Stage 0.000 m"}));
  EXPECT_EQ(MinStage(), -1.0);  // cancelled: nothing stored, nothing saved
  EXPECT_EQ(Window()->reshows, 0);

  SetLimits(101.25, 108.5);
  // Spaces around a number and an exponent are both accepted: " 102 " is stored as 102 and "1.1e2"
  // as 110.
  form_answers.push_back(std::vector<std::string>{" 102 ", "1.1e2"});
  Run("ShowStageLimits");
  // The second form shows the limits set before, 101.25 as "101.250", not what was typed.
  EXPECT_EQ(Shown(forms[1]),
            (std::vector<std::string>{"Minimum Stage 101.250 m", "Maximum Stage 108.500 m"}));
  EXPECT_EQ(MinStage(), 102.0);
  EXPECT_EQ(MaxStage(), 110.0);
  // The accepted form leads to UpdatePage and one UpdateRating.
  EXPECT_EQ(Window()->reshows, 1);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(GeoCommandTest, TheStageLimitsFormRefusesWhatItCannotReadAndStoresNothing) {
  OpenNewRating();
  SetLimits(1.5, 4.0);
  // Each case is the texts typed, the index of the field the check refuses, and the message shown
  // beside it.
  const struct {
    std::vector<std::string> typed;
    int field;
    std::string message;
  } cases[] = {
      {{"abc", "4"}, 0, "Not a number"},
      {{"1", ""}, 1, "Not a number"},
      {{"7.5 m", "8"}, 0, "Not a number"},
      {{"0,5", "4"}, 0, "Write the decimal point as \".\""},
      {{"5", "2"}, 1, "Below the minimum stage"},
  };
  // The form's check is called again with the same texts to read its refusal. Both limits stay as
  // set, 1.5 and 4.
  for (const auto& c : cases) {
    form_answers.push_back(c.typed);
    Run("ShowStageLimits");
    // The form keeps the texts it cannot take from the rating, with its reason beside them.
    ASSERT_TRUE(forms.back().check);
    const std::optional<ui::FormRefusal> refused = forms.back().check(c.typed);
    ASSERT_TRUE(refused) << c.typed[0];
    EXPECT_EQ(refused->field, c.field) << c.typed[0];
    EXPECT_EQ(refused->message, c.message) << c.typed[0];
    EXPECT_EQ(MinStage(), 1.5);
    EXPECT_EQ(MaxStage(), 4.0);
  }
  EXPECT_EQ(Window()->reshows, 0);
}

TEST_F(GeoCommandTest, TheStageLimitsFormIgnoresADecimalCommaLocale) {
  // setlocale returns null when the locale is missing, so the test is skipped instead of failing.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
    GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (scripts/setup makes it)";
  }
  OpenNewRating();
  SetLimits(101.25, 1234.5);
  form_answers.push_back(std::vector<std::string>{"102.75", "103,5"});
  Run("ShowStageLimits");
  // The locale goes back to "C" as soon as the command has run, before any check.
  std::setlocale(LC_ALL, "C");
  // Even under de_DE the form writes a decimal point and no digit grouping: "1234.500".
  EXPECT_EQ(Shown(forms[0]),
            (std::vector<std::string>{"Minimum Stage 101.250 m", "Maximum Stage 1234.500 m"}));
  EXPECT_EQ(MinStage(), 101.25);  // the comma is refused, under any locale
  EXPECT_EQ(MaxStage(), 1234.5);
  // The same values with a point are accepted under de_DE.
  form_answers.push_back(std::vector<std::string>{"102.75", "103.5"});
  ASSERT_TRUE(std::setlocale(LC_ALL, "de_DE.UTF-8"));
  Run("ShowStageLimits");
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(MinStage(), 102.75);
  EXPECT_EQ(MaxStage(), 103.5);
}

// The dialog is used without the fixture. The headless responder answers every form with "10" and
// "20".
TEST(StageLimitsDialog, ShowsAndReadsInItsDisplayUnit) {
  ui_testing::ScopedHeadless headless;
  std::vector<ui::FormRequest> forms;
  headless->responder().form = [&](const ui::FormRequest& f) {
    forms.push_back(f);
    return std::optional<std::vector<std::string>>({"10", "20"});
  };
  const auto flow_data = Create<IFlowData>(tessaronlib::kClsidFlowData);
  // The dialog shows in feet: 3.048 m is 10 ft, shown as "10.000".
  ASSERT_EQ(flow_data->put_MinStage(3.048), S_OK);
  // A negative maximum is shown as 0.000, the same as the -1 of a new rating above.
  ASSERT_EQ(flow_data->put_MaxStage(-3.0), S_OK);
  CDlgStageLimits dialog(flow_data.get(), "ft");
  EXPECT_TRUE(dialog.DoModal(ui::WindowHandle::kNone));
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].fields[0].text, "10.000");
  EXPECT_EQ(forms[0].fields[1].text, "0.000");
  EXPECT_EQ(forms[0].fields[1].unit, "ft");
  double min = 0;
  ASSERT_EQ(flow_data->get_MinStage(&min), S_OK);
  // The typed "10" in feet is stored in metres again, as 3.048 within 1e-12.
  EXPECT_NEAR(min, 3.048, 1e-12);
  // With -1 digits 0.1 is written as "0.1", unpadded; with 3 digits 2/3 is rounded to "0.667".
  EXPECT_EQ(FieldText(0.1, -1), "0.1");
  EXPECT_EQ(FieldText(2.0 / 3.0, 3), "0.667");
}

}  // namespace
}  // namespace tessaron::testing
