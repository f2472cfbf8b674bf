// SessionView: the window that shows a session, as the session sees it. The shell's session
// window implements it. The session's link to its view is weak: a view that is destroyed is
// never reached again, whichever of the two goes first.
#pragma once

#include <memory>
#include <string>

namespace tessaron {

class CSession;

class SessionView {
 public:
  // Asks the window to close itself (it may do so at once, or later); the session sends it
  // once, when the session is destroyed.
  virtual void RequestClose() = 0;
  // Sets the window's title text (the path of the rating file, after an open).
  virtual void SetTitle(const std::string& text) = 0;

 protected:
  SessionView() = default;
  SessionView(const SessionView&) = delete;
  SessionView& operator=(const SessionView&) = delete;
  ~SessionView() = default;

  // Ends the session's link to this view. A view calls it first in its destructor, so that
  // nothing reaches the parts already destroyed; the base's destruction ends it at the latest.
  void DetachFromSession() { alive_.reset(); }

 private:
  friend class CSession;
  // Expires when the view is destroyed (or detached); the session holds it weakly.
  std::shared_ptr<const char> alive_ = std::make_shared<const char>('\0');
};

}  // namespace tessaron
