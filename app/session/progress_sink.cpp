/*
 * Reduces progress to whole percentages, sent to an optional sink only when they change;
 * ReportPart turns a count into a percentage for Report.
 */
#include "session/progress_sink.h"

#include <algorithm>
#include <limits>

namespace tessaron {

void PercentProgress::Report(int percent) {
  if (!sink_ || percent == last_) return;
  last_ = percent;
  sink_->SetProgress(percent, 100);
}

void PercentProgress::ReportPart(std::int64_t done, std::int64_t total) {
  if (total <= 0) return;
  done = std::clamp<std::int64_t>(done, 0, total);
  // Up to this bound done * 100 cannot overflow, as done never exceeds total; larger totals divide
  // by total / 100 instead, and truncating that divisor can push the result past 100.
  constexpr std::int64_t kExact = std::numeric_limits<std::int64_t>::max() / 100;
  const std::int64_t percent = total <= kExact ? done * 100 / total : done / (total / 100);
  Report(static_cast<int>(std::min<std::int64_t>(percent, 100)));
}

}  // namespace tessaron
