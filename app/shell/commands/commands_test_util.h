// Helpers shared by the tests of the command handlers: an Application started with a frame
// whose session windows hold real sessions of its session list and record what the
// commands ask of them, ratings written by the session code, and the user's answers to
// dialogs, choosers and forms.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/data_session.h"
#include "base/progress.h"
#include "base/type_library.h"
#include "common/base_calls.h"
#include "session/session.h"
#include "session/session_view.h"
#include "shell/shell_test_util.h"
#include "tessaronlib/parser.h"
#include "testing/analysis_pages.h"
#include "testing/base_objects.h"
#include "text/ascii.h"
#include "text/number.h"

namespace tessaron::testing {

using namespace base_calls;
using testenv::SourceCount;
using testenv::SourceInfo;
using testenv::SourceTable;
using testenv::UsesSource;
using testenv::Values;

// What the commands asked of the frame and its windows.
struct RatingLog {
  std::optional<SiteItem> selected_item;  // the Site Explorer's selection
  int previews = 0;                       // refreshes of the Site Explorer's preview
  std::vector<std::string> activated;     // ActivateByPath's paths
  std::vector<std::string> roots;         // the Site Explorer's root folders
};

// A session window holding a session of the Application's list; the test sets the page it
// shows.
class RatingWindow final : public SessionWindow, public SessionView {
 public:
  explicit RatingWindow(Application& app)
      : session_(app.Sessions().CreateSession(&app, app.GetTempFolder(), this)) {}
  ~RatingWindow() override { DetachFromSession(); }

  CSession* Session() const override { return session_; }
  std::string CurrentPageName() const override { return page; }
  void ReShowPage() override { ++reshows; }
  void SelectPage(int tab) override { selected_tab = tab; }
  void RefreshTexts() override {}
  void Activate() override {}
  void RequestClose() override { session_ = nullptr; }
  void SetTitle(const std::string&) override {}

  std::string page = "QuickStart";
  int reshows = 0;  // each save of the rating by a command shows its page again
  int selected_tab = -1;

 private:
  CSession* session_;
};

class RatingFrame final : public NullFrame {
 public:
  RatingFrame(Application& app, RatingLog& log) : app_(app), log_(log) {}
  ~RatingFrame() override { windows_.clear(); }

  // ---- SessionWindowContainer ----
  RatingWindow* ActiveSessionWindow() const override {
    return active_ >= 0 && active_ < static_cast<int>(windows_.size()) ? windows_[active_].get()
                                                                       : nullptr;
  }
  std::vector<SessionWindow*> Windows() const override {
    std::vector<SessionWindow*> all;
    for (const auto& w : windows_) all.push_back(w.get());
    return all;
  }
  SessionWindow* OpenSession(bool activate, const std::string& path, bool load_pages) override {
    windows_.push_back(std::make_unique<RatingWindow>(app_));
    RatingWindow* window = windows_.back().get();
    if (!path.empty()) window->Session()->Open(path, load_pages);
    if (activate) active_ = static_cast<int>(windows_.size()) - 1;
    return window;
  }
  void ActivateByPath(const std::string& path) override {
    log_.activated.push_back(path);
    for (std::size_t i = 0; i < windows_.size(); ++i) {
      const CSession* s = windows_[i]->Session();
      if (s && text::EqualsIgnoreCase(s->GetPath(), path)) {
        active_ = static_cast<int>(i);
        return;
      }
    }
  }
  void RemoveWindow(SessionWindow* window) override {
    std::erase_if(windows_, [&](const auto& w) { return w.get() == window; });
    active_ = windows_.empty() ? -1 : 0;
  }

  // ---- SiteExplorer ----
  void SetRootFolder(const std::string& folder) override { log_.roots.push_back(folder); }
  std::optional<SiteItem> SelectedItem() const override { return log_.selected_item; }
  void RefreshRatingPreview() override { ++log_.previews; }

