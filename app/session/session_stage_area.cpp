// The Stage-Area page: its two sources generated from FlowData (the geometry's table and the
// equations' table), rebuilt at every update with at most one in use, its summary, and the
// check of step 1.
#include <utility>

#include "base/type_library.h"
#include "base/units.h"
#include "common/base_calls.h"
#include "session/page_calls.h"
#include "session/session.h"
#include "text/ascii.h"

namespace tessaron {

using namespace base_calls;
using namespace page_calls;

namespace {

constexpr char kPage[] = "Stage-Area";
constexpr char kGeometrySource[] = "_stagearea_geometry_";
constexpr char kEquationsSource[] = "_stagearea_equations_";

// The generated source `name` of the page, added when missing and emptied (its information
// kept: its use and group survive); answers its index.
LONG ResetGeneratedSource(IAnalysisData* page, const std::string& name) {
  ComPtr<IDispatch> session;
  Check<IAnalysisData>(page->GetSourceSessionByName(name, session.put()));
  if (!session) {
    auto created = Create<IDataSession>(base::kClsidDataSession);
    Check<IAnalysisData>(page->AddSource(name, created.As<IDispatch>().get()));
  }
  Check<IAnalysisData>(page->ResetSource(name));
  LONG index = -1;
  Check<IAnalysisData>(page->SourceIndex(name, &index));
  return index;
}

// Makes `table` the raw table of source `name` and prepares its working table from it.
void FillSource(IAnalysisData* page, const std::string& name, ISampleTable* table) {
  ComPtr<IDispatch> session;
  Check<IAnalysisData>(page->GetSourceSessionByName(name, session.put()));
  auto session2 = Require<IDataSession2>(session.get());
  Check<IDataSession2>(session2->AddRaw(table));
  auto processor = Create<ISourceProcessor>(base::kClsidSourceProcessor);
  Check<ISourceProcessor>(processor->Process(session2.get()));
}

// The table FlowData's `member` builds; null when it gives none, and when it refuses one for
// a range of more rows than a table takes: that is no table as well, not a failure of every
// page update.
ComPtr<ISampleTable> StageAreaTable(IFlowData* flow_data,
                                    HRESULT (IFlowData::*member)(IDispatch**)) {
  ComPtr<IDispatch> table;
  const HRESULT hr = (flow_data->*member)(table.put());
  if (hr == E_OUTOFMEMORY) {
    DropErrorInfo();
    return nullptr;
  }
  Check<IFlowData>(hr);
  return QueryAs<ISampleTable>(table.get());
}

// Whether the named source exists and is in use.
bool SourceUsed(IAnalysisData* page, const std::string& name) {
  LONG index = -1;
  Check<IAnalysisData>(page->SourceIndex(name, &index));
  return index >= 0 && IsUsed(page, index);
}

}  // namespace

std::string CSession::GeometryCaption(LONG type) const {
  static const char* const kTypes[] = {"Irregular", "Trapezoid", "Round", "Ellipse"};
  const bool known = type >= 0 && type < static_cast<LONG>(std::size(kTypes));
  return GetString("GeometryType") + ": " + GetString(known ? kTypes[type] : "None");
}

int CSession::RebuildStageAreaSources() {
  RebuildGeometrySource();
  RebuildEquationsSource();
  if (ComPtr<IAnalysisData> page = GetPage(kPage)) {
    bool one_used = false;
    const LONG count = SourceCount(page.get());
    for (LONG i = 0; i < count; ++i) {
      if (!IsUsed(page.get(), i)) continue;
      if (one_used) Check<IAnalysisData>(page->put_UseSource(i, VARIANT_FALSE));
      one_used = true;
    }
  }
  return 1;
}

void CSession::RebuildGeometrySource() {
  ComPtr<IAnalysisData> page = GetPage(kPage);
  if (!page) return;
  IFlowData* flow_data = Require<IFlowData>(flow_data_.get()).get();
  const LONG index = ResetGeneratedSource(page.get(), kGeometrySource);
  LONG type = -1;
  Check<IFlowData>(flow_data->get_GeometryType(&type));
  Check<IAnalysisData>(page->put_SourceCaption(index, GeometryCaption(type)));
  ComPtr<ISampleTable> table = StageAreaTable(flow_data, &IFlowData::GetGeometryBasedSampleTable);
  if (table && ColumnCount(table.get()) > 0 && RowCount(table.get()) > 0) {
    FillSource(page.get(), kGeometrySource, table.get());
  } else {
    Check<IAnalysisData>(page->put_UseSource(index, VARIANT_FALSE));
  }
}

void CSession::RebuildEquationsSource() {
  ComPtr<IAnalysisData> page = GetPage(kPage);
  if (!page) return;
  IFlowData* flow_data = Require<IFlowData>(flow_data_.get()).get();
  const LONG index = ResetGeneratedSource(page.get(), kEquationsSource);
  // Captioned with or without equations: a listed source says what it is.
  std::string summary;
  Check<IFlowData>(flow_data->GetStageAreaEquationSummary(&summary));
  Check<IAnalysisData>(page->put_SourceCaption(index, summary));
  LONG equations = 0;
  Check<IFlowData>(flow_data->get_EquationCount(&equations));
  if (equations <= 0) {
    Check<IAnalysisData>(page->put_UseSource(index, VARIANT_FALSE));
    return;
  }
  ComPtr<ISampleTable> table = StageAreaTable(flow_data, &IFlowData::GetEquationBasedSampleTable);
  if (table) FillSource(page.get(), kEquationsSource, table.get());
}

void CSession::UpdateStageAreaInformation(IDataSession* results) {
  ComPtr<ICollection> summary = EmptiedSummary(InfoOf(results).get());
  ComPtr<ICollection> parameters = Child(summary.get(), "Parameters");
  if (ComPtr<ISampleTable> table = TableAt(results, 0)) {
    AddColumnRangeEntry(table.get(), parameters.get(), "Stage");
    AddColumnRangeEntry(table.get(), parameters.get(), "Area");
  }
  // FlowData keeps its limits in metres; the page shows its lengths in the distance unit.
  IFlowData* flow_data = Require<IFlowData>(flow_data_.get()).get();
  double min = 0.0, max = 0.0;
  Check<IFlowData>(flow_data->get_MinStage(&min));
  Check<IFlowData>(flow_data->get_MaxStage(&max));
  if (min < 0.0 && max < 0.0) return;
  std::string unit;
  Check<IFlowData>(flow_data->get_DistanceUnit(&unit));
  const ComPtr<IUnit> metre = UnitNamed(Create<IUnitManager>(base::kClsidUnitManager).get(), "m");
  UnitFactors shown;
  try {
    shown = ConversionInto(metre.get(), unit);
  } catch (const ComError&) {
    DropErrorInfo();  // a distance unit that is no length: the limits as stored
    unit = "m";
  }
  ComPtr<ICollection> limits = Child(summary.get(), "StageLimits");
  Put(limits.get(), "Min", Variant(min * shown.scale + shown.offset));
  Put(limits.get(), "Max", Variant(max * shown.scale + shown.offset));
  Put(limits.get(), "Unit", Variant(unit));
}

std::string CSession::UndeletableSourceMessage(const std::string& page_name, int index) {
  ComPtr<IAnalysisData> page = GetPage(page_name);
  if (!page || !text::EqualsIgnoreCase(PageName(page.get()), kPage)) return {};
  for (const auto& [name, key] : {std::pair{kGeometrySource, "GeometrySourceNotDeletable"},
                                  std::pair{kEquationsSource, "EquationsSourceNotDeletable"}}) {
    LONG generated = -1;
    Check<IAnalysisData>(page->SourceIndex(name, &generated));
    if (generated >= 0 && generated == index) return key;
  }
  return {};
}

int CSession::CheckStageAreaStep() {
  const std::string caption = GetString("StageArea");
  ComPtr<IAnalysisData> page = GetPage(kPage);
  IFlowData* flow_data = Require<IFlowData>(flow_data_.get()).get();
  const bool geometry_used = page && SourceUsed(page.get(), kGeometrySource);
  const bool equations_used = page && SourceUsed(page.get(), kEquationsSource);
  LONG equations = 0;
  Check<IFlowData>(flow_data->get_EquationCount(&equations));

  // A FlowData check that failed, as a message leading to the place where it is fixed.
  const auto report = [&](const char* command) {
    std::string p1, p2, p3, key;
    Check<IFlowData>(flow_data->get_Error(&p1, &p2, &p3, &key));
    SetStepStatus(kPage, 1, key, command, p1, p2, p3);
  };
  const auto equations_fail = [&] {
    VARIANT_BOOL ok = VARIANT_TRUE;
    Check<IFlowData>(flow_data->AllStageAreaEquationsOk(&ok));
    if (ok != VARIANT_FALSE) return false;
    report("ShowStageAreaEquations");
    return true;
  };

  // Data: Results rows that hold both columns (a table imported without them is none).
  ComPtr<ISampleTable> table =
      page && SourceCount(page.get()) > 0 ? ResultsTable(page.get()) : nullptr;
  if (!table || RowCount(table.get()) <= 0 || !FindColumn(table.get(), "Stage") ||
      !FindColumn(table.get(), "Area")) {
    SetStepStatus(kPage, 1, "Step1NoDataFound", "OpenFile Stage-Area", caption);
    // Equations that failed FlowData's checks gave no table: say why.
    if (equations_used && equations > 0) equations_fail();
    return -1;
  }

  int result = 0;
  if (geometry_used) {
    if (!equations_used) return 0;
    if (equations > 0) {
      SetStepStatus(kPage, 1, "SelectGeometryOrEquations", "SelectPage Stage-Area", caption);
      result = 1;
    }
  }
  if (equations_used) {
    if (equations > 0 && equations_fail()) result = 1;
    VARIANT_BOOL geometry_ok = VARIANT_TRUE;
    Check<IFlowData>(flow_data->IsGeometryOk(&geometry_ok));
    if (geometry_ok == VARIANT_FALSE) {
      report("ShowGeometry");
      result = 1;
    }
  }
  return result;
}

}  // namespace tessaron
