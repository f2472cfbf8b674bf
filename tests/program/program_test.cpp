// tessaron as a user starts it: in a working folder with copies of the repository's pages,
// accelerators and defaults, the repository's English texts and a second language in the
// language folder, the test's own registry and settings, driven by a script on its standard
// input. Every run is a process of its own: what one run stores, the next one finds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "base/collection.h"
#include "base/type_library.h"
#include "com/registry.h"
#include "com/runtime.h"
#include "fs/folders.h"
#include "session/session.h"
#include "session/session_list.h"
#include "testing/test_env.h"

extern char** environ;

namespace {

namespace stdfs = std::filesystem;

struct Outcome {
  int exit_code = -1;
  std::string transcript;
  std::string errors;
};

// How a run is started: the executable, "--headless" before the arguments or not, and
// variables ("NAME=value") set for it over the test's own environment.
struct StartOptions {
  std::string program = TESSARON_PROGRAM;
  bool headless = true;  // even where the test runs on a desktop
  std::vector<std::string> environment;
};

const std::string kApplicationServer =
    "CLSID\\{2E33553B-4781-40E9-B219-23CBF93F030D}\\LocalServer32";
const std::string kControlServer = "CLSID\\{00993B48-BE1A-4AD2-8CCF-C658306130C3}\\LocalServer32";

std::string RegistryValue(const std::string& key) {
  std::string v;
  registry::GetValue(key, "", &v);
  return v;
}

// How often `text` occurs in `in`.
std::size_t Count(const std::string& in, const std::string& text) {
  std::size_t n = 0;
  for (auto at = in.find(text); at != std::string::npos; at = in.find(text, at + 1)) ++n;
  return n;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = testenv::Root() + "/program/";
    languages_ = *fs::CommonFilesFolder() + "/Kestrin Shared/Dialectra2/";
    for (const std::string& folder : {work_, languages_, *fs::SettingsFolder("Tessaron")}) {
      stdfs::remove_all(folder);
      stdfs::create_directories(folder);
    }
    const stdfs::path source = TESSARON_SOURCE_DIR;
    stdfs::copy(source / "Resources", work_ + "Resources", stdfs::copy_options::recursive);
    stdfs::copy_file(source / "app/shell/data/AppSettings.conf", work_ + "AppSettings.conf");
    stdfs::copy_file(source / "app/shell/data/English.xml", languages_ + "English.xml");
    std::ofstream(languages_ + "Francais.xml")
        << "<root><Errors><Error>Erreur</Error></Errors><StartHere>Commencer</StartHere></root>";
    registry::DeleteTree("CLSID\\{2E33553B-4781-40E9-B219-23CBF93F030D}");
  }

  // A tessaron left running in the working folder: its script fed line by line through a
  // pipe, its transcript read as it grows.
  struct Running {
    pid_t pid = -1;
    int input = -1;  // the pipe's end to its standard input
    std::string transcript;
    std::string errors;
  };

  // Starts tessaron with `args` as `options` say; `name` names its transcript files.
  Running Launch(const std::vector<std::string>& args, const std::string& name = "run",
                 const StartOptions& options = {}) {
    Running run;
    run.transcript = testenv::Root() + "/" + name + "-transcript.txt";
    run.errors = testenv::Root() + "/" + name + "-errors.txt";
    int pipe_ends[2];
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return run;
    std::vector<std::string> argv = {options.program};
    if (options.headless) argv.push_back("--headless");
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    std::vector<std::string> variables = options.environment;
    for (char** e = environ; *e; ++e) {
      const std::string_view entry = *e;
      const auto named = [&](const std::string& v) {
        return entry.substr(0, entry.find('=')) == v.substr(0, v.find('='));
      };
      if (std::none_of(variables.begin(), variables.end(), named)) variables.emplace_back(entry);
    }
    std::vector<char*> env;
    for (std::string& v : variables) env.push_back(v.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, work_.c_str());
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, run.transcript.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, run.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    if (posix_spawn(&run.pid, pointers[0], &actions, nullptr, pointers.data(), env.data()) != 0) {
      run.pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[0]);
    run.input = pipe_ends[1];
    return run;
  }

  // Hands `lines` to the running program's script.
  static void Send(const Running& run, const std::string& lines) {
    for (std::size_t at = 0; at < lines.size();) {
      const ssize_t n = ::write(run.input, lines.data() + at, lines.size() - at);
      if (n <= 0) return;
      at += static_cast<std::size_t>(n);
    }
  }

