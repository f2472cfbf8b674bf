// The progress monitor's sink as the session layer and the readers report progress to it.
#pragma once

#include "base/progress.h"
#include "com/com_ptr.h"
#include "session/progress_sink.h"

namespace tessaron {

class MonitorProgress final : public IProgressSink {
 public:
  // `sink` (the monitor's ::IProgressSink) may be null: nothing is shown.
  explicit MonitorProgress(::IProgressSink* sink) : sink_(sink) {}

  // Shows `value` of `max` in the progress window; a failure of the window is dropped, as
  // progress is advisory.
  void SetProgress(int value, int max) noexcept override;

 private:
  ComPtr<::IProgressSink> sink_;
};

}  // namespace tessaron
