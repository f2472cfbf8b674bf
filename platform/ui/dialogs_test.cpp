// Boxes, forms and file choosers through the headless responder: the rules every toolkit
// shares, and what the responder may and may not answer.
#include "ui/dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ui/toolkit.h"
#include "ui/toolkit_wrapper.h"
#include "ui_headless/headless.h"
#include "ui_testing/scoped_headless.h"

namespace {

// Filter text alternates description and pattern list separated by '|'. Patterns split on ';' and
// lose their blanks. A description with no pattern left is dropped, and "||" ends the list, so
// "||A|*.a||" gives nothing.
TEST(FileFilterTest, FilterTextsSplitIntoDescriptionsAndPatterns) {
  const auto filters = ui::ParseFileFilters(
      "Images Files (*.gif; *.jpg; *.jpeg;)|*.gif; *.jpg; *.jpeg;|No patterns| ; |"
      "All Files (*.*)|*.*||After the end|*.x");
  // A description without patterns is dropped; "||" ends the list.
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].description, "Images Files (*.gif; *.jpg; *.jpeg;)");
  EXPECT_EQ(filters[0].patterns, (std::vector<std::string>{"*.gif", "*.jpg", "*.jpeg"}));
  EXPECT_EQ(filters[1].description, "All Files (*.*)");
  EXPECT_EQ(ui::ParseFileFilters("A|*.a|B|*.b").size(), 2u);
  EXPECT_TRUE(ui::ParseFileFilters("||A|*.a||").empty());

  struct Case {
    const char* filter;
    const char* name;
    bool matches;
  };
  // Matching ignores case, '*' matches any run and '?' matches exactly one character. "*.*"
  // matches a name with no dot such as "README", while "*.csv" needs the dot, so "csv" fails.
  const Case cases[] = {
      {"All|*", "README", true},
      {"All|*.*", "README", true},
      {"All|*.*", "a.b.c", true},
      {"Images|*.gif; *.JPG", "photo.jpg", true},
      {"Images|*.gif; *.JPG", "PHOTO.GIF", true},
      {"Images|*.gif; *.JPG", "photo.png", false},
      {"Images|*.gif", "photo.gif.bak", false},
      {"Geo|*.geo", ".geo", true},
      {"T|t?.dat", "T1.DAT", true},
      {"T|t?.dat", "t12.dat", false},
      {"Csv|*.csv", "csv", false},
  };
  for (const Case& c : cases) {
    // at(0) throws if no filter was parsed, and the throw fails the test.
    EXPECT_EQ(ui::ParseFileFilters(c.filter).at(0).Matches(c.name), c.matches)
        << c.filter << " " << c.name;
  }
}

// Each test runs with the headless toolkit held by ScopedHeadless. Its responder callbacks stand
// in for the user.
class DialogsTest : public ::testing::Test {
 protected:
  ui_testing::ScopedHeadless headless_;
};

TEST_F(DialogsTest, MessageBoxesAnswerOkOrYesOrNo) {
  struct Case {
    ui::MessageButtons buttons;
    int pressed;
    int answer;
  };
  const Case cases[] = {
      {ui::MessageButtons::kOk, ui::kIdOk, ui::kIdOk},
      {ui::MessageButtons::kYesNo, ui::kIdYes, ui::kIdYes},
      {ui::MessageButtons::kYesNo, ui::kIdNo, ui::kIdNo},
  };
  for (const Case& c : cases) {
    ui::MessageBoxRequest seen;
    // The responder is replaced on each pass, and it records the request it receives by reference.
    headless_->responder().message_box = [&](const ui::MessageBoxRequest& r) {
      seen = r;
      return c.pressed;
    };
    const ui::MessageBoxRequest request{static_cast<ui::WindowHandle>(4), "Delete this data?",
                                        "Delete Data", c.buttons, ui::MessageIcon::kWarning};
    EXPECT_EQ(ui::Dialog().ShowMessageBox(request), c.answer);
    EXPECT_EQ(seen.text, "Delete this data?");
    EXPECT_EQ(seen.caption, "Delete Data");
    EXPECT_EQ(seen.owner, static_cast<ui::WindowHandle>(4));
    EXPECT_EQ(seen.icon, ui::MessageIcon::kWarning);
  }
}

