// Helpers shared by the shell's tests: a program folder and language folder of the test's
// own, an Application started in it under the headless toolkit, the message boxes it showed,
// and a frame that records what the Application asks of it.
#pragma once

#include "shell/application_object.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "com/runtime.h"
#include "common/base_calls.h"
#include "fs/folders.h"
#include "session/session.h"
#include "shell/windows/null_frame.h"
#include "testing/test_env.h"
#include "ui_headless/headless.h"
#include "ui_testing/scoped_headless.h"

namespace tessaron::testing {

namespace stdfs = std::filesystem;

// Writes `contents` to `path`, making its folders.
inline void WriteFileAt(const std::string& path, const std::string& contents) {
  stdfs::create_directories(stdfs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << contents;
}

inline std::string ProgramFolder() { return testenv::WorkDir() + "/"; }
inline std::string LanguageFolder() {
  return *fs::CommonFilesFolder() + "/Kestrin Shared/Dialectra2/";
}
inline std::string StoredSettingsPath() {
  return *fs::SettingsFolder(kSettingsApp) + "/" + kSettingsFile;
}

// A language file of `sections` ("Errors" and so on, each a list of key and text) and plain
// texts.
using Texts = std::vector<std::pair<std::string, std::string>>;
inline std::string LanguageXml(const std::vector<std::pair<std::string, Texts>>& sections,
                               const Texts& plain) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n";
  for (const auto& [name, texts] : sections) {
    xml += "  <" + name + ">\n";
    for (const auto& [key, text] : texts) xml += "    <" + key + ">" + text + "</" + key + ">\n";
    xml += "  </" + name + ">\n";
  }
  for (const auto& [key, text] : plain) xml += "  <" + key + ">" + text + "</" + key + ">\n";
  return xml + "</root>\n";
}

inline const Texts& EnglishTabTexts() {
  static const Texts texts = {{"StartHere", "Start Here"},   {"Step", "Step"},
                              {"SiteInformation", "Site"},   {"StageArea", "Stage-Area"},
                              {"ContinuousQ", "Continuous"}, {"InstantaneousQ", "Measurements"},
                              {"Analysis", "Analysis"}};
  return texts;
}

inline std::string EnglishXml() {
  return LanguageXml(
      {{"Messages", {{"OpenRating", "Open Rating"}, {"RatingAlreadyOpen", "%1 is open"}}},
       {"Warnings", {{"DeleteData", "Delete Data"}, {"QuestionDeleteThisData", "Delete?"}}},
       {"Errors",
        {{"Error", "Error"},
         {"FileMustBeOpen", "Open a rating first."},
         {"UnableToSaveFile", "%1 cannot be saved."}}}},
      EnglishTabTexts());
}

inline std::string FrancaisXml() {
  return LanguageXml({{"Errors", {{"Error", "Erreur"}}}}, {{"StartHere", "Commencer"},
                                                           {"Step", "Etape"},
                                                           {"SiteInformation", "Site"},
                                                           {"StageArea", "Hauteur-Surface"},
                                                           {"ContinuousQ", "Continu"},
                                                           {"InstantaneousQ", "Jaugeages"},
                                                           {"Analysis", "Analyse"}});
}

// The defaults file of the program folder; its site folder marks settings taken from it. It
// is relative, so that the Site Explorer makes it inside the test's working folder.
inline constexpr char kDefaultsSitePath[] = "DefaultSites";
inline std::string DefaultsXml() {
  return std::string(
             "<collection>\n"
             "  <collection name=\"Version\"><value name=\"VersionNo\">1.21</value></collection>\n"
             "  <collection name=\"Paths\"><value name=\"SitePath\">") +
         kDefaultsSitePath +
         "</value></collection>\n"
         "</collection>\n";
}

// A program folder with the pages the program shows, the defaults file, the accelerators
// "Ctrl+T = ShowTutorial", and the language files English and Francais; nothing stored.
inline void WriteProgramFolder() {
  // Emptied, not removed: the working folder is the current directory.
  for (const std::string& folder :
       {testenv::WorkDir(), testenv::Root() + "/config", testenv::Root() + "/common"}) {
    stdfs::create_directories(folder);
    for (const auto& entry : stdfs::directory_iterator(folder)) stdfs::remove_all(entry.path());
  }
  const std::string resources = ProgramFolder() + "Resources/";
  for (const char* page :
       {"Views/Start.htm", "Views/QuickStart.htm", "Views/SiteInformation.htm",
        "Views/Stage-Area.htm", "Views/ContinuousQ.htm", "Views/InstantaneousQ.htm",
        "Views/Analysis.htm", "Help/Tutorial1.htm", "Dialogs/About.htm"}) {
    WriteFileAt(resources + page, "<html></html>\n");
  }
  WriteFileAt(resources + "Accelerators/Global.acc", "Ctrl+T = ShowTutorial\n");
  WriteFileAt(ProgramFolder() + kSettingsFile, DefaultsXml());
  WriteFileAt(LanguageFolder() + "English.xml", EnglishXml());
  WriteFileAt(LanguageFolder() + "Francais.xml", FrancaisXml());
}

// A frame without windows of its own but the frame window, recording the calls it gets.
struct FrameLog {
  int refreshes = 0;
  int start_pages = 0;
  int tree_reloads = 0;
  int pane_pages = 0;                 // ShowPanePagesAgain
  bool create = true;                 // what Create answers
  std::function<void()> on_tutorial;  // what ShowTutorial does
};

class FakeFrame final : public NullFrame {
 public:
  explicit FakeFrame(FrameLog& log) : log_(log) {}
  bool Create() override { return log_.create && NullFrame::Create(); }
  void ShowPage(const std::string&) override { ++log_.start_pages; }
  void ShowPanePagesAgain() override { ++log_.pane_pages; }
  void RefreshUi() override { ++log_.refreshes; }
  void ShowTutorial() override {
    if (log_.on_tutorial) log_.on_tutorial();
  }
  void ReloadTree() override { ++log_.tree_reloads; }

