// The progress monitor: a progress window with a title, a step text, a status line, a bar,
// a final text, the user's Cancel, and an error reporter whose reports the window lists.
//
// A Base::ProgressMonitor object offers IProgressMonitor, IProgressSink, IProgressWindow,
// ICancelQuery and IErrorReporter. The window opens with Begin (or with the first error
// report) and stays until Close or the user closes it; texts set while it is closed are kept
// and shown when it opens.
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/dispatch_table.h"

struct IErrorReporter : IDispatch {
  static constexpr IID kIid = MakeGuid("{910E7D35-5498-4812-A0D4-A976FD0465F2}");

  // dispid 40. Lists `message` in the progress window, opening it when it is closed.
  virtual HRESULT Report(const std::string& message) = 0;
  // dispid 41. As Report with `message`; `code`, `source` and `progid` name the error and
  // where it came from, and are not shown.
  virtual HRESULT ReportEx(const std::string& code, const std::string& message,
                           const std::string& source, const std::string& progid) = 0;
};

struct IProgressMonitor : IDispatch {
  static constexpr IID kIid = MakeGuid("{4DC82588-161D-4E82-9728-3C13E17F5328}");

  // dispid 1. Opens the window afresh over `owner` (0: the owner window set on the
  // monitor) with `title`, no step or status text and no reports; the bar runs from `low`
  // to `high` and stands at `position` (high <= low, as with -1, -1, -1: no measured
  // progress).
  virtual HRESULT Begin(LONG owner, const std::string& title, LONG low, LONG high,
                        LONG position) = 0;
  // dispid 2. Shows `final_text`; the window stays open with its reports until the user
  // closes it.
  virtual HRESULT End(const std::string& final_text) = 0;
};

struct IProgressSink : IDispatch {
  static constexpr IID kIid = MakeGuid("{E0B156FB-22B9-4D3E-8922-D6692F68B4F2}");

  // dispid 10. The step text.
  virtual HRESULT SetText(const std::string& text) = 0;
  // dispid 11. `done` of `total` (total <= 0: no measured progress).
  virtual HRESULT SetProgress(LONG done, LONG total) = 0;
  // dispid 12. The reporter whose reports the window lists.
  virtual HRESULT get_ErrorReporter(IErrorReporter** out) = 0;
};

struct IProgressWindow : IDispatch {
  static constexpr IID kIid = MakeGuid("{5750E724-98E6-4C39-9850-3AEEBF3A9404}");

  // dispid 20. The window the progress window opens over (a ui::WindowHandle as a LONG).
  virtual HRESULT get_OwnerWindow(LONG* out) = 0;
  virtual HRESULT put_OwnerWindow(LONG window) = 0;
  // dispid 21. The status line.
  virtual HRESULT SetStatusText(const std::string& text) = 0;
  // dispid 22. Closes the window; S_FALSE when it is not open.
  virtual HRESULT Close() = 0;
};

struct ICancelQuery : IDispatch {
  static constexpr IID kIid = MakeGuid("{CB932D2A-74FB-47B7-AFBD-E0DC20EC5FFA}");

  // dispid 30. TRUE once the user pressed Cancel in the open window (until the next Begin).
  // With `process_events` non-zero the events waiting in the loop are delivered first, so
  // that a press of Cancel during long work is seen.
  virtual HRESULT IsCancelled(LONG process_events, VARIANT_BOOL* out) = 0;
};

const DispatchTable<IProgressMonitor>& GetDispatchTable(IProgressMonitor*);
const DispatchTable<IProgressSink>& GetDispatchTable(IProgressSink*);
const DispatchTable<IProgressWindow>& GetDispatchTable(IProgressWindow*);
const DispatchTable<ICancelQuery>& GetDispatchTable(ICancelQuery*);
const DispatchTable<IErrorReporter>& GetDispatchTable(IErrorReporter*);