TEST_F(DialogsTest, FormsAnswerTheirFieldsOrCancel) {
  std::vector<ui::FormField> seen;
  headless_->responder().form = [&](const ui::FormRequest& r) {
    seen = r.fields;
    // Answers a changed first field and keeps the second as shown.
    return std::vector<std::string>{"102", r.fields[1].text};
  };
  ui::FormRequest request{ui::WindowHandle::kNone,
                          "Stage Limits",
                          {{"Minimum Stage", "0.000", "m"}, {"Maximum Stage", "108.500", "m"}},
                          {}};
  EXPECT_EQ(ui::Dialog().RunForm(request), (std::vector<std::string>{"102", "108.500"}));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].label, "Minimum Stage");
  EXPECT_EQ(seen[1].unit, "m");
  // Texts the form's reader refuses are never answered, whatever the toolkit gave.
  request.check = [](const std::vector<std::string>& texts) -> std::optional<ui::FormRefusal> {
    if (texts[0] == "102") return ui::FormRefusal{0, "too high"};
    return std::nullopt;
  };
  // The check's refusal turns an otherwise valid answer into nullopt.
  EXPECT_EQ(ui::Dialog().RunForm(request), std::nullopt);
  headless_->responder().form = [](const ui::FormRequest&) { return std::nullopt; };
  // A cancelled form also gives nullopt.
  EXPECT_EQ(ui::Dialog().RunForm(request), std::nullopt);
}

// What no responder answers, or a user could not have answered, is reported and gets the
// default answer.
TEST(UnansweredTest, WrongOrMissingAnswersAreReportedAndGetTheDefault) {
  ui::Headless headless;
  // This test installs its own Headless so it can set the unanswered handler. Install returns the
  // previous toolkit, which is restored at the end.
  ui::Toolkit* previous = ui::Install(&headless);
  std::vector<std::string> reports;
  headless.SetUnansweredHandler([&](const std::string& what) { reports.push_back(what); });
  auto& dialogs = ui::Dialog();

  // With no responders set, each of the five requests below is reported once and gets its default:
  // kIdNo for a yes/no box, kIdOk for an OK box, nullopt for a form and a chooser, and false for
  // the HTML dialog.
  EXPECT_EQ(dialogs.ShowMessageBox({{}, "Sure?", "Q", ui::MessageButtons::kYesNo, {}}), ui::kIdNo);
  EXPECT_EQ(dialogs.ShowMessageBox({{}, "Done", "Q", ui::MessageButtons::kOk, {}}), ui::kIdOk);
  EXPECT_EQ(dialogs.RunForm({{}, "Stage Limits", {{"Minimum Stage", "0", "m"}}, {}}), std::nullopt);
  EXPECT_EQ(dialogs.ChooseFiles({}), std::nullopt);
  EXPECT_FALSE(ui::Pages().RunHtmlDialog({}, "About", "file:///R/About.htm", nullptr));
  EXPECT_EQ(reports.size(), 5u);

  // The responders now answer, but wrongly.
  reports.clear();
  headless.responder().message_box = [](const ui::MessageBoxRequest&) { return ui::kIdOk; };
  headless.responder().form = [](const ui::FormRequest&) { return std::vector<std::string>{}; };
  headless.responder().file_chooser = [](const ui::FileChooserRequest& r) {
    if (r.title == "relative") return std::optional<ui::FileChoice>({{"a.csv"}, 0});
    if (r.title == "two") return std::optional<ui::FileChoice>({{"/a.csv", "/b.csv"}, 0});
    if (r.title == "filter") return std::optional<ui::FileChoice>({{"/a.csv"}, 3});
    return std::optional<ui::FileChoice>({{"/data/a.txt"}, 0});  // not shown by *.csv
  };
  // OK is not a possible answer to a yes/no box, so it is reported and becomes kIdNo.
  EXPECT_EQ(dialogs.ShowMessageBox({{}, "Sure?", "Q", ui::MessageButtons::kYesNo, {}}), ui::kIdNo);
  // An empty answer to a one-field form is reported.
  EXPECT_EQ(dialogs.RunForm({{}, "Stage Limits", {{"Minimum Stage", "0", "m"}}, {}}), std::nullopt);
  const auto csv = ui::ParseFileFilters("CSV|*.csv||");
  // A relative path, two paths, filter index 3 with only one filter, and a file that *.csv would
  // not show are each reported, and each gets nullopt.
  for (const char* title : {"relative", "two", "filter", "hidden"}) {
    ui::FileChooserRequest request;
    request.title = title;
    request.filters = csv;
    EXPECT_EQ(dialogs.ChooseFiles(request), std::nullopt) << title;
  }
  // Six reports in total: one box, one form and four choosers.
  EXPECT_EQ(reports.size(), 6u);
  ui::Install(previous);
}

