// tessaron as a user starts it: in a working folder with copies of the repository's pages,
// accelerators and defaults, the repository's English texts and a second language in the
// language folder, the test's own registry and settings, driven by a script on its standard
// input. Every run is a process of its own: what one run stores, the next one finds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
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
#include "storage/storage.h"
#include "testing/killed_write.h"
#include "testing/persisted_bytes.h"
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

// A rating opened by path under a name of its own holds its folder as a "rating.tqdata"
// does: the Site Explorer of another program neither renames nor deletes the folder and says
// who holds it, and the holder's next save goes where its file is.
TEST_F(ProgramTest, TheSiteExplorerLeavesAFolderWhoseRatingOfAnyNameIsOpenElsewhere) {
  const std::string folder = work_ + "Sites/Gauges";
  const std::string copy = folder + "/copy.tqdata";
  Running a = Launch({}, "a");
  // The new folder stays selected.
  Send(a, "answer label Gauges\ncommand SiteWindowAddFolder\n");
  ASSERT_TRUE(WaitFor(a, "  -> done")) << testenv::ReadFile(a.transcript);
  {
    tessaron::CSessionList sessions;
    sessions.SetSettings(CreateComObject<ICollection>(base::kClsidCollection).get());
    ASSERT_TRUE(sessions.CreateSession(nullptr, "", nullptr)->Save(copy));
  }
  Running b = Launch({}, "b");
  Send(b, "command OpenDataSession \"" + copy + "\"\n");
  ASSERT_TRUE(WaitFor(b, "  -> done")) << testenv::ReadFile(b.transcript);

  Send(a,
       "answer label Moved\ncommand SiteWindowRenameItem\n"
       "answer box yes\ncommand SiteWindowDeleteItem\n");
  const Outcome first = End(a);
  Send(b, "answer chooser filter 2 \"" + std::string(TESSARON_SOURCE_DIR) +
              "/examples/site/gauging_1.t\"\ncommand OpenFile InstantaneousQ\n");
  const Outcome second = End(b);
  ASSERT_EQ(first.exit_code, 0) << first.errors;
  ASSERT_EQ(second.exit_code, 0) << second.errors;

  const std::string held = " the rating " + copy + " in it is open in another program (";
  const std::string holder = "pid " + std::to_string(b.pid) + ").\" ok error -> ok";
  for (const char* refused : {"cannot be renamed:", "cannot be deleted:"}) {
    EXPECT_NE(first.transcript.find("box \"Error\" \"" + folder + " " + refused + held),
              std::string::npos)
        << refused << first.transcript;
  }
  EXPECT_EQ(Count(first.transcript, holder), 2u) << first.transcript;
  // No question to delete: the refusal comes first.
  EXPECT_EQ(Count(first.transcript, "box \""), 2u) << first.transcript;
  EXPECT_EQ(Count(second.transcript, "box \""), 0u) << second.transcript;

  tessaron::CSessionList sessions;
  sessions.SetSettings(CreateComObject<ICollection>(base::kClsidCollection).get());
  tessaron::CSession* stored = sessions.CreateSession(nullptr, "", nullptr);
  ASSERT_TRUE(stored->Open(copy, true));
  LONG sources = 0;
  ASSERT_EQ(stored->GetPage("InstantaneousQ")->get_SourceCount(&sources), S_OK);
  EXPECT_EQ(sources, 1);
}

// A folder linked into the site folder from outside it (a shared drive) is not walked at the
// start nor by a refresh: nothing behind the link is opened.
TEST_F(ProgramTest, AStartOpensNothingBehindALinkOutOfTheSiteFolder) {
  const std::string shared = testenv::Root() + "/shared";
  stdfs::remove_all(shared);
  stdfs::create_directories(shared + "/Deep/Deeper");
  stdfs::create_directories(work_ + "Sites/Weir");
  stdfs::create_directory_symlink(shared, work_ + "Sites/Shared");
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  for (const std::string& folder : {shared, shared + "/Deep"}) {
    ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), IN_OPEN), 0) << folder;
  }
  const auto opened = [watch] {
    alignas(inotify_event) char events[4096];
    return ::read(watch, events, sizeof events) > 0;
  };

  const Outcome run = Start({}, "command SiteWindowRefresh\n");
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_NE(run.transcript.find("command SiteWindowRefresh\n"), std::string::npos)
      << run.transcript;
  EXPECT_FALSE(opened());
  // The watch sees what a walk would do.
  EXPECT_NE(stdfs::directory_iterator(shared), stdfs::directory_iterator());
  EXPECT_TRUE(opened());
  ::close(watch);
}

