// GoogleTest entry point for every test of the project, compiled once: the sandbox of
// test_env.h is made before main, COM is initialised for the one thread and the test's own
// modules are registered.
#include <gtest/gtest.h>

#include <cstdio>
#include <string_view>

#include "com/runtime.h"
#include "testing/test_env.h"

// The COM modules of this test executable, separated by ':' (its generated modules file).
extern const char kTestModules[];

int main(int argc, char** argv) {
  testenv::Root();
  ::testing::InitGoogleTest(&argc, argv);
  CoInitialize();
  // Register the COM modules this test uses into its own registry.
  for (std::string_view rest = kTestModules; !rest.empty();) {
    const auto cut = rest.find(':');
    const std::string path(rest.substr(0, cut));
    rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
    if (path.empty()) continue;
    if (testenv::RegisterModule(path) != 0) {
      std::fprintf(stderr, "cannot register %s\n", path.c_str());
      return 1;
    }
  }
  const int rc = RUN_ALL_TESTS();
  CoUninitialize();
  return rc;
}