 private:
  Application& app_;
  RatingLog& log_;
  std::vector<std::unique_ptr<RatingWindow>> windows_;
  int active_ = -1;
};

// The texts the commands show, by key.
inline std::string CommandsXml() {
  return LanguageXml({{"Messages",
                       {{"OpenRating", "Open Rating"},
                        {"RatingAlreadyOpen", "%1 is open."},
                        {"RatingOpenElsewhere", "%1 is open in %2: read only."},
                        {"RatingPartsNotRead", "%1 lacks %2."}}},
                      {"Warnings",
                       {{"DeleteData", "Delete Data"},
                        {"QuestionDeleteThisData", "Delete this?"},
                        {"QuestionDeleteAllData", "Delete all?"},
                        {"ReplaceRating", "Replace Rating"},
                        {"QuestionReplaceChangedRating", "Replace the changed %1?"}}},
                      {"Errors",
                       {{"Error", "Error"},
                        {"FileMustBeOpen", "Open a rating first."},
                        {"UnableToOpenFile", "%1 cannot be opened."},
                        {"UnableToShowGuide", "The viewer did not show %1."},
                        {"UnableToReadFile", "%1 cannot be read."},
                        {"GeoFileDecimalComma", "%1 writes %2 with a decimal comma."},
                        {"UnableToSaveFile", "%1 cannot be saved."},
                        {"UnableToSaveOpenElsewhere", "%1 cannot be saved: open in %2."},
                        {"UnableToSaveNotAllowed", "%1 cannot be saved: not allowed."},
                        {"UnableToSaveNoFolder", "%1 cannot be saved: no folder."},
                        {"UnableToCreateFolder", "%1 cannot be made."},
                        {"InvalidImageFile", "%1 is no image."},
                        {"AnalysisDataNotFound", "No analysis data."},
                        {"FileAlreadyLoaded", "%1 is loaded already."},
                        {"InvalidDateOnLine", "%1, line %2: no date %3."},
                        {"ParserNoFormattedColumns", "No column has a field."},
                        {"ParserNoColumnsToParse", "The file holds no columns."},
                        {"NoValidDataFound", "No valid data."},
                        {"FileNotOfChosenKind", "The file %1 was not read as %2: %3"},
                        {"FileContentNotOfKind", "what it holds is not such a file."},
                        {"FileBeginsWith", "It begins with \"%1\"."},
                        {"FileBeginsWithNothing", "It is empty."}}}},
                     {{"StartHere", "Start Here"},
                      {"LoadingData", "Loading data"},
                      {"LoadingFile", "Loading file"},
                      {"DelimitedText", "delimited text"},
                      {"UnableToOpenFile", "Cannot open the file."},
                      {"Complete", "Complete"},
                      {"RenameSourceData", "Rename Data"},
                      {"SourceDataName", "Name"},
                      {"EditNotes", "Edit Notes"},
                      {"Notes", "Notes"},
                      {"RenameImage", "Rename Image"},
                      {"Name", "Image name"}});
}

// An Application started with a RatingFrame. Every HTML dialog, chooser and form is
// answered from the test's queues (cancelled when empty) and recorded.
struct RatingFixture : ShellFixture {
  void SetUp() override {
    ShellFixture::SetUp();
    WriteFileAt(LanguageFolder() + "English.xml", CommandsXml());
    ui::Responder& r = headless->responder();
    r.html_dialog = [this](const ui::HtmlDialogRequest& request, ui::PageScript& page) {
      dialogs.push_back(request);
      if (dialog_answers.empty()) return false;
      auto answer = std::move(dialog_answers.front());
      dialog_answers.pop_front();
      return answer(page);
    };
    r.file_chooser = [this](const ui::FileChooserRequest& request) {
      choosers.push_back(request);
      return Next(chooser_answers);
    };
    r.form = [this](const ui::FormRequest& request) {
      forms.push_back(request);
      return Next(form_answers);
    };
    app->SetFrameFactory(
        [this](Application& a, ICommander*) { return std::make_unique<RatingFrame>(a, log); });
    ASSERT_TRUE(app->Init());
  }

  // The first of `answers`, taken out; cancelled (nullopt) when there is none.
  template <class T>
  static std::optional<T> Next(std::deque<std::optional<T>>& answers) {
    std::optional<T> answer;
    if (!answers.empty()) {
      answer.swap(answers.front());
      answers.pop_front();
    }
    return answer;
  }

  RatingFrame& Frame() { return *static_cast<RatingFrame*>(app->Frame()); }
  RatingWindow* Window() { return Frame().ActiveSessionWindow(); }
  CSession* Session() { return app->GetActiveSession(); }

  // Opens a new rating `name` by OpenDataSession; its session, now the active one.
  CSession* OpenNewRating(const std::string& name = "Weir") {
    EXPECT_TRUE(app->OpenDataSession(NewRating(name)));
    return Session();
  }

  // Runs the command through the router, as a page does.
  void Run(const std::string& name, std::vector<Variant> parameters = {}) {
    auto c = base_calls::Create<ICollection>(base::kClsidCollection);
    for (const Variant& v : parameters) c->Add("", v);
    Variant result;
    ASSERT_EQ(app->GetCommander()->Execute(name, c.get(), &result), S_OK);
  }

  // What the progress windows listed: every report, in order.
  std::vector<std::string> Reports() {
    std::vector<std::string> reports;
    for (const ui::WindowHandle w : headless->AllWindows()) {
      if (!headless->IsProgressWindow(w)) continue;
      for (const std::string& r : headless->ProgressOf(w).reports) reports.push_back(r);
    }
    return reports;
  }

