// Page updates: a page's Results rebuilt from its sources after they changed.
#include "common/base_calls.h"
#include "session/session.h"

namespace tessaron {

int CSession::UpdatePage(const std::string& page_name) {
  ComPtr<IAnalysisData> page = GetPage(page_name);
  if (!page) {
    SetError("AnalysisDataNotFound");
    return 0;
  }
  VARIANT_BOOL merged = VARIANT_FALSE;
  Check<IAnalysisData>(page->MergeData(&merged));
  return merged != VARIANT_FALSE ? 1 : 0;
}

}  // namespace tessaron
