// The Application's start-up with its settings, its shutdown with the Temp folder and the
// saves, and the unit systems.
#include "shell/application_object.h"

#include <gtest/gtest.h>
#include <sys/file.h>

#include "shell/shell_test_util.h"
#include "shell/windows/main_frame_window.h"
#include "testing/base_objects.h"

namespace tessaron::testing {
namespace {

using base_calls::Child;
using base_calls::Children;

// A value that is not text reads as a marker, so a check that expects any text, even empty text,
// fails instead of passing.
std::string TextOf(const Variant& v) { return v.vt() == VT_BSTR ? v.bstrVal() : "<not a text>"; }

// Stored settings of an earlier run: their site folder marks them.
void StoreSettings(const std::string& version_item, const std::string& extra = "") {
  // The stored tree has SitePath "/stored/Sites". Reading that path after start-up shows the tree
  // survived, while kDefaultsSitePath shows the defaults replaced it.
  WriteFileAt(StoredSettingsPath(),
              "<collection>\n<collection name=\"Version\">" + version_item +
                  "</collection>\n"
                  "<collection name=\"Paths\"><value name=\"SitePath\">/stored/Sites</value>"
                  "</collection>\n" +
                  extra + "</collection>\n");
}

using ApplicationTest = ShellFixture;

// With no stored settings, the defaults file supplies the site path, the version and the
// Measurement collection. A Temp folder is also made in the program folder.
TEST_F(ApplicationTest, FirstStartTakesTheDefaultsAndShowsTheFrameMaximised) {
  ASSERT_TRUE(app->Init());
  EXPECT_EQ(app->GetSitePath(), kDefaultsSitePath);
  EXPECT_EQ(TextOf(SettingAt("Version/VersionNo")), "1.21");
  EXPECT_TRUE(base_calls::FindChild(Settings(), Variant("Measurement")));
  EXPECT_TRUE(stdfs::is_directory(ProgramFolder() + "Temp"));

  const ui::WindowHandle frame = app->FrameWindow();
  EXPECT_EQ(headless->Text(frame), "Kestrin Tessaron v1.21");
  EXPECT_EQ(headless->ShowStateOf(frame), ui::ShowState::kMaximized);
  EXPECT_TRUE(boxes.empty());
  LONG owner = 0;
  ASSERT_EQ(app->GetProgressMonitor().As<IProgressWindow>()->get_OwnerWindow(&owner), S_OK);
  EXPECT_EQ(ui::WindowFromLong(owner), frame);
  EXPECT_EQ(app->FileTypes().GetCount(), 2);
  EXPECT_EQ(app->FileTypes().GetExtension(0), "tqx");
  EXPECT_NE(app->FileTypes().FindProcessor("T File"), nullptr);

  // The import choices of the four targets, whatever the settings held.
  const auto choices = Child(Child(Settings(), "DataImport").get(), "ParameterChoices");
  // The counts are collected in item order, so the check also fixes the order of the four target
  // lists.
  std::vector<std::pair<std::string, std::size_t>> counts;
  for (LONG i = 0; i < base_calls::ItemCount(choices.get()); ++i) {
    counts.emplace_back(base_calls::ItemName(choices.get(), i),
                        Children(base_calls::FindChild(choices.get(), Variant(i)).get()).size());
  }
  // Geometry and Stage-Area hold None plus two fields. The discharge targets add eight date parts:
  // 3 + 8 = 11.
  EXPECT_EQ(counts,
            (std::vector<std::pair<std::string, std::size_t>>{
                {"Geometry", 3}, {"Stage-Area", 3}, {"ContinuousQ", 11}, {"InstantaneousQ", 11}}));
  // Index 1 is the first choice after None.
  const auto discharge = Children(Child(choices.get(), "InstantaneousQ").get())[1];
  EXPECT_EQ(TextOf(base_calls::Peek(discharge.get(), Variant("DisplayName"))), "Discharge/Flow");
  EXPECT_EQ(TextOf(base_calls::Peek(discharge.get(), Variant("UnitName"))), "m^3/s");
  // ContinuousQ runs None, Stage, VelocityX, and then Year at index 3, the first date part.
  const auto year = Children(Child(choices.get(), "ContinuousQ").get())[3];
  EXPECT_EQ(base_calls::Peek(year.get(), Variant("IsDateTime")), Variant::I2(-1));
}

// Three cases replace the stored tree: another version, no VersionNo at all, and 1.21 stored as a
// number. Only a text VersionNo of 1.21 keeps the stored site path, and every case ends reading
// 1.21.
TEST_F(ApplicationTest, SettingsOfAnotherVersionAreReplacedByTheDefaultsBeforeTheyAreRead) {
  const struct {
    std::string version_item;
    std::string site;
  } cases[] = {
      {"<value name=\"VersionNo\">1.20</value>", kDefaultsSitePath},
      {"", kDefaultsSitePath},
      {"<value name=\"VersionNo\" type=\"r8\">1.21</value>", kDefaultsSitePath},
      {"<value name=\"VersionNo\">1.21</value>", "/stored/Sites"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version_item);
    StoreSettings(c.version_item);
    // Each case uses a fresh Application, which reads the stored file written just before. The
    // Shutdown that ends each case saves, and the next StoreSettings overwrites that save.
    app = ComPtr<Application>(new Application);
    ASSERT_TRUE(StartWithFakeFrame());
    EXPECT_EQ(app->GetSitePath(), c.site);
    EXPECT_EQ(TextOf(SettingAt("Version/VersionNo")), "1.21");
    app->Shutdown();
  }
}

TEST_F(ApplicationTest, ValuesOfTheWrongTypeReadAsTheirDefaults) {
  // The version matches, so the stored tree stays and these wrongly typed values are the ones
  // read.
  StoreSettings("<value name=\"VersionNo\">1.21</value>",
                "<collection name=\"Units\"><value name=\"UnitSystem\">abc</value></collection>\n"
                "<collection name=\"Language\"><value name=\"Current\" type=\"i4\">5</value>"
                "</collection>\n");
  ASSERT_TRUE(StartWithFakeFrame());
  LONG system = 0;
  ASSERT_EQ(app->get_UnitSystem(&system), S_OK);
  // The non-integer text "abc" reads as the default 1.
  EXPECT_EQ(system, 1);
  EXPECT_EQ(app->GetString("StartHere"), "Start Here");  // English, not "5"
  EXPECT_TRUE(boxes.empty());
}

// Without English.xml the language cannot open. The result is one error box with no owner window
// and empty strings afterwards, yet the frame is still made.
TEST_F(ApplicationTest, AMissingLanguageIsTheFirstBoxAndTheProgramStillStarts) {
  stdfs::remove(LanguageFolder() + "English.xml");
  ASSERT_TRUE(app->Init());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Error opening language file: " + LanguageFolder() + "English.xml");
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_EQ(boxes[0].icon, ui::MessageIcon::kError);
  EXPECT_EQ(boxes[0].owner, ui::WindowHandle::kNone);
  EXPECT_EQ(app->GetString("StartHere"), "");
  EXPECT_NE(app->FrameWindow(), ui::WindowHandle::kNone);
}

TEST_F(ApplicationTest, WithoutAFrameWindowInitFailsAndShutdownStillSaves) {
  // The fake frame creates no window, so start-up fails.
  frame_log.create = false;
  EXPECT_FALSE(StartWithFakeFrame());
  EXPECT_EQ(app->Shutdown(), S_OK);
  EXPECT_TRUE(stdfs::exists(StoredSettingsPath()));
}

TEST_F(ApplicationTest, ShutdownSavesTheSettingsAndUnregistersTheCommands) {
  ASSERT_TRUE(StartWithFakeFrame());
  const ComPtr<ICommander> commander = app->GetCommander();
  base_calls::Put(Child(Settings(), "Paths").get(), "SitePath", Variant("/saved/Sites"));
  EXPECT_EQ(app->Shutdown(), S_OK);
  EXPECT_EQ(commander->Execute("UpdateAll", nullptr, nullptr), DISP_E_UNKNOWNNAME);
  // The site path changed after start-up appears in the saved file, so Shutdown writes the live
  // tree.
  EXPECT_NE(testenv::ReadFile(StoredSettingsPath()).find("/saved/Sites"), std::string::npos);
}

// Only recorded names of regular files are deleted. made.tmp goes, and users.txt, never recorded,
// stays. The recorded folder sub stays with its content, and the recorded symlink stays with its
// outside target unchanged.
TEST_F(ApplicationTest, ShutdownDeletesOnlyTheRegularFilesRecordedInTemp) {
  ASSERT_TRUE(StartWithFakeFrame());
  const std::string temp = app->GetTempFolder();
  WriteFileAt(temp + "made.tmp", "x");
  WriteFileAt(temp + "users.txt", "keep");
  WriteFileAt(temp + "sub/inner.txt", "keep");
  WriteFileAt(testenv::Root() + "/outside.txt", "keep");
  stdfs::create_symlink(testenv::Root() + "/outside.txt", temp + "link.tmp");
  for (const char* name : {"made.tmp", "sub", "link.tmp"}) EXPECT_TRUE(app->RecordTempFile(name));
  // Names that are empty, that leave Temp, or that reach into a subfolder are refused.
  for (const char* name : {"", "..", "../outside.txt", "sub/inner.txt"}) {
    EXPECT_FALSE(app->RecordTempFile(name)) << name;
  }
  app->Shutdown();
  EXPECT_FALSE(stdfs::exists(temp + "made.tmp"));
  EXPECT_TRUE(stdfs::exists(temp + "users.txt"));
  EXPECT_TRUE(stdfs::exists(temp + "sub/inner.txt"));
  EXPECT_TRUE(stdfs::is_symlink(temp + "link.tmp"));
  EXPECT_EQ(testenv::ReadFile(testenv::Root() + "/outside.txt"), "keep");
}

TEST_F(ApplicationTest, FailedSavesAreShownWithTheirPathsAndLeaveTheOldFiles) {
  // A template read at start-up whose file is then a folder cannot be written back.
  const std::string templates = ProgramFolder() + "Resources/DataTemplates/";
  WriteFileAt(templates + "Gauge.ini", "TemplateName=Gauge\n");
  stdfs::create_directories(StoredSettingsPath());  // the settings file's place is taken
  ASSERT_TRUE(StartWithFakeFrame());
  stdfs::remove(templates + "Gauge.ini");
  // The template was read from a file at start-up. With a folder in its place, writing it back
  // fails at shutdown.
  stdfs::create_directories(templates + "Gauge.ini");
  // Boxes from start-up are dropped so only shutdown's boxes are counted.
  boxes.clear();
  ::testing::internal::CaptureStderr();
  app->Shutdown();
  const std::string errors = ::testing::internal::GetCapturedStderr();
  // The settings come first, then the templates folder. Each failure shows a box and writes its
  // path to stderr, and the folder at the settings path is left as it was.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, StoredSettingsPath() + " cannot be saved.");
  EXPECT_EQ(boxes[1].text, templates + " cannot be saved.");
  EXPECT_EQ(boxes[1].caption, "Error");
  EXPECT_NE(errors.find(StoredSettingsPath()), std::string::npos);
  EXPECT_NE(errors.find(templates), std::string::npos);
  EXPECT_TRUE(stdfs::is_directory(StoredSettingsPath()));
}

// System 1 gives the metric unit, and 0 and 2 give the English one. Matching ignores case, so "FT"
// is a length and "f" a temperature. "kg" and the empty unit pass through unchanged.
TEST(MapUnitToSystem, MapsEachGroupAndPassesOtherUnits) {
  const struct {
    const char* unit;
    const char* metric;
    const char* english;
  } cases[] = {
      {"cm", "m", "ft"},         {"FT", "m", "ft"},         {"mm/s", "m/s", "ft/s"},
      {"ft/s", "m/s", "ft/s"},   {"ft2", "m2", "ft2"},      {"cms", "m^3/s", "cfs"},
      {"m^3/s", "m^3/s", "cfs"}, {"ft3/s", "m^3/s", "cfs"}, {"degC", "C", "F"},
      {"f", "C", "F"},           {"kg", "kg", "kg"},        {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Application::MapUnitToSystem(c.unit, 1), c.metric) << c.unit;
    EXPECT_EQ(Application::MapUnitToSystem(c.unit, 0), c.english) << c.unit;
    EXPECT_EQ(Application::MapUnitToSystem(c.unit, 2), c.english) << c.unit;
  }
}

TEST_F(ApplicationTest, UnitSystemMapsDisplayUnitsAndSetsEachRatingsDistanceUnit) {
  ASSERT_TRUE(app->Init());
  const auto columns = Child(Settings(), "Columns");
  // These display units lie outside either target system, so every step must map them.
  base_calls::Put(Child(columns.get(), "VelocityX").get(), "DisplayUnit", Variant("cm/s"));
  base_calls::Put(Child(columns.get(), "TotalDischarge").get(), "DisplayUnit", Variant("m^3/s"));
  // Opening a session gives put_UnitSystem a session whose distance unit it must set.
  SessionWindow* window = app->Frame()->Container().OpenSession(true, "", false);
  ASSERT_TRUE(window && window->Session());
  const auto unit = [&](const char* column) {
    return TextOf(base_calls::Peek(Child(columns.get(), column).get(), Variant("DisplayUnit")));
  };
  const auto distance = [&] {
    std::string d;
    EXPECT_EQ(window->Session()->GetFlowData()->get_DistanceUnit(&d), S_OK);
    return d;
  };
  // System 2 maps display units to English but sets the distance unit to "m", because the distance
  // rule only tests for zero.
  const struct {
    LONG system;
    const char* velocity;
    const char* discharge;
    const char* distance;
  } steps[] = {{0, "ft/s", "cfs", "ft"}, {1, "m/s", "m^3/s", "m"}, {2, "ft/s", "cfs", "m"}};
  for (const auto& s : steps) {
    ASSERT_EQ(app->put_UnitSystem(s.system), S_OK);
    LONG system = -1;
    ASSERT_EQ(app->get_UnitSystem(&system), S_OK);
    EXPECT_EQ(system, s.system);
    EXPECT_EQ(unit("VelocityX"), s.velocity) << s.system;
    EXPECT_EQ(unit("TotalDischarge"), s.discharge) << s.system;
    EXPECT_EQ(distance(), s.distance) << s.system;
  }
}

TEST_F(ApplicationTest, StoredSettingsTakeTheDefaultsDisplayUnitOfEachColumnTheyLack) {
  // Defaults that name a column the stored settings lack, one they hold without a display
  // unit (as a session stores a column shown in its storage unit), one whose unit the user
  // chose, and one without a unit.
  const auto column = [](const char* name, const char* unit, int decimals) {
    return std::string("<collection name=\"") + name + "\"><value name=\"DisplayUnit\">" + unit +
           "</value><value name=\"Decimals\" type=\"i4\">" + std::to_string(decimals) +
           "</value></collection>\n";
  };
  // The defaults name four columns. TopDischarge is absent from the stored settings, DMG is stored
  // without a unit, Stage is stored with the user's "cm", and GroupNumber has no unit in the
  // defaults.
  WriteFileAt(ProgramFolder() + kSettingsFile,
              "<collection>\n<collection name=\"Version\"><value name=\"VersionNo\">1.21</value>"
              "</collection>\n<collection name=\"Columns\">\n" +
                  column("TopDischarge", "m^3/s", 3) + column("DMG", "m", 3) +
                  column("Stage", "m", 3) + column("GroupNumber", "", 0) +
                  "</collection>\n</collection>\n");
  // After start-up, TopDischarge and DMG show their defaults' units mapped to the stored system:
  // "m^3/s" and "m" in metric, "cfs" and "ft" in English.
  const struct {
    const char* system;  // the stored unit system
    const char* top;     // TopDischarge after the start, then in English and in metric
    const char* dmg;
  } cases[] = {{"1", "m^3/s", "m"}, {"0", "cfs", "ft"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.system);
    StoreSettings(
        "<value name=\"VersionNo\">1.21</value>",
        std::string("<collection name=\"Units\"><value name=\"UnitSystem\" type=\"i4\">") +
            c.system + "</value></collection>\n<collection name=\"Columns\">\n" +
            column("DMG", "", 2) + column("Stage", "cm", 1) + "</collection>\n");
    app = ComPtr<Application>(new Application);
    ASSERT_TRUE(StartWithFakeFrame());
    EXPECT_EQ(app->GetSitePath(), "/stored/Sites");  // the stored settings stay
    const auto columns = Child(Settings(), "Columns");
    const auto at = [&](const char* name, const char* item) {
      const auto entry = base_calls::FindChild(columns.get(), Variant(name));
      return entry ? base_calls::Peek(entry.get(), Variant(item)) : Variant();
    };
    EXPECT_EQ(TextOf(at("TopDischarge", "DisplayUnit")), c.top);
    // TopDischarge arrives with the defaults' Decimals of 3.
    EXPECT_EQ(at("TopDischarge", "Decimals"), Variant(LONG{3}));
    EXPECT_EQ(TextOf(at("DMG", "DisplayUnit")), c.dmg);
    // DMG takes the default unit but keeps its stored Decimals of 2.
    EXPECT_EQ(at("DMG", "Decimals"), Variant(LONG{2}));
    // Stage keeps its own unit and Decimals.
    EXPECT_EQ(TextOf(at("Stage", "DisplayUnit")), "cm");
    EXPECT_EQ(at("Stage", "Decimals"), Variant(LONG{1}));
    // A default column without a unit is not added.
    EXPECT_FALSE(base_calls::FindChild(columns.get(), Variant("GroupNumber")));
    // Switching systems now reaches the added and filled-in units, in both directions.
    for (const auto& [system, top, dmg] :
         {std::tuple{LONG{0}, "cfs", "ft"}, std::tuple{LONG{1}, "m^3/s", "m"}}) {
      ASSERT_EQ(app->put_UnitSystem(system), S_OK);
      EXPECT_EQ(TextOf(at("TopDischarge", "DisplayUnit")), top) << system;
      EXPECT_EQ(TextOf(at("DMG", "DisplayUnit")), dmg) << system;
    }
    app->Shutdown();
  }
}

}  // namespace
}  // namespace tessaron::testing
