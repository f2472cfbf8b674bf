/*
 * Checks CaughtCause against one exception of each kind it sorts, each raised and caught inside
 * the loop so that the call sees it as the exception being handled.
 */
#include "common/error_record.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "com/error_info.h"

namespace {

TEST(CaughtCauseTest, EachKindOfExceptionSaysWhatWentWrong) {
  struct Case {
    std::function<void()> raise;
    const char* cause;
  };
  const Case cases[] = {
      {[] { throw ComError(E_INVALIDARG, IID{}, "no such column"); }, "no such column"},
      {[] { throw ComError(E_FAIL, IID{}, ""); }, "error 0x80004005"},
      {[] { throw std::bad_alloc(); }, "out of memory"},
      {[] { throw std::runtime_error("disk full"); }, "disk full"},
      {[] { throw 7; }, "an unknown failure"},
  };
  for (const Case& c : cases) {
    std::string cause;
    try {
      c.raise();
    } catch (...) {
      cause = CaughtCause();
    }
    EXPECT_EQ(cause, c.cause);
  }
}

}  // namespace