TEST_F(ProgramTest, TheUsersFilesInTempSurviveTheRun) {
  testenv::WriteFile("program/Temp/notes.txt", "mine");
  stdfs::create_directories(work_ + "Temp/folder");
  const Outcome run = Start({});
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(testenv::ReadFile(work_ + "Temp/notes.txt"), "mine");
  EXPECT_TRUE(stdfs::is_directory(work_ + "Temp/folder"));
}

TEST_F(ProgramTest, HelpTellsAMissingGuideFromOneItsViewerDidNotShow) {
  // Headless, no viewer shows a document: the guide there is not said to be missing.
  const std::string guide = work_ + "QuickStart.pdf";
  for (const bool there : {false, true}) {
    SCOPED_TRACE(there ? "guide there" : "no guide");
    if (there) testenv::WriteFile("program/QuickStart.pdf", "%PDF-1.4\n");
    const Outcome run = Start({}, "command ShowHelp\n");
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    const std::string text =
        there ? "The guide " + guide + " could not be shown by the desktop's viewer."
              : "The file " + guide + " cannot be opened.";
    EXPECT_NE(run.transcript.find("box \"Error\" \"" + text + "\" ok error -> ok (default)\n"),
              std::string::npos)
        << run.transcript;
    EXPECT_EQ(Count(run.transcript, "open \"" + guide + "\""), there ? 1u : 0u) << run.transcript;
  }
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
      // The first gauging's partial discharges and distance made good.
      {"InstantaneousQ", "TopDischarge", 0, "m^3/s", "cfs", "47.781"},      // 1.353 m^3/s
      {"InstantaneousQ", "MiddleDischarge", 0, "m^3/s", "cfs", "179.504"},  // 5.083 m^3/s
      {"InstantaneousQ", "BottomDischarge", 0, "m^3/s", "cfs", "35.880"},   // 1.016 m^3/s
      {"InstantaneousQ", "StartDischarge", 0, "m^3/s", "cfs", "15.115"},    // 0.428 m^3/s
      {"InstantaneousQ", "EndDischarge", 0, "m^3/s", "cfs", "12.395"},      // 0.351 m^3/s
      {"InstantaneousQ", "DMG", 0, "m", "ft", "60.367"},                    // 18.4 m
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

// A geo file whose channel the Section Geometry form would refuse: the form's reason, and the
// rating as it was to the byte.
TEST_F(ProgramTest, AGeoFileWithAnImpossibleChannelIsRefusedWithTheFormsReason) {
  const std::string rating = NewRating();
  ASSERT_FALSE(rating.empty());
  // The geo file's tree written by hand: a trapezoid 20 m wide at the top, negatively.
  const auto counted = [](std::uint32_t n) {
    return std::string{static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                       static_cast<char>(n >> 24)};
  };
  const auto text = [&](const std::string& t) { return counted(t.size() + 1) + t + '\0'; };
  const auto value = [&](const std::string& name, char type, const std::string& v) {
    return text(name) + '\0' + type + '\0' + text(v);
  };
  const std::string geo = testenv::WriteFile(
      "wide.geo", "\x05" + counted(4) + value("ChannelType", 3, "1") +
                      value("TrapezoidTop", 5, "-20") + value("TrapezoidBottom", 5, "2") +
                      value("TrapezoidDepth", 5, "4"));
  const std::string open = "command OpenDataSession \"" + rating + "\"\n";
  ASSERT_EQ(Start({}, open).exit_code, 0);
  const std::string before = testenv::ReadFile(rating);
  const Outcome run = Start({}, open + "answer chooser \"" + geo + "\"\ncommand ImportGeoFile\n");
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_NE(run.transcript.find("box \"Error\" \"The file " + geo +
                                " is not imported: Top width is not a length.\" ok error"),
            std::string::npos)
      << run.transcript;
  EXPECT_EQ(testenv::ReadFile(rating), before);
}

// A new rating's Stage-Area page lists its two generated sources, each saying what it is;
// a delete of either says why it cannot be, and the rating keeps both.
TEST_F(ProgramTest, ANewRatingsStageAreaSourcesSayWhatTheyAreAndWhyTheyStay) {
  const std::string rating = NewRating();
  ASSERT_FALSE(rating.empty());
  const Outcome run = Start({}, "command OpenDataSession \"" + rating +
                                    "\"\ncommand SelectPage Stage-Area\n"
                                    "page call Stage-Area SourceCaption 0\n"
                                    "page call Stage-Area SourceCaption 1\n"
                                    "command DeleteSourceData Stage-Area 1\n"
                                    "command DeleteSourceData Stage-Area 0\n"
                                    "page get Stage-Area SourceCount\n");
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_NE(run.transcript.find("page call Stage-Area.SourceCaption 0 -> \"Geometry: None\"\n"
                                "page call Stage-Area.SourceCaption 1 -> "
                                "\"Stage-Area Equations\"\n"),
            std::string::npos)
      << run.transcript;
  for (const char* made_from :
       {"\\\"Stage-Area Equations\\\" is made from the rating's stage-area",
        "\\\"Geometry: None\\\" is made from the rating's section geometry"}) {
    EXPECT_EQ(Count(run.transcript, std::string("box \"Delete Data\" \"") + made_from), 1u)
        << made_from << "\n"
        << run.transcript;
  }
  EXPECT_EQ(Count(run.transcript, "yes/no"), 0u) << run.transcript;  // no question asked
  EXPECT_NE(run.transcript.find("page get Stage-Area.SourceCount -> 2\n"), std::string::npos)
      << run.transcript;
}

// The Stage-Area summary's stage limits in the unit it names: metres, then feet.
TEST_F(ProgramTest, TheStageAreaSummaryGivesItsStageLimitsInTheUnitItNames) {
  const std::string sites = testenv::Root() + "/Sites";
  const std::string make = std::string(TESSARON_RATE_SITE) + " '" + TESSARON_SOURCE_DIR +
                           "/examples/site' '" + sites + "' >/dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0);
  const std::string read =
      "page get Stage-Area ResultsInfoCollection as info\n"
      "page call info Child StageLimits as limits\n"
      "page call limits Item Min\npage call limits Item Max\npage call limits Item Unit\n";
  const Outcome run = Start(
      {}, "command OpenDataSession \"" + sites + "/Sample Creek/rating.tqdata\"\n" + read +
              "dialog\nput Application UnitSystem 0\naccept\ncommand ShowDisplayDialog\n" + read);
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_NE(run.transcript.find("page call limits.Item \"Max\" -> 4\n"
                                "page call limits.Item \"Unit\" -> \"m\"\n"),
            std::string::npos)
      << run.transcript;
  EXPECT_NE(run.transcript.find("page call limits.Item \"Max\" -> 13.1233595800524"),  // 4 m
            std::string::npos)
      << run.transcript;
  EXPECT_NE(run.transcript.find("page call limits.Item \"Unit\" -> \"ft\"\n"), std::string::npos)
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

// The element `path` ("FlowData/Settings") of the rating file as testenv::DumpStorage shows
// it; empty when there is none.
std::vector<std::string> ElementOf(const std::string& file, const std::string& path) {
  std::vector<std::string> place;
  for (std::size_t at = 0, slash; (slash = path.find('/', at)) != std::string::npos;
       at = slash + 1) {
    place.push_back(path.substr(at, slash - at));
  }
  const std::string name = path.substr(path.rfind('/') + 1);
  ComPtr<IStorage> root, copy;
  if (StgOpenStorage(file, STGM_READ | STGM_SHARE_DENY_WRITE, root.put()) != S_OK) return {};
  const ComPtr<IStorage> parent =
      testenv::StorageAt(root.get(), place, STGM_READ | STGM_SHARE_EXCLUSIVE);
  if (!parent || CreateMemoryStorage(copy.put()) != S_OK ||
      CopyElement(parent.get(), name, copy.get()) != S_OK) {
    return {};
  }
  std::vector<std::string> dump;
  testenv::DumpStorage(copy.get(), "", &dump);
  return dump;
}

// Makes the stream `path` of the rating file unreadable: a class id no rating stores at its
// start.
void Spoil(const std::string& file, const std::string& path) {
  constexpr DWORD kWrite = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
  std::vector<std::string> place;
  for (std::size_t at = 0, slash; (slash = path.find('/', at)) != std::string::npos;
       at = slash + 1) {
    place.push_back(path.substr(at, slash - at));
  }
  ComPtr<IStorage> root;
  ASSERT_EQ(StgOpenStorage(file, kWrite, root.put()), S_OK);
  const ComPtr<IStorage> parent = testenv::StorageAt(root.get(), place, kWrite);
  ASSERT_TRUE(parent);
  ComPtr<IStream> stream;
  ASSERT_EQ(parent->OpenStream(path.substr(path.rfind('/') + 1), kWrite, stream.put()), S_OK);
  ASSERT_EQ(WriteClassStm(stream.get(), MakeGuid("{6B1D0E52-93A4-4F0C-8E2B-7C5D4A3F2E19}")), S_OK);
  ASSERT_EQ(root->Commit(), S_OK);
}

// A rating whose session settings, channel settings or a measurement source cannot be read:
// the first change of that part asks whether to replace it. Yes: the change is saved and the
// part is gone; No: nothing changes and the file stays byte for byte; a change of another
// part asks nothing and leaves the unread part as it is stored.
TEST_F(ProgramTest, AChangeOfAPartThatCouldNotBeReadAsksAndYesReplacesIt) {
  const std::string rating = NewRating();
  ASSERT_FALSE(rating.empty());
  const std::string site = std::string(TESSARON_SOURCE_DIR) + "/examples/site/";
  const std::string open = "answer box ok\ncommand OpenDataSession \"" + rating + "\"\n";
  // Two measurements in the rating, as the user imports them.
  const Outcome imported =
      Start({}, open + "answer chooser filter 2 \"" + site + "gauging_1.t\" \"" + site +
                    "gauging_2.t\"\ncommand OpenFile InstantaneousQ\n");
  ASSERT_EQ(imported.exit_code, 0) << imported.errors;
  EXPECT_EQ(Count(imported.transcript, "box "), 0u) << imported.transcript;  // a sound rating
  const std::string sound = testenv::ReadFile(rating);

  const std::string kSettings = "Settings", kChannel = "FlowData/Settings",
                    kSource = "DataPages/InstantaneousQ/SourceData/00001";
  const std::string stage = "command SetReportUserStage 2.5 m\ncommand UpdateAll\n";
  const std::string geo = "answer chooser \"" + site + "channel.geo\"\ncommand ImportGeoFile\n";
  const std::string delete_all = "command DeleteAllSourceData InstantaneousQ\n";
  const struct {
    const char* what;
    std::string spoilt;  // the kept part
    std::string words;   // the part in the question, "" when none is asked
    std::string script;  // after the open
    bool replaced;       // the change is saved and the part no longer kept
  } cases[] = {
      {"settings, yes", kSettings, "session settings", "answer box yes\n" + stage, true},
      {"settings, no", kSettings, "session settings",
       "answer box no\ncommand SetReportUserStage 2.5 m\n", false},
      {"channel, yes", kChannel, "channel settings", "answer box yes\n" + geo, true},
      {"channel, no", kChannel, "channel settings", "answer box no\n" + geo, false},
      {"source, yes", kSource, "sources of the page Measurements",
       "answer box yes\nanswer box yes\n" + delete_all, true},
      {"source, no", kSource, "sources of the page Measurements",
       "answer box no\nanswer box yes\n" + delete_all, false},
      {"channel, a page script's yes", kChannel, "channel settings",
       "answer box yes\npage put FlowData MaxStage 9.5\ncommand UpdateAll\n", true},
      {"channel, a page script's no", kChannel, "channel settings",
       "answer box no\npage put FlowData MaxStage 9.5\n", false},
      {"channel kept, settings changed", kChannel, "", stage, false},
      {"settings kept, channel changed", kSettings, "", geo, false},
      {"source kept, channel changed", kSource, "", geo, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    { std::ofstream(rating, std::ios::binary | std::ios::trunc) << sound; }
    Spoil(rating, c.spoilt == kSource ? c.spoilt + "/DataSession" : c.spoilt);
    const std::string before = testenv::ReadFile(rating);
    const std::vector<std::string> stored = ElementOf(rating, c.spoilt);
    ASSERT_FALSE(stored.empty());

    const Outcome run = Start({}, open + c.script);
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    const std::string question = "box \"Replace Unread Part\" \"The stored " + c.words +
                                 " of this rating could not be read. Your change replaces it. "
                                 "Replace it?\" yes/no warning";
    EXPECT_EQ(Count(run.transcript, "Replace it?"), c.words.empty() ? 0u : 1u) << run.transcript;
    if (!c.words.empty()) {
      EXPECT_NE(run.transcript.find(question), std::string::npos) << run.transcript;
    }
    if (!c.words.empty() && !c.replaced) {
      EXPECT_EQ(testenv::ReadFile(rating), before);
      EXPECT_EQ(run.transcript.find("chooser "), std::string::npos) << run.transcript;
      continue;
    }

    tessaron::CSessionList sessions;
    sessions.SetSettings(CreateComObject<ICollection>(base::kClsidCollection).get());
    tessaron::CSession* stored_session = sessions.CreateSession(nullptr, "", nullptr);
    ASSERT_TRUE(stored_session->Open(rating, true));
    EXPECT_EQ(stored_session->GetUnreadParts(),
              c.replaced ? std::vector<std::string>{} : std::vector<std::string>{c.spoilt});
    if (!c.replaced) {
      EXPECT_EQ(ElementOf(rating, c.spoilt), stored);
    }
    // The change is in the file.
    if (c.script.find("SetReportUserStage") != std::string::npos) {
      EXPECT_DOUBLE_EQ(stored_session->GetReportUserStage("m"), 2.5);
    }
    if (c.script.find("ImportGeoFile") != std::string::npos) {
      double top = 0.0;  // the trapezoid of the geo file
      ASSERT_EQ(stored_session->GetFlowData()->get_TrapezoidTop(&top), S_OK);
      EXPECT_DOUBLE_EQ(top, 20.0);
    }
    if (c.script.find("MaxStage") != std::string::npos) {
      double max_stage = 0.0;
      ASSERT_EQ(stored_session->GetFlowData()->get_MaxStage(&max_stage), S_OK);
      EXPECT_DOUBLE_EQ(max_stage, 9.5);
    }
    if (c.script.find("DeleteAllSourceData") != std::string::npos) {
      LONG sources = -1;
      ASSERT_EQ(stored_session->GetPage("InstantaneousQ")->get_SourceCount(&sources), S_OK);
      EXPECT_EQ(sources, 0);
    }
  }
}

// A rating open in another program: a change is refused before it is made, so that the
// session and its pages keep what the file holds, and the rating says it is read only.
TEST_F(ProgramTest, AChangeOfARatingOpenElsewhereIsRefusedBeforeItIsMade) {
  const std::string rating = NewRating();
  ASSERT_FALSE(rating.empty());
  const std::string open = "command OpenDataSession \"" + rating + "\"\n";
  Running a = Launch({}, "a");
  Send(a, open);
  ASSERT_TRUE(WaitFor(a, "  -> done")) << testenv::ReadFile(a.transcript);
  const std::string before = testenv::ReadFile(rating);

  const Outcome b = Start({}, open +
                                  "dialog\ncall Settings Add SiteNote Weir\naccept\n"
                                  "command EditSiteInformation\n"
                                  "command SetReportUserStage 2.5 m\n"
                                  "command SelectPage SiteInformation\n"
                                  "page call SessionSettings Exists SiteNote\n"
                                  "page call Application ReportUserStage m\n"
                                  "page put FlowData MaxStage 9.5\n"
                                  "page get FlowData MaxStage\n");
  const Outcome first = End(a);
  ASSERT_EQ(b.exit_code, 0) << b.errors;
  ASSERT_EQ(first.exit_code, 0) << first.errors;
  const std::string refused =
      "box \"Error\" \"" + rating + " cannot be saved: the rating is open in another program (";
  // The site information, the report stage and the page's write of FlowData.
  EXPECT_EQ(Count(b.transcript, refused), 3u) << b.transcript;
  EXPECT_NE(b.transcript.find("page put FlowData.MaxStage 9.5 -> COM error"), std::string::npos)
      << b.transcript;
  EXPECT_EQ(b.transcript.find("page get FlowData.MaxStage -> 9.5"), std::string::npos)
      << b.transcript;
  EXPECT_EQ(b.transcript.find("dialog \"Site Information\""), std::string::npos) << b.transcript;
  EXPECT_NE(b.transcript.find("page call SessionSettings.Exists \"SiteNote\" -> false"),
            std::string::npos)
      << b.transcript;
  EXPECT_NE(b.transcript.find("page call Application.ReportUserStage \"m\" -> 0"),
            std::string::npos)
      << b.transcript;
  EXPECT_EQ(testenv::ReadFile(rating), before);
}

// Another file's hard link where the rating's lock file goes: the rating opens read only and
// says why, and the other file keeps every byte.
TEST_F(ProgramTest, AnotherFilesLinkAsTheLockFileIsLeftAsItIs) {
  const std::string rating = NewRating();
  ASSERT_FALSE(rating.empty());
  const std::string notes = testenv::Root() + "/Sites/notes.txt";
  const std::string text = "Sample Creek: gauge moved on 2009-05-04\n";
  std::ofstream(notes) << text;
  stdfs::create_hard_link(notes, rating + ".lock");
  const Outcome run = Start({}, "command OpenDataSession \"" + rating + "\"\n");
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_NE(run.transcript.find("box \"Open Rating\" \"The rating " + rating +
                                " opens read only: " + rating +
                                ".lock, where its lock file goes, is not a lock file this program "
                                "made and is left as it is"),
            std::string::npos)
      << run.transcript;
  EXPECT_EQ(testenv::ReadFile(notes), text);
  EXPECT_EQ(stdfs::hard_link_count(notes), 2u);
}

// A save killed midway leaves its temporary file beside the rating; the next program to open
// the rating removes it, and nothing else.
TEST_F(ProgramTest, WhatAKilledSaveLeftGoesWhenTheRatingOpens) {
  const std::string rating = NewRating();
  ASSERT_FALSE(rating.empty());
  const std::string left = testenv::LeftByKilledWrite(rating, 8 << 20);
  ASSERT_FALSE(left.empty());
  const Outcome run =
      Start({}, "command OpenDataSession \"" + rating + "\"\ncommand CloseSession\n");
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(Count(run.transcript, "box "), 0u) << run.transcript;
  EXPECT_FALSE(stdfs::exists(left));
  std::vector<std::string> entries;
  for (const auto& e : stdfs::directory_iterator(stdfs::path(rating).parent_path())) {
    entries.push_back(e.path().filename());
  }
  EXPECT_EQ(entries, std::vector<std::string>{"rating.tqdata"});
}

}  // namespace