  // Waits until the transcript holds `text` `times` times, for at most two minutes.
  static bool WaitFor(const Running& run, const std::string& text, std::size_t times = 1) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (Count(testenv::ReadFile(run.transcript), text) < times) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  // Ends the script and waits for the program to end.
  static Outcome End(Running& run) {
    Outcome outcome;
    ::close(std::exchange(run.input, -1));
    int status = 0;
    if (run.pid > 0 && waitpid(run.pid, &status, 0) == run.pid && WIFEXITED(status)) {
      outcome.exit_code = WEXITSTATUS(status);
    }
    outcome.transcript = testenv::ReadFile(run.transcript);
    outcome.errors = testenv::ReadFile(run.errors);
    return outcome;
  }

  // Runs tessaron with `args` in the working folder, `script` on its standard input.
  Outcome Start(const std::vector<std::string>& args, const std::string& script = "",
                const StartOptions& options = {}) {
    Running run = Launch(args, "run", options);
    Send(run, script);
    return End(run);
  }

  // The stored settings, as the next start reads them.
  ComPtr<ICollection> Stored() {
    auto settings = CreateComObject<ICollection>(base::kClsidCollection);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    EXPECT_EQ(settings->LoadNamed("Tessaron", "AppSettings.conf", &loaded), S_OK);
    EXPECT_EQ(loaded, VARIANT_TRUE);
    return settings;
  }
  std::string StoredText(const std::string& child, const std::string& name) {
    ComPtr<ICollection> c;
    Variant v;
    if (Stored()->get_Child(Variant(child), c.put()) == S_OK) c->get_Item(Variant(name), &v);
    return v.vt() == VT_BSTR ? v.bstrVal() : "";
  }

  // The stored column settings written as a file of their own, to compare byte for byte.
  std::string StoredColumnsText(const std::string& name) {
    ComPtr<ICollection> columns;
    EXPECT_EQ(Stored()->get_Child(Variant("Columns"), columns.put()), S_OK);
    VARIANT_BOOL saved = VARIANT_FALSE;
    if (columns) {
      EXPECT_EQ(columns->SaveNamed("Check", name, &saved), S_OK);
    }
    EXPECT_EQ(saved, VARIANT_TRUE);
    return testenv::ReadFile(testenv::Root() + "/config/Check/" + name);
  }

  // The stored value at "child/child/.../name".
  Variant StoredAt(const std::vector<std::string>& path) {
    ComPtr<ICollection> c = Stored();
    for (std::size_t i = 0; c && i + 1 < path.size(); ++i) {
      ComPtr<ICollection> child;
      c->get_Child(Variant(path[i]), child.put());
      c = child;
    }
    Variant v;
    if (c) c->get_Item(Variant(path.back()), &v);
    return v;
  }

  // A new rating "Sites/Sample Creek/rating.tqdata", written by the session code; "" when it
  // cannot be saved.
  std::string NewRating() {
    const std::string rating = testenv::Root() + "/Sites/Sample Creek/rating.tqdata";
    stdfs::create_directories(stdfs::path(rating).parent_path());
    tessaron::CSessionList sessions;
    sessions.SetSettings(CreateComObject<ICollection>(base::kClsidCollection).get());
    return sessions.CreateSession(nullptr, "", nullptr)->Save(rating) ? rating : "";
  }

  std::string work_;
  std::string languages_;
};

