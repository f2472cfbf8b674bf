// tessaron as a user starts it: in a working folder with copies of the repository's pages,
// accelerators and defaults, the repository's English texts and a second language in the
// language folder, the test's own registry and settings, driven by a script on its standard
// input. Every run is a process of its own: what one run stores, the next one finds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/collection.h"
#include "base/type_library.h"
#include "com/registry.h"
#include "com/runtime.h"
#include "fs/folders.h"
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

const std::string kApplicationServer =
    "CLSID\\{2E33553B-4781-40E9-B219-23CBF93F030D}\\LocalServer32";
const std::string kControlServer = "CLSID\\{00993B48-BE1A-4AD2-8CCF-C658306130C3}\\LocalServer32";

std::string RegistryValue(const std::string& key) {
  std::string v;
  registry::GetValue(key, "", &v);
  return v;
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

  // Runs tessaron with `args` in the working folder, `script` on its standard input.
  Outcome Start(const std::vector<std::string>& args, const std::string& script = "") {
    const std::string in = testenv::WriteFile("script.txt", script);
    const std::string out = testenv::Root() + "/transcript.txt";
    const std::string err = testenv::Root() + "/errors.txt";
    // Headless even where the test runs on a desktop.
    std::vector<std::string> argv = {TESSARON_PROGRAM, "--headless"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, work_.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    Outcome run;
    if (posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ) == 0) {
      int status = 0;
      if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.transcript = testenv::ReadFile(out);
    run.errors = testenv::ReadFile(err);
    return run;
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

  std::string work_;
  std::string languages_;
};

// How often `text` occurs in `in`.
std::size_t Count(const std::string& in, const std::string& text) {
  std::size_t n = 0;
  for (auto at = in.find(text); at != std::string::npos; at = in.find(text, at + 1)) ++n;
  return n;
}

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
  Outcome run = Start({}, "command SelectLanguage Francais\npage get Application VersionString\n");
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_NE(run.transcript.find("command SelectLanguage \"Francais\"\n"
                                "navigate file://" +
                                work_ +
                                "Resources/Views/Start.htm\n"
                                "navigate file://" +
                                work_ +
                                "Resources/SiteExplorer/DataInformation.htm\n"
                                "  -> done\n"
                                "page get Application.VersionString -> \"1.21\"\n"),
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

TEST_F(ProgramTest, MeasurementsImportedByOpenFileAreThereInTheNextRun) {
  // A new rating, written by the session code.
  const std::string rating = testenv::Root() + "/Sites/Sample Creek/rating.tqdata";
  stdfs::create_directories(stdfs::path(rating).parent_path());
  {
    tessaron::CSessionList sessions;
    sessions.SetSettings(CreateComObject<ICollection>(base::kClsidCollection).get());
    ASSERT_TRUE(sessions.CreateSession(nullptr, "", nullptr)->Save(rating));
  }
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

}  // namespace
