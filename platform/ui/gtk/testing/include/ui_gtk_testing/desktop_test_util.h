// What the desktop toolkit's tests share: the display opened once, a toolkit installed for
// each test with a Resources folder of the test's own, waiting for events with a deadline,
// and page scripts run in a web view.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ui_gtk/desktop.h"
#include "ui_gtk/page_driving.h"

namespace ui::gtk::testing {

// Runs the main loop until `done` holds, for at most the tests' deadline (testenv::Deadline(),
// which a loaded machine may raise); a failure names `what` was awaited.
::testing::AssertionResult WaitUntil(const std::function<bool()>& done, const std::string& what);

// Writes `contents` to the file `relative` of the working folder (folders made as needed)
// and answers its absolute path.
std::string WriteWorkFile(const std::string& relative, const std::string& contents);

// The page `name` of Resources/Views: bridge.js first, then `body`.
std::string PageWithBridge(const std::string& body);

class DesktopTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // The toolkit of the test, made with `options` at the first call.
  Desktop& toolkit();
  DesktopOptions options;

  // A frame window with a child window that shows the page `relative` (under Resources)
  // with `objects`; waits until it has loaded. Answers the child.
  WindowHandle ShowPage(const std::string& relative, std::shared_ptr<ScriptObjects> objects);
  // Runs `body`, the body of an async JavaScript function, in the page of `host` and answers
  // its result as JSON, "error: " and the message of what it threw, or "timed out ..." when
  // no answer came within the tests' deadline.
  std::string Run(WindowHandle host, const std::string& body);
  static std::string Run(WebPage& page, const std::string& body);

  WindowHandle frame = WindowHandle::kNone;

 private:
  std::unique_ptr<Desktop> toolkit_;
};

}  // namespace ui::gtk::testing
