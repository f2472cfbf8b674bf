// What the command groups take from the program (the Application implements it): what its
// windows take, and the active rating with its window, the dialogs that ask the user, and the
// follow-up after a change.
#pragma once

#include <string>

#include "base/object_map.h"
#include "shell/windows/main_frame.h"
#include "shell/windows/window_host.h"

namespace tessaron {

class CommandHost : public WindowHost {
 public:
  // The session of the active session window; null when no rating is open.
  virtual CSession* GetActiveSession() const = 0;
  // The window that shows `session`; null when none does.
  virtual SessionWindow* WindowOf(const CSession* session) const = 0;
  // Runs the page `page` of the dialogs folder modally with `caption`; the page sees
  // `objects` with "Application" and, with a rating open, its "FlowData". True when the page
  // accepted. Raises when no dialog can be made or the page is refused.
  virtual bool ShowHtmlDialog(const std::string& page, const std::string& caption,
                              IObjectMap* objects) = 0;
  // The text input dialog: the text it holds at the end, accepted or not.
  virtual std::string ShowTextInputDialog(const std::string& caption, const std::string& label,
                                          const std::string& text, SHORT multiline) = 0;
  // Saves `session` to its own file (a failure shows one box saying why) and shows its page
  // again: 1; 0 for null.
  virtual int UpdateRating(CSession* session) = 0;

 protected:
  ~CommandHost() = default;
};

}  // namespace tessaron
