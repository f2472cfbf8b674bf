/*
 * Forwards progress to an optional monitor sink, dropping the sink's failures.
 */
#include "shell/commands/monitor_progress.h"

#include "com/error_info.h"

namespace tessaron {

void MonitorProgress::SetProgress(int value, int max) noexcept {
  if (!sink_) return;
  if (FAILED(sink_->SetProgress(value, max))) GetErrorInfo();
}

}  // namespace tessaron
