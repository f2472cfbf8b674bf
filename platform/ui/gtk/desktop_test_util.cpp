/*
 * Helpers and a gtest fixture for desktop toolkit tests. WriteWorkFile writes files under the test
 * work directory, and PageWithBridge wraps a body in a page that loads bridge.js. DesktopTest
 * opens the display once per suite. Before each test it rebuilds WorkDir/Resources with a fresh
 * bridge.js. It builds the toolkit on the first toolkit() call, and TearDown uninstalls it,
 * destroys it and drains pending events. ShowPage and Run wait no longer than testenv's deadline
 * and turn a timeout into a message that names it.
 */
#include "desktop_test_util.h"

#include <filesystem>
#include <fstream>

#include "testing/deadline.h"
#include "testing/test_env.h"
#include "ui/resource_url.h"

namespace ui::gtk::testing {
namespace stdfs = std::filesystem;

std::string WriteWorkFile(const std::string& relative, const std::string& contents) {
  const stdfs::path path = stdfs::path(testenv::WorkDir()) / relative;
  stdfs::create_directories(path.parent_path());
  // Binary mode keeps the contents byte for byte, with no newline translation.
  std::ofstream(path, std::ios::binary) << contents;
  return path.string();
}

std::string PageWithBridge(const std::string& body) {
  // The script path is relative, so the page must sit one directory below Resources:
  // Resources/Views/a.html loads Resources/bridge.js, and SetUp creates Views for that.
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><script "
         "src=\"../bridge.js\"></script></head><body>" +
         body + "</body></html>";
}

::testing::AssertionResult WaitUntil(const std::function<bool()>& done, const std::string& what) {
  if (SpinUntil(done, static_cast<int>(testenv::Deadline().count()))) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "waited " << testenv::DeadlineSeconds() << " s for "
                                       << what << " (TESSARON_DEADLINE_SCALE raises the deadline)";
}

void DesktopTest::SetUpTestSuite() { ASSERT_TRUE(OpenDisplay()) << "no display"; }

void DesktopTest::SetUp() {
  const stdfs::path resources = stdfs::path(testenv::WorkDir()) / "Resources";
  // Removing the whole tree first keeps files from an earlier test out of this one.
  stdfs::remove_all(resources);
  stdfs::create_directories(resources / "Views");
  stdfs::copy_file(stdfs::path(TESSARON_SOURCE_DIR) / "Resources/bridge.js",
                   resources / "bridge.js");
}

void DesktopTest::TearDown() {
  // Uninstalled before the reset, so nothing installed still points at the toolkit while it is
  // destroyed.
  Install(nullptr);
  toolkit_.reset();
  // What the destroyed widgets left is let go before the next test.
  SpinUntil([] { return !g_main_context_pending(nullptr); }, 2000);
}

DesktopToolkit& DesktopTest::toolkit() {
  // Built lazily, so a test can set `options` before its first call here.
  if (!toolkit_) {
    toolkit_ = std::make_unique<DesktopToolkit>(options);
    Install(toolkit_.get());
  }
  return *toolkit_;
}

WindowHandle DesktopTest::ShowPage(const std::string& relative,
                                   std::shared_ptr<ScriptObjects> objects) {
  DesktopToolkit& t = toolkit();
  // The frame is reused while it exists; each call adds a new 640x480 host child to it.
  if (!t.IsWindow(frame)) {
    frame = t.CreateWindow(
        {WindowKind::kFrame, WindowHandle::kNone, "Test", {0, 0, 640, 480}, true}, nullptr);
  }
  const WindowHandle host =
      t.CreateWindow({WindowKind::kChild, frame, "", {0, 0, 640, 480}, true}, nullptr);
  const auto path = ResolveResourceUrl(
      FileUrlFromPath((stdfs::path(testenv::WorkDir()) / "Resources" / relative).string()));
  EXPECT_TRUE(path) << relative;
  t.ShowPage(host, FileUrlFromPath(*path), std::move(objects));
  WebPage* page = t.PageOf(host);
  EXPECT_TRUE(
      WaitUntil([&] { return page->loads_finished() > 0; }, "the page " + relative + " to load"));
  return host;
}

std::string DesktopTest::Run(WindowHandle host, const std::string& body) {
  WebPage* page = toolkit().PageOf(host);
  if (!page) return "error: no page";
  return Run(*page, body);
}

std::string DesktopTest::Run(WebPage& page, const std::string& body) {
  const std::string result =
      RunPageScript(page, body, static_cast<int>(testenv::Deadline().count()));
  // Any other answer, including an empty one, passes through unchanged.
  if (result != "timed out") return result;
  return "timed out: waited " + std::to_string(testenv::DeadlineSeconds()) +
         " s for the page's script to answer";
}

}  // namespace ui::gtk::testing
