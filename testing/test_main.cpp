// GoogleTest entry point for every test of the project: the sandbox of test_env.h is made
// before main, and COM is initialised for the one thread.
#include <gtest/gtest.h>

#include <cstdio>
#include <string_view>

#include "com/runtime.h"
#include "testing/test_env.h"

#ifndef TESSARON_TEST_MODULES
#define TESSARON_TEST_MODULES ""
#endif

int main(int argc, char** argv) {
  testenv::Root();
  ::testing::InitGoogleTest(&argc, argv);
  CoInitialize();
  // Register the COM modules this test uses into its own registry.
  for (std::string_view rest = TESSARON_TEST_MODULES; !rest.empty();) {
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
