// The headless script: its words, values and key chords, and a run whose answers reach the
// boxes, dialogs and choosers that a command opens.
#include "shell/script/script_runner.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/html_view.h"
#include "base/object_map.h"
#include "base/type_library.h"
#include "shell/shell_test_util.h"
#include "testing/base_objects.h"
#include "ui/file_chooser.h"
#include "ui/resource_url.h"

namespace tessaron::testing {
namespace {

// Checks bare and quoted words; a \xHH escape comes through as the raw byte.
TEST(ScriptWords, BareAndQuotedWords) {
  std::string error;
  const auto words =
      SplitScriptWords("command  SelectLanguage \"Le \\\"Fran\\xC3\\xA7ais\\\"\" 3", &error);
  ASSERT_TRUE(words) << error;
  ASSERT_EQ(words->size(), 4u);
  EXPECT_EQ((*words)[1].text, "SelectLanguage");
  EXPECT_FALSE((*words)[1].quoted);
  EXPECT_EQ((*words)[2].text,
            "Le \"Fran\xC3\xA7"
            "ais\"");
  EXPECT_TRUE((*words)[2].quoted);
  // The three refused lines are: a quote that is not closed, a quote running into a bare word, and
  // an unknown escape.
  for (const char* bad : {"page \"open", "key \"a\"b", "answer \"\\q\""}) {
    EXPECT_FALSE(SplitScriptWords(bad, &error)) << bad;
    EXPECT_FALSE(error.empty());
  }
}

// The integer 99999999999 is beyond 32 bits, so it falls through to a double. "nan" is neither an
// integer nor a decimal, so it stays a text. A quoted 12 is always a text.
TEST(ScriptWords, ValuesByTheirForm) {
  const struct {
    ScriptWord word;
    Variant value;
    const char* described;
  } cases[] = {
      {{"12", false}, Variant(LONG{12}), "12"},
      {{"-3", false}, Variant(LONG{-3}), "-3"},
      {{"1.5", false}, Variant(1.5), "1.5"},
      {{"2e3", false}, Variant(2000.0), "2000"},
      {{"99999999999", false}, Variant(99999999999.0), "99999999999"},
      {{"true", false}, Variant(true), "true"},
      {{"Stage-Area", false}, Variant("Stage-Area"), "\"Stage-Area\""},
      {{"12", true}, Variant("12"), "\"12\""},
      {{"nan", false}, Variant("nan"), "\"nan\""},
  };
  for (const auto& c : cases) {
    const Variant v = ScriptValue(c.word);
    EXPECT_EQ(v, c.value) << c.word.text;
    EXPECT_EQ(DescribeValue(v), c.described) << c.word.text;
  }
  // A null object of either interface is written as "null", not "object".
  EXPECT_EQ(DescribeValue(Variant()), "empty");
  // A null object is written as null, as the page sees it.
  EXPECT_EQ(DescribeValue(Variant(static_cast<IDispatch*>(nullptr))), "null");
  EXPECT_EQ(DescribeValue(Variant(static_cast<IUnknown*>(nullptr))), "null");
}

// Modifier names ignore case. A bare key has no modifiers. The refused chords are: empty, a
// trailing plus, a repeated modifier, an unknown modifier and an unknown key.
TEST(ScriptWords, KeyChords) {
  const auto chord = ParseKeyChord("ctrl+Shift+F5");
  ASSERT_TRUE(chord);
  EXPECT_EQ(chord->key, ui::Key::kF5);
  EXPECT_EQ(chord->modifiers, ui::kCtrl | ui::kShift);
  EXPECT_EQ(ParseKeyChord("T")->modifiers, 0u);
  for (const char* bad : {"", "Ctrl+", "Ctrl+Ctrl+T", "Hyper+T", "Ctrl+Nope"}) {
    EXPECT_FALSE(ParseKeyChord(bad)) << bad;
  }
}

// The Application with the recording frame, driven by a script through the runner.
struct ScriptRun : ::testing::Test {
  // Each test starts from a freshly emptied program folder.
  void SetUp() override { WriteProgramFolder(); }
  // The runner is installed as the toolkit before the Application exists. app->Run returns when
  // the script's end closes the frame, and then the previous toolkit is restored.
  std::string Run(const std::string& text) {
    std::istringstream script(text);
    std::ostringstream transcript;
    ScriptRunner runner(script, transcript);
    ui::Toolkit* previous = ui::Install(&runner);
    {
      const ComPtr<Application> app(new Application);
      app->SetFrameFactory(
          [this](Application&, ICommander*) { return std::make_unique<FakeFrame>(log); });
      runner.Start(*app);
      // Set before Run so the on_tutorial callbacks that run inside the loop can reach the
      // Application.
      application = app.get();
      app->Run();
      application = nullptr;
    }
    ui::Install(previous);
    return transcript.str();
  }
  FrameLog log;
  Application* application = nullptr;
};

// The first box uses the queued "yes", and the second finds no answer and takes No. The relative
// chooser path is written under the program folder. The dialog block runs inside the About dialog,
// and the "-> done" after "accepted" is the command's own outcome.
TEST_F(ScriptRun, AnswersReachWhatACommandOpensAndUnansweredRequestsTakeTheirDefaults) {
  log.on_tutorial = [this] {
    ui::Dialog().ShowMessageBox({ui::WindowHandle::kNone, "Delete?", "Delete Data",
                                 ui::MessageButtons::kYesNo, ui::MessageIcon::kWarning});
    ui::Dialog().ShowMessageBox({ui::WindowHandle::kNone, "Delete?", "Delete Data",
                                 ui::MessageButtons::kYesNo, ui::MessageIcon::kWarning});
    ui::FileChooserRequest open;
    open.title = "Select file";
    const auto chosen = ui::Dialog().ChooseFiles(open);
    EXPECT_TRUE(chosen && chosen->paths.size() == 1);
    // An HTML dialog whose page reads the Application and runs a command.
    auto map = testenv::Make<IObjectMap>(base::kClsidObjectMap);
    map->Add("Application", static_cast<IApplication*>(application));
    map->Add("Commander", application->GetCommander().get());
    auto dialog = testenv::Make<IHtmlDialog>(base::kClsidHtmlDialog);
    dialog->SetScriptObjects(map.get());
    dialog->put_Caption("About");
    dialog->Navigate(ui::FileUrlFromPath(application->GetDialogsFolder() + "About.htm"));
    VARIANT_BOOL accepted = VARIANT_FALSE;
    dialog->ShowModal(0, &accepted);
    EXPECT_EQ(accepted, VARIANT_TRUE);
  };
  const std::string transcript =
      Run("# answers are queued before the command that needs them\n"
          "answer box yes\n"
          "answer chooser data/file.csv\n"
          "dialog\n"
          "  get Application VersionString\n"
          "  call Commander Execute SelectLanguage Francais\n"
          "accept\n"
          "command ShowTutorial\n"
          "page get Application Name\n"
          "bogus line\n");
  const std::string about = ui::FileUrlFromPath(ProgramFolder() + "Resources/Dialogs/About.htm");
  const std::string expected =
      "frame \"Kestrin Tessaron v1.21\" maximized\n"
      "command ShowTutorial\n"
      "box \"Delete Data\" \"Delete?\" yes/no warning -> yes\n"
      "box \"Delete Data\" \"Delete?\" yes/no warning -> no (default)\n"
      "chooser open \"Select file\" -> \"" +
      ProgramFolder() +
      "data/file.csv\"\n"
      "dialog \"About\" " +
      about +
      "\n"
      "  get Application.VersionString -> \"1.21\"\n"
      "  call Commander.Execute \"SelectLanguage\" \"Francais\" -> 0\n"
      "  -> accepted\n"
      "  -> done\n"
      "page get Application.Name -> COM error 0x8000FFFF";
  // Only the prefix is compared, since the lines after it are checked by search.
  EXPECT_EQ(transcript.substr(0, expected.size()), expected);
  EXPECT_NE(transcript.find("script error at line 10: unknown action \"bogus\"\n"),
            std::string::npos);
  EXPECT_NE(transcript.find("end of script\n"), std::string::npos);
}

TEST_F(ScriptRun, NamedObjectsChosenFiltersAndWindowsLeftOpen) {
  log.on_tutorial = [] {
    ui::FileChooserRequest open;
    open.title = "Select file";
    open.filters = ui::ParseFileFilters("Text (*.txt)|*.txt|Data (*.csv)|*.csv||");
    const auto chosen = ui::Dialog().ChooseFiles(open);
    // The chosen filter number reaches the caller unchanged.
    EXPECT_TRUE(chosen && chosen->filter_index == 2);
  };
  const std::string transcript =
      Run("answer chooser filter 2 data/file.csv\n"
          "command ShowTutorial\n"
          "dialog\n"
          "  get Application Settings as settings\n"
          "  call settings GetOrAddChild Paths as paths\n"
          "  get Application Name as name\n"
          "accept\n"
          "command HelpAbout\n"
          "page get paths Count\n"
          "answer chooser filter 0 file.csv\n"
          "command ShowSettings\n");
  EXPECT_NE(transcript.find("chooser open \"Select file\" -> filter 2 \"" + ProgramFolder() +
                            "data/file.csv\"\n"),
            std::string::npos)
      << transcript;
  // Named in the dialog, the objects serve later lines, also without a page.
  EXPECT_NE(
      transcript.find("  get Application.Settings -> object as settings\n"
                      "  call settings.GetOrAddChild \"Paths\" -> object as paths\n"
                      "  get Application.Name -> \"Kestrin Tessaron\" (no object to "
                      "name name)\n"
                      "  -> accepted\n"
                      "  -> done\n"
                      "page get paths.Count -> 1\n"
                      "script error at line 10: answer chooser filter takes a filter number "),
      std::string::npos)
      << transcript;
  // The inspector the command left open, with what it lists.
  EXPECT_NE(transcript.find("command ShowSettings\n  -> done\nwindow \"Object Inspector\"\n"
                            "  item \"Application Settings (collection, "),
            std::string::npos)
      << transcript;
}

}  // namespace
}  // namespace tessaron::testing
