// FlowData's stage-area tables, checks and texts: the COM side of the numerical core.
#include "flowdata/flow_data_object.h"

#include <cstring>
#include <new>

#include "base/sample_table.h"
#include "base/type_library.h"
#include "com/runtime.h"
#include "flowdata/stage_area_table.h"

namespace tessaronlib {
namespace {

// Writes a whole column at once from `values`.
HRESULT PutColumn(ISampleColumns* columns, const char* name, const std::vector<double>& values) {
  ComPtr<ISampleColumn> column;
  HRESULT hr = columns->get_Item(Variant(name), column.put());
  if (FAILED(hr)) return hr;
  if (!column) return E_UNEXPECTED;
  auto array = CreateComObject<IDoubleArray>(base::kClsidDoubleArray);
  if (!array) return REGDB_E_CLASSNOTREG;
  if (FAILED(hr = array->Size(static_cast<LONG>(values.size())))) return hr;
  double* data = nullptr;
  if (FAILED(hr = array->DataPtr(&data))) return hr;
  if (!values.empty()) std::memcpy(data, values.data(), values.size() * sizeof(double));
  return column->PutValues("", array.get());
}

}  // namespace

HRESULT FlowData::NewTable(ComPtr<ISampleTable>* out, std::size_t* max_rows) {
  auto table = CreateComObject<ISampleTable>(base::kClsidSampleTable);
  auto structure = CreateComObject<ISampleStructure>(base::kClsidSampleStructure);
  if (!table || !structure) return REGDB_E_CLASSNOTREG;
  HRESULT hr;
  if (FAILED(hr = structure->AddColumn("Stage", "m")) ||
      FAILED(hr = structure->AddColumn("Area", "m2")) ||
      FAILED(hr = table->SetStructure(structure.get(), "Samples"))) {
    return hr;
  }
  ComPtr<ISampleLayout> layout;
  LONG row_size = 0;
  if (FAILED(hr = table->get_Layout(layout.put()))) return hr;
  if (!layout) return E_NOINTERFACE;
  if (FAILED(hr = layout->get_RowSize(&row_size))) return hr;
  if (row_size <= 0) return E_UNEXPECTED;
  *max_rows = static_cast<std::size_t>(INT32_MAX) / static_cast<std::size_t>(row_size);
  *out = std::move(table);
  return S_OK;
}

HRESULT FlowData::FillTable(ISampleTable* table, const StageAreaRows& rows, IDispatch** out) {
  HRESULT hr;
  if (rows.size() > 0) {
    ComPtr<ISampleLayout> layout;
    LONG row_size = 0;
    if (FAILED(hr = table->get_Layout(layout.put()))) return hr;
    if (!layout) return E_NOINTERFACE;
    if (FAILED(hr = layout->get_RowSize(&row_size))) return hr;
    const std::size_t bytes = rows.size() * static_cast<std::size_t>(row_size);
    if (row_size <= 0 || bytes / rows.size() != static_cast<std::size_t>(row_size) ||
        bytes > static_cast<std::size_t>(INT32_MAX)) {
      return E_OUTOFMEMORY;
    }
    {
      std::vector<std::uint8_t> buffer(bytes, 0);
      if (FAILED(hr = table->AddSamples(buffer.data(), static_cast<LONG>(bytes)))) return hr;
    }
    ComPtr<ISampleColumns> columns = QueryAs<ISampleColumns>(table);
    if (!columns) return E_NOINTERFACE;
    if (FAILED(hr = PutColumn(columns.get(), "Stage", rows.stage)) ||
        FAILED(hr = PutColumn(columns.get(), "Area", rows.area))) {
      return hr;
    }
  }
  *out = QueryAs<IDispatch>(table).detach();
  return S_OK;
}

HRESULT FlowData::GetGeometryBasedSampleTable(IDispatch** table) {
  if (!table) return E_POINTER;
  *table = nullptr;
  if (fields_.geometry_type == kGeometryNone) return S_OK;
  try {
    ComPtr<ISampleTable> t;
    std::size_t max_rows = 0;
    if (const HRESULT hr = NewTable(&t, &max_rows); FAILED(hr)) return hr;
    const auto rows = GeometryRows(fields_.geometry_type, fields_.dims, fields_.points, max_rows);
    if (!rows) return E_OUTOFMEMORY;
    return FillTable(t.get(), *rows, table);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT FlowData::GetEquationBasedSampleTable(IDispatch** table) {
  if (!table) return E_POINTER;
  *table = nullptr;
  if (fields_.equations.empty()) return S_OK;
  VARIANT_BOOL ok = VARIANT_FALSE;
  HRESULT hr = AllStageAreaEquationsOk(&ok);
  if (FAILED(hr) || ok == VARIANT_FALSE) return hr;
  try {
    ComPtr<ISampleTable> t;
    std::size_t max_rows = 0;
    if (FAILED(hr = NewTable(&t, &max_rows))) return hr;
    const auto rows = EquationRows(fields_.equations, max_rows);
    if (!rows) return E_OUTOFMEMORY;
    return FillTable(t.get(), *rows, table);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT FlowData::CheckPoints(VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  bool ok = true;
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
  if (const StageAreaEquation* eq = Equation(index)) {
    if (auto error = CheckEquation(*eq, index + 1)) {
      error_ = std::move(*error);
      *result = VARIANT_FALSE;
    }
  }
  return S_OK;
}

HRESULT FlowData::AllStageAreaEquationsOk(VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  SortEquationsByStageMin(&fields_.equations);
  auto error = CheckSortedEquations(fields_.equations);
  if (error) error_ = std::move(*error);
  *result = ToVariantBool(!error);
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
    default:
      break;
  }
  *out = std::string("Geometry: ") + name;
  return S_OK;
}

}  // namespace tessaronlib
