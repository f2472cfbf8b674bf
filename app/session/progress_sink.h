// Progress of a long operation (a file import), as the session layer reports it. The shell
// adapts its progress window to IProgressSink; every operation that takes a sink also takes
// null for none.
#pragma once

#include <cstdint>

namespace tessaron {

class IProgressSink {
 public:
  virtual ~IProgressSink() = default;
  // The operation has done `value` of `max`. Progress is advisory: a sink never raises, and
  // a failure of its own display is its own affair.
  virtual void SetProgress(int value, int max) noexcept = 0;
};

// Reports whole percentages (of 100) to a sink, each only when it differs from the last one
// reported, so an operation reports at most 101 times.
class PercentProgress {
 public:
  explicit PercentProgress(IProgressSink* sink) : sink_(sink) {}

  // Reports `percent` of 100 unless it is the last value reported.
  void Report(int percent);
  // Reports done x 100 / total in whole percent, truncated, kept within 0 to 100; nothing
  // when total is not positive.
  void ReportPart(std::int64_t done, std::int64_t total);

 private:
  IProgressSink* sink_;
  int last_ = -1;
};

}  // namespace tessaron
