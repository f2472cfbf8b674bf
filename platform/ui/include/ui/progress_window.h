// Progress windows: a title, a step text, a status line, a bar, a list of error reports, a
// final text and a Cancel button. A progress window is a top-level window (destroyed as a
// window); a close request by the user destroys it.
#pragma once

#include <string_view>

#include "ui/window.h"

namespace ui {

class ProgressWindows {
 public:
  // A new progress window over `owner` (kNone: none), shown.
  virtual WindowHandle OpenProgress(WindowHandle owner, std::string_view title) = 0;
  virtual void SetStep(WindowHandle w, std::string_view text) = 0;
  virtual void SetStatus(WindowHandle w, std::string_view text) = 0;
  // `done` of `total`; a total of 0 or less shows no measured progress.
  virtual void SetProgress(WindowHandle w, long done, long total) = 0;
  // Adds an error report to the window's list.
  virtual void AddReport(WindowHandle w, std::string_view text) = 0;
  // Shows the final text; the window stays open, with its reports, until the user closes it.
  virtual void SetFinalText(WindowHandle w, std::string_view text) = 0;
  // True once the user pressed Cancel.
  virtual bool CancelRequested(WindowHandle w) const = 0;

 protected:
  ~ProgressWindows() = default;
};

}  // namespace ui
