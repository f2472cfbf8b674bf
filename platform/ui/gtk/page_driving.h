// Driving pages from C++, for tests, benchmarks and the program's script channel: the main loop run
// until something holds or a deadline passes, and a page's script run to its result.
#pragma once

#include <functional>
#include <string>

#include "web_page.h"

namespace ui::gtk {

// Runs the main loop until `done` holds or `timeout_ms` passed, looking at `done` after each
// event and at least every 20 ms; answers `done()`.
bool SpinUntil(const std::function<bool()>& done, int timeout_ms = 10000);

// Runs `body`, the body of an async JavaScript function, in `page` and answers its result as
// JSON, "error: " and the message of what it threw, or "timed out".
std::string RunPageScript(WebPage& page, const std::string& body, int timeout_ms = 10000);

}  // namespace ui::gtk