class FileChooserTest : public DialogsTest {
 protected:
  // Two filters, so the valid indices are 1 and 2.
  const std::vector<ui::FileFilter> filters_ = ui::ParseFileFilters(
      "ASCII Data Files (*.*)|*.*|CSV (Comma delimited) Files (*.csv)|*.csv||");
};

TEST_F(FileChooserTest, TheFilterIndexIsOneBasedInAndOut) {
  struct Case {
    int index_in;      // as the caller passes it
    int index_shown;   // what the chooser starts with
    int index_chosen;  // what the user picks (0: keeps it)
    int index_out;
  };
  // Tracing {3, 1, 0, 1}: 3 is beyond two filters, so the chooser is shown 1, and the user's 0
  // falls back to that 1. In {-1, 1, 2, 2}, the user's 2 is kept.
  const Case cases[] = {{0, 1, 0, 1}, {1, 1, 2, 2}, {2, 2, 0, 2}, {3, 1, 0, 1}, {-1, 1, 2, 2}};
  for (const Case& c : cases) {
    int shown = -99;
    headless_->responder().file_chooser = [&](const ui::FileChooserRequest& r) {
      shown = r.filter_index;
      return ui::FileChoice{{"/data/b.csv", "/data/A.csv"}, c.index_chosen};
    };
    ui::FileChooserRequest request;
    request.mode = ui::ChooserMode::kOpenSeveral;
    request.filters = filters_;
    request.filter_index = c.index_in;
    const auto choice = ui::Dialog().ChooseFiles(request);
    ASSERT_TRUE(choice) << c.index_in;
    EXPECT_EQ(shown, c.index_shown) << c.index_in;
    EXPECT_EQ(choice->filter_index, c.index_out) << c.index_in;
    // In kOpenSeveral mode all paths come back, in the order given.
    EXPECT_EQ(choice->paths, (std::vector<std::string>{"/data/b.csv", "/data/A.csv"}));
  }
  headless_->responder().file_chooser = [](const ui::FileChooserRequest&) { return std::nullopt; };
  // A cancelled chooser gives nullopt.
  EXPECT_EQ(ui::Dialog().ChooseFiles({}), std::nullopt);
}