 private:
  FrameLog& log_;
};

// An Application in the test's program folder under a headless toolkit that answers every
// box with `box_answer` (OK boxes with OK) and records it.
struct ShellFixture : ::testing::Test {
  void SetUp() override {
    WriteProgramFolder();
    headless->responder().message_box = [this](const ui::MessageBoxRequest& box) {
      boxes.push_back(box);
      return box.buttons == ui::MessageButtons::kYesNo ? box_answer : ui::kIdOk;
    };
    app = ComPtr<Application>(new Application);
  }
  void TearDown() override {
    if (app) app->Shutdown();
    app = nullptr;
  }
  // Starts the Application with the recording frame.
  bool StartWithFakeFrame() {
    app->SetFrameFactory(
        [this](Application&, ICommander*) { return std::make_unique<FakeFrame>(frame_log); });
    return app->Init();
  }
  ICollection* Settings() { return app->GetSettings().get(); }
  // A new rating file written by the session code as `file` in `folder` (made when missing);
  // answers the file's path.
  std::string NewRatingIn(const std::string& folder, const std::string& file = "rating.tqdata") {
    stdfs::create_directories(folder);
    CSession* s = app->Sessions().CreateSession(nullptr, "", nullptr);
    const std::string path = folder + "/" + file;
    EXPECT_TRUE(s->Save(path));
    app->Sessions().RemoveSession(s);
    return path;
  }
  // A rating folder `name` under the test's "Sites" holding a new rating file; its path.
  std::string NewRating(const std::string& name) {
    return NewRatingIn(testenv::Root() + "/Sites/" + name);
  }
  // The settings value at `path` ("Language/Current"), read without storing anything.
  Variant SettingAt(const std::string& path) {
    ComPtr<ICollection> c = app->GetSettings();
    std::string rest = path;
    for (auto cut = rest.find('/'); cut != std::string::npos; cut = rest.find('/')) {
      c = base_calls::FindChild(c.get(), Variant(rest.substr(0, cut)));
      if (!c) return {};
      rest = rest.substr(cut + 1);
    }
    return base_calls::Peek(c.get(), Variant(rest));
  }

  ui_testing::ScopedHeadless headless;
  std::vector<ui::MessageBoxRequest> boxes;
  int box_answer = ui::kIdYes;
  FrameLog frame_log;
  ComPtr<Application> app;
};

}  // namespace tessaron::testing
