// Checks that need a user whom file modes bind (a read-only file or folder, a refused
// write). Root is not bound by them, and the tests run as root on CI and on many machines.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace testenv {

// Runs `body` as a user whom file modes bind. As any user but root that is the tests' own
// user, and `body` simply runs. As root, the paths in `owned` (the files and folders the
// check needs as its own) become the user "nobody"'s, the sandbox (Root()) lets others pass,
// and `body` runs with the effective user and group of "nobody" and no supplementary groups,
// so that root's capabilities are gone while it runs; root again afterwards. A failure when
// the user cannot be taken.
::testing::AssertionResult AsUnprivileged(const std::vector<std::string>& owned,
                                          const std::function<void()>& body);

}  // namespace testenv
