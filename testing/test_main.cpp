// GoogleTest entry point for every test of the project: the sandbox of test_env.h is made
// before main, and COM is initialised for the one thread.
#include <gtest/gtest.h>

#include "com/runtime.h"
#include "testing/test_env.h"

int main(int argc, char** argv) {
  testenv::Root();
  ::testing::InitGoogleTest(&argc, argv);
  CoInitialize();
  const int rc = RUN_ALL_TESTS();
  CoUninitialize();
  return rc;
}
