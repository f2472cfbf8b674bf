// The one event loop of the user-interface thread: events, posted tasks and timers are
// delivered in order, one at a time, never from another thread.
#pragma once

#include <cstdint>
#include <functional>

#include "ui/key.h"

namespace ui {

enum class TimerId : std::int32_t { kNone = 0 };

class EventLoop {
 public:
  // Delivers events until Quit; answers Quit's exit code.
  virtual int Run() = 0;
  // Ends Run once the event being delivered is done.
  virtual void Quit(int exit_code) = 0;
  // Runs `task` later, after what is already waiting.
  virtual void Post(std::function<void()> task) = 0;
  // Calls `tick` every `interval_ms` milliseconds until stopped.
  virtual TimerId StartTimer(int interval_ms, std::function<void()> tick) = 0;
  virtual void StopTimer(TimerId timer) = 0;
  // Sees every key event before its window does; answering true consumes it. Empty: none.
  virtual void SetKeyFilter(std::function<bool(const KeyEvent&)> filter) = 0;
  // Called each time nothing is left to deliver. Empty: none.
  virtual void SetIdleHandler(std::function<void()> idle) = 0;
  // Delivers what is waiting now without waiting for more, so that long work on the
  // user-interface thread can notice a Cancel.
  virtual void ProcessPending() = 0;

 protected:
  ~EventLoop() = default;
};

}  // namespace ui