TEST_F(FileChooserTest, SavingAddsTheDefaultExtensionAndAsksBeforeReplacing) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::current_path() / "Geo";
  fs::create_directories(folder);
  // Creates old.geo so that saving over it raises the replace question.
  std::ofstream(folder / "old.geo") << "x";
  struct Case {
    const char* typed;
    const char* extension;
    int replace_answer;  // 0: no question expected
    std::optional<std::string> saved;
  };
  // "site" with ".geo" gives "site.geo" once the dot is stripped. "old" with "geo" becomes
  // "old.geo", which exists, so a yes keeps it. "old.geo" answered no gives nullopt. A
  // replace_answer of 0 means no question should be asked.
  const Case cases[] = {
      {"site", ".geo", 0, "site.geo"},
      {"site.txt", ".geo", 0, "site.txt"},
      {"site", "", 0, "site"},
      {"old", "geo", ui::kIdYes, "old.geo"},
      {"old.geo", ".geo", ui::kIdNo, std::nullopt},
  };
  for (const Case& c : cases) {
    int questions = 0;
    std::string extension_seen = "?";
    headless_->responder().file_chooser = [&](const ui::FileChooserRequest& r) {
      extension_seen = r.default_extension;
      return ui::FileChoice{{(folder / c.typed).string()}, 0};
    };
    headless_->responder().message_box = [&](const ui::MessageBoxRequest& r) {
      ++questions;
      EXPECT_EQ(r.buttons, ui::MessageButtons::kYesNo);
      EXPECT_NE(r.text.find("old.geo already exists"), std::string::npos) << r.text;
      return c.replace_answer;
    };
    ui::FileChooserRequest request;
    request.mode = ui::ChooserMode::kSave;
    request.title = "Select GEO file";
    request.filters = ui::ParseFileFilters("GEO Files (*.geo)|*.geo||");
    request.default_extension = c.extension;
    const auto choice = ui::Dialog().ChooseFiles(request);
    EXPECT_EQ(questions, c.replace_answer ? 1 : 0) << c.typed;
    // The responder always sees the extension without its leading dot.
    EXPECT_EQ(extension_seen, std::string(c.extension).empty() ? "" : "geo") << c.typed;
    if (c.saved) {
      ASSERT_TRUE(choice) << c.typed;
      EXPECT_EQ(choice->paths, std::vector<std::string>{(folder / *c.saved).string()});
    } else {
      EXPECT_EQ(choice, std::nullopt) << c.typed;
    }
  }
}

// A decorator that watches the boxes passes the chooser on to the toolkit it wraps: the rules
// run once, so a file chosen to be replaced is asked about once, and through the decorator.
class WatchingBoxes final : public ui::ToolkitWrapper, public ui::DialogsWrapper {
 public:
  // Wraps both the target toolkit and that toolkit's dialogs.
  explicit WatchingBoxes(ui::Toolkit& target)
      : ui::ToolkitWrapper(target), ui::DialogsWrapper(target.dialogs()) {}
  // Returning itself routes ChooseFiles and its replace question through this wrapper.
  ui::Dialogs& dialogs() override { return *this; }
  int boxes_seen = 0;

 protected:
  // Counts each box before passing it to the wrapped dialogs.
  int DoMessageBox(const ui::MessageBoxRequest& request) override {
    ++boxes_seen;
    return DialogsWrapper::DoMessageBox(request);
  }
};

TEST_F(FileChooserTest, AWrapperRunsTheRulesOnceAndSeesTheQuestion) {
  // The request has no default extension, so the chosen path stays as it is and only the replace
  // question appears.
  const std::string old = (std::filesystem::current_path() / "old.geo").string();
  std::ofstream(old) << "x";
  int questions = 0;
  headless_->responder().file_chooser = [&](const ui::FileChooserRequest&) {
    return ui::FileChoice{{old}, 0};
  };
  headless_->responder().message_box = [&](const ui::MessageBoxRequest&) {
    ++questions;
    return ui::kIdYes;
  };
  WatchingBoxes watching(*headless_);
  ui::FileChooserRequest request;
  request.mode = ui::ChooserMode::kSave;
  const auto choice = watching.dialogs().ChooseFiles(request);
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->paths, std::vector<std::string>{old});
  // Both counts are one: the question was asked once and passed through the wrapper once.
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(watching.boxes_seen, 1);
}

}  // namespace
