// FlowData's stage-area tables, checks and texts: the COM side of the numerical core.
#include "flowdata/flow_data_object.h"

#include "common/base_calls.h"
#include "flowdata/stage_area_table.h"

namespace tessaronlib {

using namespace base_calls;

namespace {

// A new "Stage"/"Area" table without rows.
ComPtr<ISampleTable> NewStageAreaTable() { return MakeTable({{"Stage", "m"}, {"Area", "m2"}}); }

// Fills `table` from NewStageAreaTable with `rows` and hands it out in *out; raises
// E_OUTOFMEMORY for nullopt (more rows than the table takes).
void HandOut(ISampleTable* table, const std::optional<StageAreaRows>& rows, IDispatch** out) {
  // nullopt means the span needs more rows than MaxAddRows allows. Throwing here, before the *out
  // assignment below, leaves *out as the caller set it, which is null in both getters in this
  // file.
  if (!rows) throw ComError(E_OUTOFMEMORY, IFlowData::kIid, "too many rows for one table");
  // An empty row set still hands out the table, with its two columns and no rows, so a geometry
  // without dimensions gives an empty table rather than none.
  if (rows->size() > 0) {
    // AddRows runs first so that both columns have rows for WriteColumn to fill. The columns are
    // then found by the names NewStageAreaTable gave them.
    AddRows(table, static_cast<std::int64_t>(rows->size()));
    WriteColumn(RequireColumn(table, "Stage").get(), rows->stage);
    WriteColumn(RequireColumn(table, "Area").get(), rows->area);
  }
  *out = Require<IDispatch>(table).detach();
}

}  // namespace

HRESULT FlowData::GetGeometryBasedSampleTable(IDispatch** table) {
  if (!table) return E_POINTER;
  *table = nullptr;
  // With no geometry chosen there is no table at all. Any other type value, including unknown
  // ones, goes on and gets a table, though it may be empty.
  if (fields_.geometry_type == kGeometryNone) return S_OK;
  return FlowDataBoundary([&] {
    ComPtr<ISampleTable> t = NewStageAreaTable();
    // The row limit comes from the table itself and is passed to GeometryRows, which answers
    // nullopt instead of building more rows than this.
    const std::size_t max_rows = static_cast<std::size_t>(MaxAddRows(t.get()));
    HandOut(t.get(), GeometryRows(fields_.geometry_type, fields_.dims, fields_.points, max_rows),
            table);
    return S_OK;
  });
}

HRESULT FlowData::GetEquationBasedSampleTable(IDispatch** table) {
  if (!table) return E_POINTER;
  *table = nullptr;
  // EquationsOk sorts fields_.equations in place and records error_ on failure. So this getter
  // reorders the stored list, and a failing set returns S_OK with a null table and the error key
  // set.
  if (fields_.equations.empty() || !EquationsOk()) return S_OK;
  return FlowDataBoundary([&] {
    ComPtr<ISampleTable> t = NewStageAreaTable();
    const std::size_t max_rows = static_cast<std::size_t>(MaxAddRows(t.get()));
    HandOut(t.get(), EquationRows(fields_.equations, max_rows), table);
    return S_OK;
  });
}

HRESULT FlowData::CheckPoints(VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  bool ok = true;
  // Starts at 1 to compare each point with the one before it. Because the test is strict, equal x
  // values pass. Each pair out of order calls SetError again with the same key. Zero or one point
  // gives true. A passing run does not clear an earlier error.
  for (std::size_t i = 1; i < fields_.points.size(); ++i) {
    if (fields_.points[i].x < fields_.points[i - 1].x) {
      SetError("AllSectionPointsMustBeInOrder");
      ok = false;
    }
  }
  *result = ToVariantBool(ok);
  return S_OK;
}

HRESULT FlowData::StageAreaEquationOk(LONG index, VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  *result = VARIANT_TRUE;
  // Equation answers null for an index out of range, which leaves TRUE and records nothing.
  // CheckEquation gets the 1-based equation number (index + 1), which becomes the error's first
  // parameter.
  if (const StageAreaEquation* eq = Equation(index)) {
    if (auto error = CheckEquation(*eq, index + 1)) {
      // error_ is only written on failure, so a passing check keeps whatever error was recorded
      // before.
      error_ = std::move(*error);
      *result = VARIANT_FALSE;
    }
  }
  return S_OK;
}

bool FlowData::EquationsOk() {
  // Sorting by lowest stage must come before CheckSortedEquations. Because it rewrites the stored
  // list, the indexes that callers use for the equations change afterwards.
  SortEquationsByStageMin(&fields_.equations);
  auto error = CheckSortedEquations(fields_.equations);
  if (error) error_ = std::move(*error);
  return !error;
}

HRESULT FlowData::AllStageAreaEquationsOk(VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  *result = ToVariantBool(EquationsOk());
  return S_OK;
}

HRESULT FlowData::get_EquationString(LONG index, std::string* out) {
  if (!out) return E_POINTER;
  const StageAreaEquation* eq = Equation(index);
  *out = eq ? EquationText(*eq) : std::string();
  return S_OK;
}

HRESULT FlowData::GetStageAreaEquationSummary(std::string* out) {
  if (!out) return E_POINTER;
  *out = "Stage-Area Equations";
  return S_OK;
}

HRESULT FlowData::GetGeometrySummary(std::string* out) {
  if (!out) return E_POINTER;
  const char* name = "None";
  switch (fields_.geometry_type) {
    case kGeometryIrregular:
      name = "Irregular";
      break;
    case kGeometryTrapezoid:
      name = "Trapezoid";
      break;
    case kGeometryRound:
      name = "Round";
      break;
    case kGeometryEllipse:
      name = "Ellipse";
      break;
    // Any other value, including kGeometryNone, -1 and unknown numbers, falls through to "None".
    default:
      break;
  }
  *out = std::string("Geometry: ") + name;
  return S_OK;
}

}  // namespace tessaronlib
