// The progress monitor as the imports use it: its window's texts, the error reporter, the
// final text, and the user's Cancel.
#include <gtest/gtest.h>

#include "base/progress.h"
#include "base/type_library.h"
#include "com/runtime.h"
#include "ui_testing/scoped_headless.h"

namespace {

class ProgressMonitorTest : public ::testing::Test {
 protected:
  // The one progress window open, or kNone.
  ui::WindowHandle Window() {
    ui::WindowHandle found = ui::WindowHandle::kNone;
    for (const auto w : headless_->AllWindows()) {
      if (headless_->IsProgressWindow(w)) {
        EXPECT_EQ(found, ui::WindowHandle::kNone) << "more than one progress window";
        found = w;
      }
    }
    return found;
  }
  bool Cancelled(LONG process_events) {
    VARIANT_BOOL out = VARIANT_FALSE;
    EXPECT_EQ(monitor_.As<ICancelQuery>()->IsCancelled(process_events, &out), S_OK);
    return out != VARIANT_FALSE;
  }

  ui_testing::ScopedHeadless headless_;
  ComPtr<IProgressMonitor> monitor_ =
      CreateComObject<IProgressMonitor>(base::kClsidProgressMonitor);
  ComPtr<IProgressSink> sink_ = monitor_.As<IProgressSink>();
  ComPtr<IProgressWindow> window_ = monitor_.As<IProgressWindow>();
};

TEST_F(ProgressMonitorTest, AnImportRunShowsItsStepsReportsAndFinalText) {
  const ui::WindowHandle frame = headless_.NewFrame();
  ASSERT_EQ(window_->put_OwnerWindow(ui::ToLong(frame)), S_OK);
  // Texts set while no window is open are kept for it.
  ASSERT_EQ(window_->SetStatusText("Loading '/sites' ..."), S_OK);
  EXPECT_EQ(Window(), ui::WindowHandle::kNone);
  EXPECT_FALSE(Cancelled(0));

  ASSERT_EQ(monitor_->Begin(0, "Loading Data", -1, -1, -1), S_OK);
  const ui::WindowHandle w = Window();
  ASSERT_NE(w, ui::WindowHandle::kNone);
  EXPECT_EQ(ui::Windows().OwnerOf(w), frame);
  EXPECT_EQ(ui::Windows().Text(w), "Loading Data");
  EXPECT_EQ(headless_->ProgressOf(w).total, 0);  // no measured progress
  ASSERT_EQ(sink_->SetText("Loading File: a.csv"), S_OK);
  ASSERT_EQ(sink_->SetProgress(40, 100), S_OK);
  ComPtr<IErrorReporter> reporter;
  ASSERT_EQ(sink_->get_ErrorReporter(reporter.put()), S_OK);
  ASSERT_EQ(reporter->Report("Unable to open the file"), S_OK);
  ASSERT_EQ(
      reporter->ReportEx("ErrorUnknown", "Error creating 'x'", "SampleData driver", "SampleData"),
      S_OK);
  ASSERT_EQ(monitor_->End("Complete"), S_OK);
  const ui::ProgressState state = headless_->ProgressOf(w);
  EXPECT_EQ(state.step, "Loading File: a.csv");
  EXPECT_EQ(state.status, "");  // a fresh run
  EXPECT_EQ(state.done, 40);
  EXPECT_EQ(state.total, 100);
  EXPECT_EQ(state.reports,
            (std::vector<std::string>{"Unable to open the file", "Error creating 'x'"}));
  EXPECT_EQ(state.final_text, "Complete");
  EXPECT_TRUE(ui::Windows().IsWindow(w));  // stays for the reports to be read

  // A new run starts afresh in a new window; Close closes it.
  ASSERT_EQ(monitor_->Begin(ui::ToLong(frame), "Loading Data", 0, 10, 5), S_OK);
  EXPECT_FALSE(ui::Windows().IsWindow(w));
  EXPECT_TRUE(headless_->ProgressOf(Window()).reports.empty());
  EXPECT_EQ(headless_->ProgressOf(Window()).done, 5);
  EXPECT_EQ(window_->Close(), S_OK);
  EXPECT_EQ(Window(), ui::WindowHandle::kNone);
  EXPECT_EQ(window_->Close(), S_FALSE);

  // A report with no window open opens one, so that no error goes unseen.
  ASSERT_EQ(reporter->Report("Unable to read the file"), S_OK);
  ASSERT_NE(Window(), ui::WindowHandle::kNone);
  EXPECT_EQ(headless_->ProgressOf(Window()).reports,
            std::vector<std::string>{"Unable to read the file"});
}

TEST_F(ProgressMonitorTest, CancelIsSeenOnceTheLoopHasDeliveredIt) {
  ASSERT_EQ(monitor_->Begin(0, "Loading Data", -1, -1, -1), S_OK);
  headless_->UserCancelProgress(Window());
  EXPECT_FALSE(Cancelled(0));  // the press still waits in the loop
  EXPECT_TRUE(Cancelled(1));
  EXPECT_TRUE(Cancelled(0));
  ASSERT_EQ(monitor_->Begin(0, "Loading Data", -1, -1, -1), S_OK);
  EXPECT_FALSE(Cancelled(1));
  headless_->UserClose(Window());  // the user closes the window
  headless_->DeliverAll();
  EXPECT_FALSE(Cancelled(0));
  EXPECT_EQ(window_->Close(), S_FALSE);
}

}  // namespace
