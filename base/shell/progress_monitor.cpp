// Base::ProgressMonitor: the progress window with its texts, its Cancel and its error
// reporter.
#include "data_model/multi_dual_object.h"

#include <algorithm>

#include "base/progress.h"
#include "com/object.h"
#include "shell/shell_classes.h"
#include "ui/toolkit.h"

namespace base {
namespace {

// Keeps the title, step, status and progress of the current run in its own fields and shows them
// in the one window held in window_; every setter stores its value first, so a window opened later
// by Begin or Report shows the texts set while none was open.
class ProgressMonitor
    : public MultiDualObject<
          ProgressMonitor,
          DispFaces<IProgressMonitor, IProgressSink, IProgressWindow, ICancelQuery, IErrorReporter>,
          IProgressMonitor, IProgressSink, IProgressWindow, ICancelQuery, IErrorReporter> {
 public:
  // IProgressMonitor
  HRESULT Begin(LONG owner, const std::string& title, LONG low, LONG high, LONG position) override {
    // Each run starts in a new window: the previous one, with its reports and final text, is
    // destroyed, and step and status are cleared so that a status set before Begin does not carry
    // over.
    Close();
    title_ = title;
    step_.clear();
    status_.clear();
    // Only a real range gives measured progress: Begin(0, 10, 5) shows 5 of 10, a position below
    // low shows 0, and -1, -1, -1 leaves total 0.
    if (high > low) {
      done_ = std::max<long>(position - low, 0);
      total_ = high - low;
    } else {
      done_ = total_ = 0;
    }
    // An owner of 0 falls back to the window given to put_OwnerWindow.
    Open(owner != 0 ? ui::WindowFromLong(owner) : owner_);
    return S_OK;
  }
  HRESULT End(const std::string& final_text) override {
    // The window stays open after End so that its reports can still be read.
    if (IsOpen()) ui::Progress().SetFinalText(window_, final_text);
    return S_OK;
  }

  // IProgressSink
  HRESULT SetText(const std::string& text) override {
    step_ = text;
    if (IsOpen()) ui::Progress().SetStep(window_, step_);
    return S_OK;
  }
  HRESULT SetProgress(LONG done, LONG total) override {
    done_ = done;
    total_ = total;
    if (IsOpen()) ui::Progress().SetProgress(window_, done_, total_);
    return S_OK;
  }
  HRESULT get_ErrorReporter(IErrorReporter** out) override {
    if (!out) return E_POINTER;
    *out = this;
    AddRef();
    return S_OK;
  }

  // IProgressWindow
  HRESULT get_OwnerWindow(LONG* out) override {
    if (!out) return E_POINTER;
    *out = ui::ToLong(owner_);
    return S_OK;
  }
  HRESULT put_OwnerWindow(LONG window) override {
    owner_ = ui::WindowFromLong(window);
    return S_OK;
  }
  HRESULT SetStatusText(const std::string& text) override {
    status_ = text;
    if (IsOpen()) ui::Progress().SetStatus(window_, status_);
    return S_OK;
  }
  HRESULT Close() override {
    // S_FALSE tells the caller there was nothing to close, also after the user closed the window.
    if (!IsOpen()) return S_FALSE;
    ui::Windows().DestroyWindow(std::exchange(window_, ui::WindowHandle::kNone));
    return S_OK;
  }

  // ICancelQuery
  HRESULT IsCancelled(LONG process_events, VARIANT_BOOL* out) override {
    if (!out) return E_POINTER;
    // A Cancel press still waiting in the event loop is seen only when process_events is nonzero
    // and the loop is pumped here first.
    if (process_events != 0) ui::Loop().ProcessPending();
    *out = ToVariantBool(IsOpen() && ui::Progress().CancelRequested(window_));
    return S_OK;
  }

  // IErrorReporter
  HRESULT Report(const std::string& message) override {
    // A report with no window open opens one with the kept texts, so that no error goes unseen.
    if (!IsOpen()) Open(owner_);
    ui::Progress().AddReport(window_, message);
    return S_OK;
  }
  HRESULT ReportEx(const std::string&, const std::string& message, const std::string&,
                   const std::string&) override {
    // Only the message is shown; the other three strings are dropped.
    return Report(message);
  }

 private:
  // Asks the window system rather than comparing with kNone, so a window the user closed counts as
  // closed although window_ still holds its handle.
  bool IsOpen() const { return ui::Windows().IsWindow(window_); }

  // A new window showing the texts kept so far.
  void Open(ui::WindowHandle owner) {
    auto& progress = ui::Progress();
    window_ = progress.OpenProgress(owner, title_);
    progress.SetStep(window_, step_);
    progress.SetStatus(window_, status_);
    progress.SetProgress(window_, done_, total_);
  }

  ui::WindowHandle owner_ = ui::WindowHandle::kNone;
  ui::WindowHandle window_ = ui::WindowHandle::kNone;
  std::string title_, step_, status_;
  long done_ = 0, total_ = 0;
};

}  // namespace

HRESULT CreateProgressMonitor(const IID& iid, void** out) {
  return ProgressMonitor::CreateInstance(iid, out);
}

}  // namespace base

const DispatchTable<IProgressMonitor>& GetDispatchTable(IProgressMonitor*) {
  static const DispatchTable<IProgressMonitor> table{
      DispMethod<&IProgressMonitor::Begin>("Begin", 1),
      DispMethod<&IProgressMonitor::End>("End", 2),
  };
  return table;
}

const DispatchTable<IProgressSink>& GetDispatchTable(IProgressSink*) {
  static const DispatchTable<IProgressSink> table{
      DispMethod<&IProgressSink::SetText>("SetText", 10),
      DispMethod<&IProgressSink::SetProgress>("SetProgress", 11),
      DispGet<&IProgressSink::get_ErrorReporter>("ErrorReporter", 12),
  };
  return table;
}

const DispatchTable<IProgressWindow>& GetDispatchTable(IProgressWindow*) {
  static const DispatchTable<IProgressWindow> table{
      DispGet<&IProgressWindow::get_OwnerWindow>("OwnerWindow", 20),
      DispPut<&IProgressWindow::put_OwnerWindow>("OwnerWindow", 20),
      DispMethod<&IProgressWindow::SetStatusText>("SetStatusText", 21),
      DispMethod<&IProgressWindow::Close>("Close", 22),
  };
  return table;
}

const DispatchTable<ICancelQuery>& GetDispatchTable(ICancelQuery*) {
  static const DispatchTable<ICancelQuery> table{
      DispMethod<&ICancelQuery::IsCancelled>("IsCancelled", 30),
  };
  return table;
}

const DispatchTable<IErrorReporter>& GetDispatchTable(IErrorReporter*) {
  static const DispatchTable<IErrorReporter> table{
      DispMethod<&IErrorReporter::Report>("Report", 40),
      DispMethod<&IErrorReporter::ReportEx>("ReportEx", 41),
  };
  return table;
}
