// The boundary of every window event handler: the toolkit calls the windows' handlers from its
// own callbacks, where an exception would end the program. What a handler raises is shown in
// one error box and goes no further.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace tessaron {

// Shows the error box of an event that failed: caption "Error", the error's description.
void ShowEventError(const std::exception& error);

// Runs `handler`; what it raises is shown by ShowEventError. True when it returned normally.
template <class Handler>
bool RunEventHandler(Handler&& handler) noexcept {
  try {
    handler();
    return true;
  } catch (const std::exception& e) {
    try {
      ShowEventError(e);
    } catch (...) {  // the box itself failed: nothing more can be shown
    }
  } catch (...) {
    try {
      ShowEventError(std::runtime_error("an unknown error"));
    } catch (...) {
    }
  }
  return false;
}

}  // namespace tessaron
