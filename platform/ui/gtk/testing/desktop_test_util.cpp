/*
 * Test fixture and helpers for the desktop toolkit. Before each test, SetUp gives the test a fresh
 * Resources folder that holds a copy of bridge.js and an empty Views folder. toolkit() makes and
 * installs the Desktop on its first use, so a test may set options beforehand. ShowPage and Run
 * drive a web view, and each wait is bounded by the shared deadline. TearDown uninstalls the
 * toolkit, destroys it, and then drains pending main-loop events, so nothing of one test reaches
 * the next.
 */
#include "ui_gtk_testing/desktop_test_util.h"

#include <glib.h>

#include <filesystem>
#include <fstream>

#include "testing/deadline.h"
#include "testing/test_env.h"
#include "ui/resource_url.h"

namespace ui::gtk::testing {
namespace stdfs = std::filesystem;

// The folders are made first, so a nested relative path such as "Resources/Views/a.html" works on
// the first write.
std::string WriteWorkFile(const std::string& relative, const std::string& contents) {
  const stdfs::path path = stdfs::path(testenv::WorkDir()) / relative;
  stdfs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << contents;
  return path.string();
}

// The script source is "../bridge.js", so a page written under Resources/Views finds the copy that
// SetUp places in Resources.
std::string PageWithBridge(const std::string& body) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><script "
         "src=\"../bridge.js\"></script></head><body>" +
         body + "</body></html>";
}

::testing::AssertionResult WaitUntil(const std::function<bool()>& done, const std::string& what) {
  // Succeeds as soon as done holds within the deadline; otherwise the failure says how long it
  // waited and for what.
  if (SpinUntil(done, static_cast<int>(testenv::Deadline().count()))) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "waited " << testenv::DeadlineSeconds() << " s for "
                                       << what << " (TESSARON_DEADLINE_SCALE raises the deadline)";
}

// Runs once per suite, so every test of the suite fails when no display opens.
void DesktopTest::SetUpTestSuite() { ASSERT_TRUE(OpenDisplay()) << "no display"; }

void DesktopTest::SetUp() {
  const stdfs::path resources = stdfs::path(testenv::WorkDir()) / "Resources";
  // The previous test's files are removed, so each test starts with only bridge.js and an empty
  // Views folder.
  stdfs::remove_all(resources);
  stdfs::create_directories(resources / "Views");
  stdfs::copy_file(stdfs::path(TESSARON_SOURCE_DIR) / "Resources/bridge.js",
                   resources / "bridge.js");
}

void DesktopTest::TearDown() {
  // The installed pointer is cleared before the toolkit it points to is destroyed.
  Install(nullptr);
  toolkit_.reset();
  // What the destroyed widgets left is let go before the next test.
  SpinUntil([] { return !g_main_context_pending(nullptr); }, 2000);
}

Desktop& DesktopTest::toolkit() {
  // Lazy, so options set before the first call take effect; changes made afterwards do not.
  if (!toolkit_) {
    toolkit_ = MakeDesktop(options);
    Install(toolkit_.get());
  }
  return *toolkit_;
}

WindowHandle DesktopTest::ShowPage(const std::string& relative,
                                   std::shared_ptr<ScriptObjects> objects) {
  Desktop& t = toolkit();
  // The frame is made on the first call and reused by later calls while it exists; it is remade if
  // it has been closed.
  if (!t.windows().IsWindow(frame)) {
    frame = t.windows().CreateWindow(
        {WindowKind::kFrame, WindowHandle::kNone, "Test", {0, 0, 640, 480}, true}, nullptr);
  }
  // Each call makes a new child window as the page's host, and the result is that child.
  const WindowHandle host =
      t.windows().CreateWindow({WindowKind::kChild, frame, "", {0, 0, 640, 480}, true}, nullptr);
  const auto path = ResolveResourceUrl(
      FileUrlFromPath((stdfs::path(testenv::WorkDir()) / "Resources" / relative).string()));
  EXPECT_TRUE(path) << relative;
  t.pages().ShowPage(host, FileUrlFromPath(*path), std::move(objects));
  WebPage* page = t.PageOf(host);
  // The returned host is still answered when loading times out; the expectation records the
  // failure.
  EXPECT_TRUE(WaitUntilLoaded(*page, static_cast<int>(testenv::Deadline().count())))
      << "waited " << testenv::DeadlineSeconds() << " s for the page " << relative
      << " to load (TESSARON_DEADLINE_SCALE raises the deadline)";
  return host;
}

std::string DesktopTest::Run(WindowHandle host, const std::string& body) {
  WebPage* page = toolkit().PageOf(host);
  // A host that shows no page answers this text rather than failing the test.
  if (!page) return "error: no page";
  return Run(*page, body);
}

std::string DesktopTest::Run(WebPage& page, const std::string& body) {
  const std::string result =
      RunPageScript(page, body, static_cast<int>(testenv::Deadline().count()));
  // The bare "timed out" gets the deadline's length added to it; every other result passes through
  // unchanged.
  if (result != "timed out") return result;
  return "timed out: waited " + std::to_string(testenv::DeadlineSeconds()) +
         " s for the page's script to answer";
}

}  // namespace ui::gtk::testing
