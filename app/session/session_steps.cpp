// The step status ("Feedback") and the pass that checks every step of the workflow.
#include "common/base_calls.h"
#include "session/session.h"
#include "text/ascii.h"

namespace tessaron {

using namespace base_calls;

// Each call adds one more message under the page's child, so messages pile up until CheckAllSteps
// clears the step status; two calls for "Analysis" leave two messages in call order.
void CSession::SetStepStatus(const std::string& page, int status, const std::string& error_code,
                             const std::string& command, const std::string& param1,
                             const std::string& param2, const std::string& param3) {
  ComPtr<ICollection> steps = Require<ICollection>(step_status_.get());
  ComPtr<ICollection> message = Child(Child(steps.get(), page).get(), "");
  Put(message.get(), "Status", Variant(LONG{status}));
  Put(message.get(), "ErrorCode", Variant(error_code));
  Put(message.get(), "Command", Variant(command));
  // Status, ErrorCode and Command are always written, and a parameter only when it is not empty.
  // So param1 "" with param2 "2024-01-01" gives "Status=0 ErrorCode=... Command=
  // Param2=2024-01-01".
  const struct {
    const char* key;
    const std::string& value;
  } params[] = {{"Param1", param1}, {"Param2", param2}, {"Param3", param3}};
  for (const auto& p : params) {
    if (!p.value.empty()) Put(message.get(), p.key, Variant(p.value));
  }
}

// Writes "Status" on the page's child itself, beside its messages; this is the value the step pass
// leaves as the step's result.
void CSession::SetStepState(const std::string& page, int status) {
  ComPtr<ICollection> steps = Require<ICollection>(step_status_.get());
  Put(Child(steps.get(), page).get(), "Status", Variant(LONG{status}));
}

// GetPage finds the page in any case, and the status is stored under the page's own name. So
// "continuousq" writes to "ContinuousQ". A missing page, or a page with no step check, returns 0
// and stores nothing.
int CSession::CheckStep(const std::string& page_name) {
  ComPtr<IAnalysisData> page = GetPage(page_name);
  if (!page) return 0;
  const std::string name = PageName(page.get());
  const auto is = [&](const char* standard) { return text::EqualsIgnoreCase(name, standard); };
  int result = 0;
  if (is("Stage-Area")) {
    result = CheckStageAreaStep();
  } else if (is("ContinuousQ")) {
    result = CheckContinuousQStep();
  } else if (is("InstantaneousQ")) {
    result = CheckInstantaneousQStep();
  } else if (!is("Analysis")) {
    return 0;
  }
  SetStepState(name, result);
  return result;
}

int CSession::CheckAllSteps() {
  // Clearing first means each pass starts from an empty status, so messages from earlier passes or
  // calls do not survive.
  Check<ICollection>(Require<ICollection>(step_status_.get())->Clear());
  ClearAnalysisResults();
  int passed = 1;
  // Every step is checked even after one fails, so each page gets its status; any nonzero result
  // makes the pass return 0.
  for (const char* page : {"Stage-Area", "ContinuousQ", "InstantaneousQ", "Analysis"}) {
    if (CheckStep(page) != 0) passed = 0;
  }
  return passed;
}

// The full analysis runs only when every step returned 0; otherwise the result is 0.
int CSession::CheckAndRunAnalysis() { return CheckAllSteps() == 1 ? RunFullAnalysis() : 0; }

}  // namespace tessaron
