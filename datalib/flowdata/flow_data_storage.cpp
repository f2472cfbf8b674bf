// FlowData's settings collection, its storage, and the members that move values through
// other Base objects (sample tables, parameter collections).
#include "flowdata/flow_data_object.h"

#include "base/sample_table.h"
#include "base/type_library.h"
#include "com/runtime.h"
#include "common/storage_persistence.h"
#include "flowdata/flow_data_settings.h"
#include "text/ascii.h"

namespace tessaronlib {
namespace {

constexpr const char* kPowerNames[3] = {"Power1", "Power2", "Power3"};
constexpr const char* kQuadNames[3] = {"Quad1", "Quad2", "Quad3"};

}  // namespace

HRESULT FlowData::get_Settings(IDispatch** out) {
  if (!out) return E_POINTER;
  *out = settings_.As<IDispatch>().detach();
  return S_OK;
}

HRESULT FlowData::put_Settings(IDispatch* settings) {
  if (!settings) return E_POINTER;
  auto collection = QueryAs<ICollection>(settings);
  if (!collection) return E_NOINTERFACE;
  settings_ = collection;
  return S_OK;
}

HRESULT FlowData::Save(IStorage* storage, VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  *result = VARIANT_FALSE;
  if (!storage) return S_OK;
  ComPtr<ICollection> geo;
  HRESULT hr = StoreSettings(fields_, settings_.get(), &geo);
  if (FAILED(hr)) return hr;
  geo_file_ = geo;
  // Only a save that answered exactly S_OK counts.
  hr = SaveObjectToStorage(settings_.get(), storage, "Settings");
  if (hr != S_OK) return FAILED(hr) ? hr : S_OK;
  // A settings object kept as a storage lets go of it, so the caller may close it.
  if (auto persist = settings_.As<IPersistStorage>()) persist->HandsOffStorage();
  *result = VARIANT_TRUE;
  return S_OK;
}

HRESULT FlowData::Load(IStorage* storage, VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  *result = VARIANT_FALSE;
  if (!storage) return S_OK;
  auto loaded = LoadObjectFromStorage(storage, "Settings");
  auto settings = QueryAs<ICollection>(loaded.get());
  if (!settings) return S_OK;
  ComPtr<ICollection> geo;
  HRESULT hr = settings->GetOrAddChild("GeoFile", geo.put());
  if (FAILED(hr)) return hr;
  if (!geo) return E_POINTER;
  FlowDataFields next = fields_;
  if (FAILED(hr = LoadSettingsFields(settings.get(), geo.get(), &next))) return hr;
  settings_ = settings;
  geo_file_ = geo;
  fields_ = std::move(next);
  if (auto persist = settings_.As<IPersistStorage>()) persist->HandsOffStorage();
  *result = VARIANT_TRUE;
  return S_OK;
}

HRESULT FlowData::PutIrregularSampleTable(IDispatch* table_object, VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  *result = VARIANT_FALSE;
  auto table = QueryAs<ISampleTable>(table_object);
  if (!table) return table_object ? E_NOINTERFACE : E_POINTER;
  auto columns = table.As<ISampleColumns>();
  if (!columns) return E_NOINTERFACE;
  LONG count = 0;
  HRESULT hr = columns->get_Count(&count);
  if (FAILED(hr)) return hr;
  ComPtr<ISampleColumn> x_column, y_column;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<ISampleColumn> column;
    std::string name;
    if (FAILED(hr = columns->get_Item(Variant(i), column.put()))) return hr;
    if (!column) continue;
    if (FAILED(hr = column->get_Name(&name))) return hr;
    // The first column of each name, ignoring case, is the one read.
    if (!x_column && text::EqualsIgnoreCase(name, "X")) x_column = column;
    if (!y_column && text::EqualsIgnoreCase(name, "Y")) y_column = column;
  }
  if (!x_column || !y_column) {
    SetError("NoPointColumnsFound");
    return S_OK;
  }
  LONG rows = 0;
  if (FAILED(hr = table->get_Count(&rows))) return hr;
  if (rows <= 0) {
    SetError("NoSamplesFound");
    return S_OK;
  }
  ComPtr<IDoubleArray> xs, ys;
  if (FAILED(hr = x_column->GetValues("m", xs.put())) ||
      FAILED(hr = y_column->GetValues("m", ys.put()))) {
    return hr;
  }
  if (!xs || !ys) return E_POINTER;
  LONG nx = 0, ny = 0;
  double* x = nullptr;
  double* y = nullptr;
  if (FAILED(hr = xs->get_Count(&nx)) || FAILED(hr = ys->get_Count(&ny)) ||
      FAILED(hr = xs->DataPtr(&x)) || FAILED(hr = ys->DataPtr(&y))) {
    return hr;
  }
  if (nx != rows || ny != rows || !x || !y) return E_UNEXPECTED;
  std::vector<SectionPoint> points(static_cast<std::size_t>(rows));
  for (LONG r = 0; r < rows; ++r) points[r] = {x[r], y[r]};
  fields_.points = std::move(points);
  *result = VARIANT_TRUE;
  return S_OK;
}

HRESULT FlowData::GetParameters(LONG index, const char* const names[3], bool power,
                                IDispatch** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  const StageAreaEquation* eq = Equation(index);
  if (!eq) return S_OK;
  auto collection = CreateComObject<ICollection>(base::kClsidCollection);
  if (!collection) return REGDB_E_CLASSNOTREG;
  const double values[3] = {power ? eq->coeff : eq->a, power ? eq->offset : eq->b,
                            power ? eq->power : eq->c};
  for (int k = 0; k < 3; ++k) {
    const HRESULT hr = collection->put_Item(Variant(names[k]), Variant(values[k]));
    if (FAILED(hr)) return hr;
  }
  *out = collection.As<IDispatch>().detach();
  return S_OK;
}

HRESULT FlowData::PutParameters(LONG index, const char* const names[3], bool power,
                                IDispatch* parameters) {
  StageAreaEquation* eq = Equation(index);
  if (!eq) return S_OK;
  auto collection = QueryAs<ICollection>(parameters);
  if (!collection) return parameters ? E_NOINTERFACE : E_POINTER;
  double values[3];
  for (int k = 0; k < 3; ++k) {
    Variant got;
    HRESULT hr = collection->GetValue(Variant(names[k]), Variant(0.0), &got);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = VariantToDouble(got, &values[k]))) return hr;
  }
  double* target[3] = {power ? &eq->coeff : &eq->a, power ? &eq->offset : &eq->b,
                       power ? &eq->power : &eq->c};
  for (int k = 0; k < 3; ++k) *target[k] = values[k];
  return S_OK;
}

HRESULT FlowData::get_PowerParameters(LONG index, IDispatch** out) {
  return GetParameters(index, kPowerNames, true, out);
}
HRESULT FlowData::put_PowerParameters(LONG index, IDispatch* parameters) {
  return PutParameters(index, kPowerNames, true, parameters);
}
HRESULT FlowData::get_QuadraticParameters(LONG index, IDispatch** out) {
  return GetParameters(index, kQuadNames, false, out);
}
HRESULT FlowData::put_QuadraticParameters(LONG index, IDispatch* parameters) {
  return PutParameters(index, kQuadNames, false, parameters);
}

}  // namespace tessaronlib