TEST_F(ProgramTest, FirstStartShowsTheStartPageAndStoresTheSettings) {
  const Outcome run = Start({});
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  // The Site Explorer previews its root as it fills its tree, then loads its three panes.
  const std::string site = "navigate file://" + work_ + "Resources/SiteExplorer/";
  EXPECT_EQ(run.transcript, site + "DataInformation.htm\n" + "navigate file://" + work_ +
                                "Resources/Help/Tutorial1.htm\n" + site + "SiteExplorer.htm\n" +
                                site + "DataInformation.htm\n" + site + "AppTasks.htm\n" +
                                "navigate file://" + work_ +
                                "Resources/Views/Start.htm\n"
                                "frame \"Kestrin Tessaron v1.21\" maximized\n"
                                "end of script\n");
  EXPECT_EQ(StoredText("Version", "VersionNo"), "1.21");
  EXPECT_EQ(StoredText("Language", "Current"), "English");
  ComPtr<ICollection> language, choices;
  ASSERT_EQ(Stored()->get_Child(Variant("Language"), language.put()), S_OK);
  ASSERT_EQ(language->get_Child(Variant("Choices"), choices.put()), S_OK);
  LONG count = 0;
  choices->get_Count(&count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(RegistryValue(kApplicationServer), stdfs::canonical(TESSARON_PROGRAM).string());
  EXPECT_EQ(RegistryValue(kControlServer), stdfs::canonical(TESSARON_PROGRAM).string());
}

TEST_F(ProgramTest, ASelectedLanguageIsTheOneOfTheNextStart) {
  Outcome run = Start({},
                      "page call Language GetString StartHere\n"
                      "command SelectLanguage Francais\n"
                      "page call Language GetString StartHere\n"
                      "page call Language GetText Errors Error a b c\n");
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  // The start page, the Site Explorer's panes and the Tutorial are shown again in the new
  // language, and every page reads it.
  std::string shown;
  for (const char* page :
       {"Views/Start.htm", "SiteExplorer/SiteExplorer.htm", "SiteExplorer/DataInformation.htm",
        "SiteExplorer/AppTasks.htm", "Help/Tutorial1.htm", "SiteExplorer/DataInformation.htm"}) {
    shown += "navigate file://" + work_ + "Resources/" + page + "\n";
  }
  EXPECT_NE(run.transcript.find("page call Language.GetString \"StartHere\" -> \"Start Here\"\n"
                                "command SelectLanguage \"Francais\"\n" +
                                shown +
                                "  -> done\n"
                                "page call Language.GetString \"StartHere\" -> \"Commencer\"\n"
                                "page call Language.GetText \"Errors\" \"Error\" \"a\" \"b\" \"c\" "
                                "-> \"Erreur\"\n"),
            std::string::npos)
      << run.transcript;
  EXPECT_EQ(StoredText("Language", "Current"), "Francais");

  // A name that is no plain name is refused and not stored.
  run = Start({}, "command SelectLanguage ../English\n");
  EXPECT_NE(run.transcript.find("box \"Error\" \"Error opening language file: " + languages_ +
                                "../English.xml\" ok error -> ok (default)\n"),
            std::string::npos)
      << run.transcript;
  EXPECT_EQ(StoredText("Language", "Current"), "Francais");

  // A language whose file is missing is stored, and its box is the first thing the next
  // start shows.
  Start({}, "command SelectLanguage Deutsch\n");
  run = Start({});
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(run.transcript.rfind("box \"Error\" \"Error opening language file: " + languages_ +
                                     "Deutsch.xml\" ok error -> ok (default)\n",
                                 0),
            0u)
      << run.transcript;
}

TEST_F(ProgramTest, LabelEditorsAndMenusTakeTheScriptsAnswers) {
  // A folder named, a rating abandoned then named, and an editor the script left unanswered.
  const Outcome run = Start({},
                            "answer label Gauges\ncommand SiteWindowAddFolder\n"
                            "answer label cancel\ncommand SiteWindowAddData\n"
                            "answer label Weir\ncommand SiteWindowAddData\n"
                            "command SiteWindowAddFolder\n");
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  const std::string sites = work_ + "Sites/";
  EXPECT_TRUE(stdfs::is_regular_file(sites + "Gauges/folder.tqinfo"));
  EXPECT_TRUE(stdfs::is_regular_file(sites + "Gauges/Weir/rating.tqdata"));
  EXPECT_FALSE(stdfs::exists(sites + "Gauges/New Rating"));
  EXPECT_FALSE(stdfs::exists(sites + "Gauges/New Folder"));
  for (const char* line :
       {"label \"New Folder\" -> \"Gauges\"\n", "label \"New Rating\" -> cancelled\n",
        "label \"New Rating\" -> \"Weir\"\n", "label \"New Folder\" -> cancelled (default)\n"}) {
    EXPECT_EQ(Count(run.transcript, line), 1u) << line << run.transcript;
  }
}

TEST_F(ProgramTest, TheUsersFilesInTempSurviveTheRun) {
  testenv::WriteFile("program/Temp/notes.txt", "mine");
  stdfs::create_directories(work_ + "Temp/folder");
  const Outcome run = Start({});
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(testenv::ReadFile(work_ + "Temp/notes.txt"), "mine");
  EXPECT_TRUE(stdfs::is_directory(work_ + "Temp/folder"));
}

TEST_F(ProgramTest, RegistrationVerbsEndTheRunWithoutAWindow) {
  const std::string program = stdfs::canonical(TESSARON_PROGRAM).string();
  const struct {
    std::vector<std::string> args;
    bool registered_after;
    bool window;
  } cases[] = {
      {{"/regserver"}, true, false}, {{"/UNREGSERVER"}, false, false},
      {{"-RegServer"}, true, false}, {{"-x", "-unregserver"}, false, false},
      {{"RegServer"}, true, true},   {{"-x"}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const Outcome run = Start(c.args);
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(RegistryValue(kApplicationServer), c.registered_after ? program : "");
    EXPECT_EQ(run.transcript.find("frame \"Kestrin Tessaron v1.21\"") != std::string::npos,
              c.window);
    if (!c.window) {
      EXPECT_EQ(run.transcript, "");
    }
  }
}

TEST_F(ProgramTest, ARegistryThatCannotBeWrittenFailsRegServerButNotAStart) {
  // Its lock file's place is taken by a folder: the registry reads, but never writes.
  const std::string lock = registry::RegistryPath() + ".lock";
  stdfs::remove(lock);
  stdfs::create_directory(lock);
  const Outcome registering = Start({"/RegServer"});
  const Outcome starting = Start({}, "page get Application Name\n");
  stdfs::remove(lock);
  EXPECT_EQ(registering.exit_code, 1);
  EXPECT_EQ(starting.exit_code, 0) << starting.errors;
  EXPECT_NE(starting.transcript.find("page get Application.Name -> \"Kestrin Tessaron\"\n"),
            std::string::npos)
      << starting.transcript;
  EXPECT_EQ(RegistryValue(kApplicationServer), "");
}

// A headless run maps nothing of the desktop toolkit: GTK and WebKitGTK come with the desktop
// module only, which the program loads for a start on a display.
TEST_F(ProgramTest, AHeadlessRunMapsNoDesktopLibrary) {
  StartOptions options;
  options.environment = {"LD_DEBUG=libs"};
  const Outcome run = Start({}, "", options);
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_NE(run.errors.find("libkestrin_platform"), std::string::npos) << "no loader trace";
  for (const char* library : {"libgtk", "libgdk-3", "libwebkit", "libjavascriptcore"}) {
    EXPECT_EQ(run.errors.find(library), std::string::npos) << library;
  }
}

// Asked for the desktop where it cannot be had, the program says why and runs headless.
TEST_F(ProgramTest, WithoutItsDesktopTheProgramSaysWhyAndRunsHeadless) {
  const std::string folder = testenv::Root() + "/bin/";
  stdfs::create_directories(folder);
  stdfs::copy_file(TESSARON_PROGRAM, folder + "tessaron");
  const struct {
    const char* what;
    std::string module;  // the contents of the module beside the program; empty: none
    std::string program;
    const char* reason;
  } cases[] = {
      {"no module", "", folder + "tessaron", "the desktop toolkit cannot be loaded ("},
      {"no library", "not a library", folder + "tessaron",
       "the desktop toolkit cannot be loaded ("},
      {"no display answers", "", TESSARON_PROGRAM, "cannot open the display :987"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    stdfs::remove(folder + "tessaron-desktop.so");
    if (!c.module.empty()) testenv::WriteFile("bin/tessaron-desktop.so", c.module);
    StartOptions options;
    options.program = c.program;
    options.headless = false;
    // The toolkit loaded and given up keeps what it allocated: no leak of ours.
    options.environment = {"DISPLAY=:987", "WAYLAND_DISPLAY=", "ASAN_OPTIONS=detect_leaks=0"};
    const Outcome run = Start({}, "page get Application Name\n", options);
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_NE(run.errors.find(c.reason), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("running headless"), std::string::npos) << run.errors;
    EXPECT_NE(run.transcript.find("page get Application.Name -> \"Kestrin Tessaron\"\n"),
              std::string::npos)
        << run.transcript;
  }
}

TEST_F(ProgramTest, MeasurementsImportedByOpenFileAreThereInTheNextRun) {
  const std::string rating = NewRating();
  ASSERT_FALSE(rating.empty());
  const std::string csv = testenv::Root() + "/field data/gaugings.csv";
  stdfs::create_directories(stdfs::path(csv).parent_path());
  std::ofstream(csv) << "Year,Month,Day,Hour,Minute,Discharge\n"
                        "2007,3,1,10,0,12.5\n2007,3,8,11,30,14.25\n2007,3,15,9,45,9.75\n"
                        "2007,3,22,14,0,22.5\n2007,3,29,10,15,18\n";

  // The Import Data page formats the columns as its user would, through the Parser.
  std::string script = "command OpenDataSession \"" + rating +
                       "\"\n"
                       "answer chooser filter 3 \"" +
                       csv +
                       "\"\n"
                       "dialog\n"
                       "put Parser DelimitComma true\n"
                       "put Parser StartLineIndex 1\n"
                       "get Parser Settings as settings\n";
  const char* fields[] = {"Year", "Month", "Day", "Hour", "Minute", "TotalDischarge"};
  for (int i = 0; i < 6; ++i) {
    const std::string column = "column" + std::to_string(i + 1);
    script += "call settings GetOrAddChild \"" + std::to_string(i + 1) + "\" as " + column +
              "\ncall " + column + " Add FieldName " + fields[i] + "\n";
  }
  script +=
      "call column6 Add UnitName \"m^3/s\"\ncall Parser Parse\naccept\n"
      "command OpenFile InstantaneousQ\n";
  Outcome run = Start({}, script);
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_NE(run.transcript.find("chooser open several \"Select file(s)\" -> filter 3 \"" + csv +
                                "\"\n"
                                "dialog \"Import Data\" file://" +
                                work_ + "Resources/Dialogs/ImportData.htm\n"),
            std::string::npos)
      << run.transcript;
  EXPECT_EQ(run.transcript.find("window "), std::string::npos) << run.transcript;  // no failure
  EXPECT_EQ(StoredAt({"Paths", "OpenFile", "InstantaneousQ", "DefaultPath"}),
            Variant(testenv::Root() + "/field data/"));
  EXPECT_EQ(StoredAt({"Paths", "OpenFile", "InstantaneousQ", "LastFilter"}), Variant(LONG{3}));

  // The next run finds the five measurements in the rating file; opening it shows its first
  // page once, which runs the step checks and the analysis.
  run = Start({}, "command OpenDataSession \"" + rating +
                      "\"\ncommand SelectPage InstantaneousQ\ncommand ShowAllData\n");
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  const auto open = run.transcript.find("command OpenDataSession");
  const auto opened = run.transcript.find("  -> done", open);
  ASSERT_NE(opened, std::string::npos) << run.transcript;
  EXPECT_EQ(Count(run.transcript.substr(open, opened - open), "Resources/Views/QuickStart.htm"), 1u)
      << run.transcript;
  EXPECT_NE(run.transcript.find("window \"Object Inspector\"\n"
                                "  item \"Results (data session)\"\n"
                                "  item \"00000 (data session)\"\n"
                                "  item \"00001 (data session)\"\n"
                                "  item \"00002 (data session)\"\n"
                                "  item \"00003 (data session)\"\n"
                                "  item \"00004 (data session)\"\n"),
            std::string::npos)
      << run.transcript;
}

// The sample site's exchange files imported as a user imports them: every source and both
// pages' Results hold one row per sample of the files.
TEST_F(ProgramTest, ExchangeFilesComeInWithOneRowPerSample) {
  const std::string rating = NewRating();
  ASSERT_FALSE(rating.empty());
  const std::string site = std::string(TESSARON_SOURCE_DIR) + "/examples/site/";
  std::string gaugings;
  for (int i = 1; i <= 6; ++i) gaugings += " \"" + site + "gauging_" + std::to_string(i) + ".tqx\"";
  const Outcome run =
      Start({}, "command OpenDataSession \"" + rating + "\"\nanswer chooser filter 1 \"" + site +
                    "record.tqx\"\ncommand OpenFile ContinuousQ\n" + "answer chooser filter 1" +
                    gaugings + "\ncommand OpenFile InstantaneousQ\n");
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  tessaron::CSessionList sessions;
  sessions.SetSettings(CreateComObject<ICollection>(base::kClsidCollection).get());
  tessaron::CSession& stored = *sessions.CreateSession(nullptr, "", nullptr);
  ASSERT_TRUE(stored.Open(rating, true));
  const auto rows = [](ISampleTable* table) {
    LONG n = -1;
    if (table) table->get_Count(&n);
    return n;
  };
  for (const auto& [page_name, sources, samples] :
       {std::tuple("ContinuousQ", 1, 288), std::tuple("InstantaneousQ", 6, 1)}) {
    SCOPED_TRACE(page_name);
    const ComPtr<IAnalysisData> page = stored.GetPage(page_name);
    LONG count = 0;
    ASSERT_EQ(page->get_SourceCount(&count), S_OK);
    ASSERT_EQ(count, sources);
    for (LONG i = 0; i < count; ++i) {
      ComPtr<IDispatch> source;
      ASSERT_EQ(page->GetSourceSessionByIndex(i, source.put()), S_OK);
      const auto session = QueryAs<IDataSession>(source.get());
      ComPtr<ISampleTable> raw, working;
      session->get_RawItem(0, raw.put());
      session->get_Item(Variant(LONG{0}), working.put());
      EXPECT_EQ(rows(raw.get()), samples);
      EXPECT_EQ(rows(working.get()), samples);
    }
    ComPtr<IDispatch> results;
    ASSERT_EQ(page->get_Results(results.put()), S_OK);
    ComPtr<ISampleTable> merged;
    QueryAs<IDataSession>(results.get())->get_Item(Variant(LONG{0}), merged.put());
    EXPECT_EQ(rows(merged.get()), sources * samples);
  }
}

// A semicolon-separated record whose stages carry decimal commas, formatted in the Import
// Data dialog: the import is refused with the line and the cell named, and no source comes
// into the rating.
TEST_F(ProgramTest, ADelimitedFileWithDecimalCommasIsRefusedAndNothingImported) {
  const std::string rating = NewRating();
  ASSERT_FALSE(rating.empty());
  const std::string file = testenv::WriteFile("record.txt",
                                              "Date;Time;Stage;Velocity\n"
                                              "20240501;0900;1.25;0.5\n"
                                              "20240501;0915;12,5;0.5\n"
                                              "20240501;0930;14,25;0.5\n");
  std::string script = "command OpenDataSession \"" + rating +
                       "\"\n"
                       "answer chooser filter 2 \"" +
                       file +
                       "\"\n"
                       "dialog\n"
                       "put Parser DelimitSemiColon true\n"
                       "put Parser StartLineIndex 1\n"
                       "get Parser Settings as settings\n";
  const char* formats[][2] = {
      {"YearMonthDay", ""}, {"HourMinute", ""}, {"Stage", "m"}, {"VelocityX", "m/s"}};
  for (int i = 0; i < 4; ++i) {
    const std::string column = "column" + std::to_string(i + 1);
    script += "call settings GetOrAddChild \"" + std::to_string(i + 1) + "\" as " + column +
              "\ncall " + column + " Add FieldName " + formats[i][0] + "\n";
    if (*formats[i][1]) script += "call " + column + " Add UnitName \"" + formats[i][1] + "\"\n";
  }
  script +=
      "call Parser Parse\naccept\ncommand OpenFile ContinuousQ\n"
      "command SelectPage ContinuousQ\ncommand ShowAllData\n";
  const Outcome run = Start({}, script);
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_NE(run.transcript.find("The file cannot be imported: its line 3 writes the number 12,5 "
                                "in column 3 with a comma"),
            std::string::npos)
      << run.transcript;
  // No source came in, and the rating file is as it was.
  EXPECT_NE(run.transcript.find("window \"Object Inspector\"\n"
                                "  item \"Results (data session)\"\n"),
            std::string::npos)
      << run.transcript;
  EXPECT_EQ(run.transcript.find("00000 (data session)"), std::string::npos) << run.transcript;
  tessaron::CSessionList sessions;
  sessions.SetSettings(CreateComObject<ICollection>(base::kClsidCollection).get());
  tessaron::CSession& stored = *sessions.CreateSession(nullptr, "", nullptr);
  ASSERT_TRUE(stored.Open(rating, true));
  LONG sources = -1;
  ASSERT_EQ(stored.GetPage("ContinuousQ")->get_SourceCount(&sources), S_OK);
  EXPECT_EQ(sources, 0);
}

TEST_F(ProgramTest, OpeningAndClosingARatingLeavesTheDisplaySettingsAsTheyWere) {
  // The sample site's rating: a channel, a record and gaugings with their durations.
  const std::string sites = testenv::Root() + "/Sites";
  const std::string make = std::string(TESSARON_RATE_SITE) + " '" + TESSARON_SOURCE_DIR +
                           "/examples/site' '" + sites + "' >/dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0);
  const std::string script = "command OpenDataSession \"" + sites +
                             "/Sample Creek/rating.tqdata\"\ncommand CloseSession\n";
  // The first run stores a setting for every column its pages show; later runs change none.
  ASSERT_EQ(Start({}, script).exit_code, 0);
  const std::string first = StoredColumnsText("first.conf");
  for (const auto& [column, unit, decimals] :
       {std::tuple{"Area", "m2", 2}, {"Duration", "s", 0}, {"Stage", "m", 3}}) {
    EXPECT_EQ(StoredAt({"Columns", column, "DisplayUnit"}), Variant(unit)) << column;
    EXPECT_EQ(StoredAt({"Columns", column, "Decimals"}), Variant(LONG{decimals})) << column;
  }
  const Outcome run = Start({}, script);
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(StoredColumnsText("second.conf"), first);
}

TEST_F(ProgramTest, ColumnsOfWholeNumbersShowNoDecimals) {
  const std::string sites = testenv::Root() + "/Sites";
  const std::string make = std::string(TESSARON_RATE_SITE) + " '" + TESSARON_SOURCE_DIR +
                           "/examples/site' '" + sites + "' >/dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0);
  // The merge's group numbers are stored as reals, the sample numbers as integers.
  std::string script = "command OpenDataSession \"" + sites + "/Sample Creek/rating.tqdata\"\n";
  for (const auto& [page, column] : {std::pair{"Stage-Area", "GroupNumber"},
                                     {"InstantaneousQ", "GroupNumber"},
                                     {"InstantaneousQ", "SampleNumber"}}) {
    script += std::string("page get ") + page + " Results as r\npage call r Item 0 as t\n" +
              "page call t Item " + column + " as c\npage call c Text 0\n";
  }
  const Outcome run = Start({}, script);
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  std::vector<std::string> shown;
  const std::string call = "page call c.Text 0 -> ";
  for (auto at = run.transcript.find(call); at != std::string::npos;
       at = run.transcript.find(call, at + 1)) {
    const auto start = at + call.size();
    shown.push_back(run.transcript.substr(start, run.transcript.find('\n', start) - start));
  }
  // Each page's first group is 0; the first gauging's file gives the sample number 5.
  EXPECT_EQ(shown, (std::vector<std::string>{"\"0\"", "\"0\"", "\"5\""})) << run.transcript;
}

TEST_F(ProgramTest, EnglishUnitsInTheDisplaySettingsShowEveryPageInFeetAndMetricUndoesIt) {
  const std::string sites = testenv::Root() + "/Sites";
  const std::string make = std::string(TESSARON_RATE_SITE) + " '" + TESSARON_SOURCE_DIR +
                           "/examples/site' '" + sites + "' >/dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0);
  const std::string open = "command OpenDataSession \"" + sites + "/Sample Creek/rating.tqdata\"\n";
  // A column of a page's results: its display unit, and the text of one row (-1: none).
  const struct {
    const char* page;
    const char* column;
    int row;
    const char* metric;
    const char* english;
    const char* english_text;
  } columns[] = {
      {"ContinuousQ", "Stage", 0, "m", "ft", "3.937"},          // 1.2 m
      {"ContinuousQ", "VelocityX", 0, "m/s", "ft/s", "1.194"},  // 0.364 m/s
      {"Stage-Area", "Stage", 1000, "m", "ft", "3.281"},        // 1 m
      {"Stage-Area", "Area", 1000, "m2", "ft2", "139.93"},      // 13 m2
      {"InstantaneousQ", "TotalDischarge", -1, "m^3/s", "cfs", ""},
      {"Analysis", "MeanVelocity", -1, "m/s", "ft/s", ""},
      {"Analysis", "Area", -1, "m2", "ft2", ""},
  };
  const auto read_columns = [&] {
    std::string script;
    for (std::size_t i = 0; i < std::size(columns); ++i) {
      const std::string n = std::to_string(i);
      script += std::string("page get ") + columns[i].page + " Results as r" + n + "\npage call r" +
                n + " Item 0 as t" + n + "\npage call t" + n + " Item " + columns[i].column +
                " as c" + n + "\npage get c" + n + " DisplayUnit as u" + n + "\npage get u" + n +
                " Name\n";
      if (columns[i].row >= 0)
        script += "page call c" + n + " Text " + std::to_string(columns[i].row) + "\n";
    }
    return script;
  };
  const auto expect_shown = [&](const Outcome& run, bool english) {
    for (std::size_t i = 0; i < std::size(columns); ++i) {
      const auto& c = columns[i];
      const std::string n = std::to_string(i);
      SCOPED_TRACE(std::string(c.page) + " " + c.column);
      EXPECT_NE(run.transcript.find("page get u" + n + ".Name -> \"" +
                                    (english ? c.english : c.metric) + "\"\n"),
                std::string::npos);
      if (english && c.row >= 0) {
        EXPECT_NE(run.transcript.find("page call c" + n + ".Text " + std::to_string(c.row) +
                                      " -> \"" + c.english_text + "\"\n"),
                  std::string::npos);
      }
    }
  };
  ASSERT_EQ(Start({}, open + "command CloseSession\n").exit_code, 0);
  const std::string metric = StoredColumnsText("metric.conf");

  // English chosen in the dialog, as its page does on OK: every page of the open rating
  // shows feet at once, and so does the next run.
  const std::string choose =
      "dialog\nput Application UnitSystem 0\naccept\ncommand ShowDisplayDialog\n";
  Outcome run = Start({}, open + choose + read_columns());
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  expect_shown(run, true);
  EXPECT_EQ(StoredAt({"Units", "UnitSystem"}), Variant(LONG{0}));
  EXPECT_EQ(StoredAt({"Columns", "Duration", "DisplayUnit"}), Variant("s"));  // no length
  run = Start({}, open + read_columns());
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  expect_shown(run, true);

  // Metric again: the units and the settings are as they were.
  run =
      Start({}, open + "dialog\nput Application UnitSystem 1\naccept\ncommand ShowDisplayDialog\n" +
                    read_columns());
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  expect_shown(run, false);
  EXPECT_EQ(StoredColumnsText("metric again.conf"), metric);
}

TEST_F(ProgramTest, WhatTheImportAndTheAnalysisLeaveOutReachesTheTranscript) {
  const std::string rating = NewRating();
  ASSERT_FALSE(rating.empty());
  // The sample site, its first gauging dated in a month 13.
  const std::string site = std::string(TESSARON_SOURCE_DIR) + "/examples/site/";
  std::string gauging = testenv::ReadFile(site + "gauging_1.t");
  const std::string date = "\r\n2024 5 1 9 10 0 ";
  ASSERT_NE(gauging.find(date), std::string::npos);
  gauging.replace(gauging.find(date), date.size(), "\r\n2024 13 1 9 10 0 ");
  const std::string bad = testenv::WriteFile("gauging_1.t", gauging);
  std::string gaugings = "\"" + bad + "\"";
  for (int i = 2; i <= 5; ++i) gaugings += " \"" + site + "gauging_" + std::to_string(i) + ".t\"";

  const Outcome run =
      Start({}, "command OpenDataSession \"" + rating + "\"\n" + "answer chooser \"" + site +
                    "channel.geo\"\ncommand ImportGeoFile\n" + "answer chooser filter 1 \"" + site +
                    "record.tqx\"\ncommand OpenFile ContinuousQ\n" + "answer chooser filter 2 " +
                    gaugings + "\ncommand OpenFile InstantaneousQ\n" +
                    "command RunFullAnalysis\n"
                    "page call Feedback Child Analysis as analysis\n"
                    "page call analysis Child 1 as message\n"
                    "page call message Item ErrorCode\n"
                    "page call message Item Param2\n"
                    "page call message Item Param3\n");
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  // The import names the file and the line of the date; the analysis leaves that
  // measurement out and says why.
  EXPECT_NE(run.transcript.find("  report \"" + bad +
                                ", line 4: the date 2024-13-01 09:10:00 cannot be; the "
                                "measurement's time is imported as invalid.\"\n"),
            std::string::npos)
      << run.transcript;
  EXPECT_NE(run.transcript.find("page call message.Item \"ErrorCode\" -> "
                                "\"InvalidMeasurementValues\"\n"
                                "page call message.Item \"Param2\" -> \"Time\"\n"
                                "page call message.Item \"Param3\" -> \"1\"\n"),
            std::string::npos)
      << run.transcript;
}

// Two programs on one rating, as two users of one site folder: the second opens it read
// only and is told so, and its import, which could not be saved, is refused before it is
// made; the first program's import is the one in the file.
TEST_F(ProgramTest, ASecondProgramOnARatingIsToldAndLosesNothing) {
  const std::string rating = testenv::Root() + "/Sites/Sample Creek/rating.tqdata";
  stdfs::create_directories(stdfs::path(rating).parent_path());
  {
    tessaron::CSessionList sessions;
    sessions.SetSettings(CreateComObject<ICollection>(base::kClsidCollection).get());
    ASSERT_TRUE(sessions.CreateSession(nullptr, "", nullptr)->Save(rating));
  }
  const std::string site = std::string(TESSARON_SOURCE_DIR) + "/examples/site/";
  const std::string open = "command OpenDataSession \"" + rating + "\"\n";
  const auto import = [](const std::string& t_file) {
    return "answer chooser filter 2 \"" + t_file + "\"\ncommand OpenFile InstantaneousQ\n";
  };

  Running a = Launch({}, "a");
  Send(a, open);
  ASSERT_TRUE(WaitFor(a, "  -> done")) << testenv::ReadFile(a.transcript);
  Running b = Launch({}, "b");
  Send(b, open);
  ASSERT_TRUE(WaitFor(b, "  -> done")) << testenv::ReadFile(b.transcript);

  Send(a, import(site + "gauging_1.t"));
  const Outcome first = End(a);
  Send(b, import(site + "gauging_2.t"));
  const Outcome second = End(b);
  ASSERT_EQ(first.exit_code, 0) << first.errors;
  ASSERT_EQ(second.exit_code, 0) << second.errors;

  const std::string holder = "pid " + std::to_string(a.pid) + ")";
  EXPECT_EQ(Count(first.transcript, "box "), 0u) << first.transcript;
  EXPECT_NE(second.transcript.find("box \"Open Rating\" \"The rating " + rating +
                                   " is open in another program ("),
            std::string::npos)
      << second.transcript;
  EXPECT_NE(second.transcript.find(holder + ". It opens here read only"), std::string::npos)
      << second.transcript;
  const auto refused = second.transcript.find("command OpenFile \"InstantaneousQ\"");
  ASSERT_NE(refused, std::string::npos) << second.transcript;
  EXPECT_NE(second.transcript.find("box \"Error\" \"" + rating +
                                       " cannot be saved: the rating is open in another program (",
                                   refused),
            std::string::npos)
      << second.transcript;
  EXPECT_EQ(second.transcript.find("chooser ", refused), std::string::npos) << second.transcript;

  tessaron::CSessionList sessions;
  sessions.SetSettings(CreateComObject<ICollection>(base::kClsidCollection).get());
  tessaron::CSession* stored = sessions.CreateSession(nullptr, "", nullptr);
  ASSERT_TRUE(stored->Open(rating, true));
  EXPECT_FALSE(stored->IsReadOnly());  // both programs have ended
  const auto page = stored->GetPage("InstantaneousQ");
  LONG sources = 0;
  ASSERT_EQ(page->get_SourceCount(&sources), S_OK);
  ASSERT_EQ(sources, 1);
  std::string caption;
  ASSERT_EQ(page->get_SourceCaption(0, &caption), S_OK);
  EXPECT_EQ(caption, "gauging_1.t");
}

}  // namespace
