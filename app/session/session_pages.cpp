// Page updates: a page's Results rebuilt from its sources after they changed, and the
// commands that change a page's sources and then update it.
#include "common/base_calls.h"
#include "session/column_display.h"
#include "session/page_calls.h"
#include "session/session.h"
#include "text/ascii.h"

namespace tessaron {

using namespace base_calls;
using namespace page_calls;

int CSession::UpdatePage(const std::string& page_name) {
  ComPtr<IAnalysisData> page = GetPage(page_name);
  if (!page) {
    SetError("AnalysisDataNotFound");
    return 0;
  }
  const std::string name = PageName(page.get());
  const auto is = [&](const char* standard) { return text::EqualsIgnoreCase(name, standard); };
  if (is("Stage-Area")) RebuildStageAreaSources();
  VARIANT_BOOL merged = VARIANT_FALSE;
  Check<IAnalysisData>(page->MergeData(&merged));
  if (ComPtr<IDataSession> results = ResultsOf(page.get())) {
    if (ComPtr<ISampleTable> table = TableAt(results.get(), 0)) ApplyDisplaySettings(table.get());
  }
  if (is("Stage-Area")) {
    UpdateStageAreaInformation(ResultsOf(page.get()).get());
  } else if (is("ContinuousQ")) {
    UpdateContinuousQSourceInformation(page.get());
    WriteContinuousQInformation(ResultsOf(page.get()).get());
  } else if (is("InstantaneousQ")) {
    UpdateInstantaneousQSourceInformation(page.get());
    WriteInstantaneousQInformation(ResultsOf(page.get()).get());
  }
  return merged != VARIANT_FALSE ? 1 : 0;
}

void CSession::ApplyDisplaySettings(ISampleTable* table) {
  if (!columns_) return;
  for (LONG c = 0; c < ColumnCount(table); ++c) {
    ComPtr<ISampleColumn> column = ColumnAt(table, c);
    if (auto settings = FindChild(columns_.get(), ColumnName(column.get()))) {
      ApplyColumnDisplaySettings(settings.get(), column.get());
    }
  }
}

int CSession::DeleteSource(const std::string& page_name, int index) {
  ComPtr<IAnalysisData> page = GetPage(page_name);
  if (!page) return 0;
  VARIANT_BOOL deleted = VARIANT_FALSE;
  Check<IAnalysisData>(page->DeleteSourceByIndex(index, &deleted));
  UpdatePage(page_name);
  return 1;
}

int CSession::ToggleUseSource(const std::string& page_name, int index) {
  ComPtr<IAnalysisData> page = GetPage(page_name);
  if (!page) return 0;
  const bool used = IsUsed(page.get(), index);
  const LONG count = SourceCount(page.get());
  // The Stage-Area page uses one source at a time. An index that names no source changes
  // nothing, so it switches nothing off either.
  if (!used && index >= 0 && index < count &&
      text::EqualsIgnoreCase(PageName(page.get()), "Stage-Area")) {
    for (LONG i = 0; i < count; ++i) Check<IAnalysisData>(page->put_UseSource(i, VARIANT_FALSE));
  }
  Check<IAnalysisData>(page->put_UseSource(index, used ? VARIANT_FALSE : VARIANT_TRUE));
  UpdatePage(page_name);
  return 1;
}

int CSession::SetMeasurementGroup(int index, int group) {
  ComPtr<IAnalysisData> page = Require<IAnalysisData>(GetPage("InstantaneousQ").get());
  Check<IAnalysisData>(page->put_GroupSource(index, group));
  UpdatePage("InstantaneousQ");
  return 1;
}

}  // namespace tessaron
