// The command-line verbs, the registration of the program's classes, a normal start driven
// by a script (also with a registry it cannot write), and the placeholder control.
#include "shell/cross_section_window_object.h"

#include <gtest/gtest.h>

#include <sstream>

#include "com/registry.h"
#include "graphics/control.h"
#include "shell/shell_test_util.h"
#include "shell/tessaron_module.h"
#include "tessaron/type_library.h"
#include "ui/resource_url.h"

namespace tessaron::testing {
namespace {

// v starts empty and GetValue's result is ignored, so a value that cannot be read compares equal
// to "" in the removal checks.
std::string Get(const std::string& key, const std::string& name = "") {
  std::string v;
  registry::GetValue(key, name, &v);
  return v;
}

// The keys of the two classes under CLSID, as RegisterServer writes them.
const std::string kApplicationKey = "CLSID\\" + GuidToString(kClsidApplication);
const std::string kControlKey = "CLSID\\" + GuidToString(kClsidCrossSectionWindow);

TEST(FindVerb, TheFirstDashOrSlashWordThatNamesAVerb) {
  const struct {
    std::vector<std::string> args;
    Verb verb;
  } cases[] = {
      {{"/regserver"}, Verb::kRegServer},
      {{"-RegServer"}, Verb::kRegServer},
      {{"/UNREGSERVER"}, Verb::kUnregServer},
      {{"RegServer"}, Verb::kRun},
      {{"-x"}, Verb::kRun},
      {{}, Verb::kRun},
      {{"-x", "/regserver"}, Verb::kRegServer},
      {{"-unregserver", "-regserver"}, Verb::kUnregServer},
      {{"--RegServer"}, Verb::kRun},
      {{"/RegServerNow"}, Verb::kRun},
  };
  // Each failing expectation names its first argument. The last two cases show that the rest after
  // the single prefix must equal the verb whole.
  for (const auto& c : cases) {
    EXPECT_EQ(FindVerb(c.args), c.verb) << (c.args.empty() ? "(none)" : c.args[0]);
  }
}

TEST(Registration, BothClassesAreServedByTheExecutableAndRemovedAgain) {
  ASSERT_EQ(RegisterServer(), 0);
  // Both class keys must name the same executable, AppID and type library. The ProgID is then
  // resolved through COM's own lookup, which needs the CurVer and CLSID entries to agree.
  for (const std::string& key : {kApplicationKey, kControlKey}) {
    EXPECT_EQ(Get(key + "\\LocalServer32"), ExecutablePath());
    EXPECT_EQ(Get(key, "AppID"), GuidToString(kAppIdTessaron));
    EXPECT_EQ(Get(key + "\\TypeLib"), GuidToString(kLibidTessaron));
  }
  EXPECT_EQ(Get("Tessaron.Application\\CurVer"), "Tessaron.Application.1");
  EXPECT_EQ(Get("Tessaron.CrossSectionWindow.1\\CLSID"), GuidToString(kClsidCrossSectionWindow));
  EXPECT_EQ(Get("TypeLib\\" + GuidToString(kLibidTessaron) + "\\1.0"), "Tessaron");
  CLSID found{};
  ASSERT_EQ(CLSIDFromProgID("Tessaron.Application", &found), S_OK);
  EXPECT_EQ(found, kClsidApplication);

  // After removal the LocalServer32 value reads back empty, and the ProgID no longer resolves.
  ASSERT_EQ(UnregisterServer(), 0);
  EXPECT_EQ(Get(kApplicationKey + "\\LocalServer32"), "");
  EXPECT_NE(CLSIDFromProgID("Tessaron.Application", &found), S_OK);
}

struct NormalStart : ::testing::Test {
  // WriteProgramFolder runs before each test; the checks below look for the start page under
  // ProgramFolder().
  void SetUp() override { WriteProgramFolder(); }
  // Runs the program on `script`; the transcript.
  std::string Run(const std::string& script, int expected_exit = 0) {
    // The exit code is checked with EXPECT, so a wrong code still returns the transcript for the
    // later checks.
    std::istringstream in(script);
    std::ostringstream out;
    EXPECT_EQ(RunHeadless(in, out), expected_exit);
    return out.str();
  }
};

TEST_F(NormalStart, WritesTheRegistrationAndRunsTheScript) {
  // Unregistering first means the LocalServer32 check at the end shows that the start itself wrote
  // the registration.
  ASSERT_EQ(UnregisterServer(), 0);
  const std::string transcript = Run("page get Application VersionString\n");
  EXPECT_NE(transcript.find("navigate " +
                            ui::FileUrlFromPath(ProgramFolder() + "Resources/Views/Start.htm")),
            std::string::npos);
  EXPECT_NE(transcript.find("frame \"Kestrin Tessaron v1.21\" maximized\n"), std::string::npos);
  EXPECT_NE(transcript.find("get Application.VersionString -> \"1.21\"\n"), std::string::npos);
  EXPECT_NE(transcript.find("end of script\n"), std::string::npos);
  EXPECT_EQ(Get(kApplicationKey + "\\LocalServer32"), ExecutablePath());
  EXPECT_TRUE(stdfs::exists(StoredSettingsPath()));
}

TEST_F(NormalStart, StillOpensWithARegistryItCannotWrite) {
  ASSERT_EQ(UnregisterServer(), 0);
  // The registry's lock file cannot be taken where a folder stands: reads work, writes fail.
  const std::string lock = registry::RegistryPath() + ".lock";
  stdfs::remove(lock);
  stdfs::create_directory(lock);
  // RegisterServer on its own now answers 1, yet RunHeadless ignores that failure and still exits
  // with 0.
  EXPECT_EQ(RegisterServer(), 1);
  const std::string transcript = Run("page get Application Name\n");
  // The folder is removed before the checks, so a failing expectation cannot leave the registry
  // unwritable for the tests after it.
  stdfs::remove(lock);
  EXPECT_NE(transcript.find("frame \"Kestrin Tessaron v1.21\" maximized\n"), std::string::npos);
  EXPECT_NE(transcript.find("get Application.Name -> \"Kestrin Tessaron\"\n"), std::string::npos);
  // Nothing was written, so the entry is still absent after the run.
  EXPECT_EQ(Get(kApplicationKey + "\\LocalServer32"), "");
}

TEST(CrossSectionWindowControl, DrawsAFramedPlaceholderWithItsNameOnTheCentreLine) {
  const ComPtr<IControlView> control = CrossSectionWindow::Create<IControlView>();
  ASSERT_TRUE(control);
  ASSERT_EQ(control->SetExtent(300, 60), S_OK);
  // The control paints into a 300x60 ARGB image. Pixels are read straight from its memory: four
  // bytes each, with a new row every `stride` bytes.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 60);
  cairo_t* cr = cairo_create(surface);
  ASSERT_EQ(control->Paint(cr), S_OK);
  cairo_surface_flush(surface);
  const auto* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const auto dark = [&](int x, int y) {
    return data[y * stride + x * 4 + 1] < 128;  // the green byte of the ARGB pixel
  };
  // The opposite corners are dark, which shows the frame. The point (150, 50), below the centre
  // line and inside the frame, stays light.
  EXPECT_TRUE(dark(0, 0));
  EXPECT_TRUE(dark(299, 59));
  EXPECT_FALSE(dark(150, 50));
  const auto dark_in_rows = [&](int from, int to) {
    int n = 0;
    for (int y = from; y < to; ++y)
      for (int x = 1; x < 299; ++x) n += dark(x, y);
    return n;
  };
  EXPECT_GT(dark_in_rows(15, 30), 20);  // the text, above the centre line
  EXPECT_EQ(dark_in_rows(35, 58), 0);   // nothing below it
  EXPECT_EQ(dark_in_rows(1, 10), 0);    // nor far above
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace
}  // namespace tessaron::testing