  // The boxes' texts, in order.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& b : boxes) texts.push_back(b.text);
    return texts;
  }

  RatingLog log;
  std::vector<ui::HtmlDialogRequest> dialogs;
  std::deque<std::function<bool(ui::PageScript&)>> dialog_answers;
  std::vector<ui::FileChooserRequest> choosers;
  std::deque<std::optional<ui::FileChoice>> chooser_answers;
  std::vector<ui::FormRequest> forms;
  std::deque<std::optional<std::vector<std::string>>> form_answers;
};

inline double Number(const Variant& v) {
  double d = 0;
  EXPECT_EQ(VariantToDouble(v, &d), S_OK);
  return d;
}

// The object `name` a dialog's page sees, as I; null when it has none.
template <class I>
ComPtr<I> PageObject(const ui::PageScript& page, const std::string& name) {
  return QueryAs<I>(page.Object(name).get());
}

// ---- The Import Data dialog ----

// A column format of the Import Data page: a field name and its unit ("" for date parts).
struct ColumnFormat {
  std::string field;
  std::string unit;
};

// A dialog answer acting as the Import Data page: comma-delimited lines from `first_line`,
// the columns formatted in order from position 1; accepted.
inline std::function<bool(ui::PageScript&)> AcceptImport(std::vector<ColumnFormat> formats,
                                                         LONG first_line = 1) {
  return [formats = std::move(formats), first_line](ui::PageScript& page) {
    const auto parser = PageObject<IParser>(page, "Parser");
    EXPECT_TRUE(parser);
    if (!parser) return false;
    EXPECT_EQ(parser->put_DelimitComma(VARIANT_TRUE), S_OK);
    EXPECT_EQ(parser->put_StartLineIndex(first_line), S_OK);
    ComPtr<IDispatch> settings;
    EXPECT_EQ(parser->get_Settings(settings.put()), S_OK);
    const auto collection = QueryAs<ICollection>(settings.get());
    for (std::size_t i = 0; i < formats.size(); ++i) {
      const auto format = Child(collection.get(), std::to_string(i + 1));
      Put(format.get(), "FieldName", Variant(formats[i].field));
      Put(format.get(), "UnitName", Variant(formats[i].unit));
    }
    VARIANT_BOOL parsed = VARIANT_FALSE;  // the page parses again with its settings
    EXPECT_EQ(parser->Parse(&parsed), S_OK);
    return true;
  };
}

// The formats of a measurements file "Year,Month,Day,Hour,Minute,Discharge".
inline std::vector<ColumnFormat> MeasurementFormats() {
  return {{"Year", ""}, {"Month", ""},  {"Day", ""},
          {"Hour", ""}, {"Minute", ""}, {"TotalDischarge", "m^3/s"}};
}

// A measurements file of `rows` measurements an hour apart from 2007-03-01 10:00, the
// discharge of row r being 10 + r.
inline std::string MeasurementsCsv(int rows) {
  std::string csv = "Year,Month,Day,Hour,Minute,Discharge\n";
  for (int r = 0; r < rows; ++r) {
    csv += "2007,3,1," + std::to_string(10 + r) + ",0," + std::to_string(10 + r) + "\n";
  }
  return csv;
}

// ---- Exchange files ----

// An exchange file of continuous data: `rows` samples a quarter of an hour apart from the
// automation date `start`, named `file_path` in its information.
inline std::string ExchangeFile(double start, int rows, const std::string& file_path) {
  std::string xml =
      "<collection><collection name=\"Measurements\"><collection>"
      "<value name=\"FlowDataType\">ContinuousQ</value><value name=\"FilePath\">" +
      file_path +
      "</value><collection name=\"Collection\"><value name=\"Instrument\">IV-2</value>"
      "</collection><collection name=\"SampleTable\"><collection name=\"SampleStructure\">"
      "<collection name=\"SampleNumber\"><value name=\"Type\">LONG</value></collection>"
      "<collection name=\"Time\"><value name=\"Type\">VariantDate</value></collection>"
      "<collection name=\"Stage\"><value name=\"Unit\">m</value></collection>"
      "<collection name=\"VelocityX\"><value name=\"Unit\">m/s</value></collection>"
      "</collection><collection name=\"Samples\">";
  for (int r = 0; r < rows; ++r) {
    xml += "<collection><value name=\"SampleNumber\" type=\"i4\">" + std::to_string(r + 1) +
           "</value><value name=\"Time\" type=\"date\">" + text::FormatShortest(start + r / 96.0) +
           "</value><value name=\"Stage\" type=\"r8\">1.5</value>"
           "<value name=\"VelocityX\" type=\"r8\">0.4</value></collection>";
  }
  return xml + "</collection></collection></collection></collection></collection>";
}

}  // namespace tessaron::testing
