/*
 * Checks the per-thread error record: that ReportError stores it and returns the given code, that
 * reading it takes it, and how ComError formats what it carries.
 */
#include "com/error_info.h"

#include <gtest/gtest.h>

namespace {

struct IWidget {
  static constexpr IID kIid = MakeGuid("{0F0E0D0C-0B0A-0908-0706-050403020100}");
};

TEST(ErrorInfo, ReportErrorSetsTheThreadsInformation) {
  EXPECT_EQ(ReportError(IWidget::kIid, "no widget", E_INVALIDARG, "Lib.Widget"), E_INVALIDARG);
  const auto info = GetErrorInfo();
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->iid, IWidget::kIid);
  EXPECT_EQ(info->description, "no widget");
  EXPECT_EQ(info->source, "Lib.Widget");
  EXPECT_FALSE(GetErrorInfo().has_value());  // taken
}

TEST(ErrorInfo, ComErrorCarriesIidAndDescription) {
  // With no code given, ReportError returns E_FAIL, as the catch below expects.
  const HRESULT hr = ReportError(IWidget::kIid, "the widget is broken");
  try {
    Check<IWidget>(hr);
    FAIL() << "no exception";
  } catch (const ComError& e) {
    EXPECT_EQ(e.hr(), E_FAIL);
    EXPECT_EQ(e.iid(), IWidget::kIid);
    EXPECT_EQ(e.description(), "the widget is broken");
    EXPECT_STREQ(e.what(), "COM error 0x80004005 (E_FAIL): the widget is broken");
  }
  // Throwing took the record, so the slot is empty again.
  EXPECT_FALSE(GetErrorInfo().has_value());
}

TEST(ErrorInfo, ThrowIfFailedWithoutInformation) {
  // S_FALSE is a success code, so nothing is thrown.
  EXPECT_NO_THROW(ThrowIfFailed(S_FALSE, IWidget::kIid));
  try {
    ThrowIfFailed(MakeHresult(0x80041234), IWidget::kIid);
    FAIL() << "no exception";
  } catch (const ComError& e) {
    EXPECT_EQ(e.description(), "");
    EXPECT_EQ(e.iid(), IWidget::kIid);
    // With no record and no known name for the code, the message is the hex code alone.
    EXPECT_STREQ(e.what(), "COM error 0x80041234");
  }
}

}  // namespace
