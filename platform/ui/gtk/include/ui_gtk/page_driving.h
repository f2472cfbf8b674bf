// Driving pages from C++, for tests, benchmarks and the program's script channel: the main loop run
// until something holds or a deadline passes, and a page's script run to its result.
#pragma once

#include <functional>
#include <string>

#include "ui_gtk/desktop.h"

namespace ui::gtk {

// Runs the main loop until `done` holds or `timeout_ms` passed, looking at `done` after each
// event and at least every 20 ms; answers `done()`.
bool SpinUntil(const std::function<bool()>& done, int timeout_ms = 10000);

// Runs the main loop until the load the program started last in `page` has finished; false
// when `timeout_ms` passed first.
bool WaitUntilLoaded(WebPage& page, int timeout_ms = 10000);

// Runs `body`, the body of an async JavaScript function, in `page` and answers its result as
// JSON, "error: " and the message of what it threw, or "timed out".
std::string RunPageScript(WebPage& page, const std::string& body, int timeout_ms = 10000);

// The same once the page has loaded, as the user would act on what is shown: a page that the
// program showed again while the script ran takes the script again, a few times at most.
std::string RunPageScriptOnceLoaded(WebPage& page, const std::string& body, int timeout_ms);

}  // namespace ui::gtk
