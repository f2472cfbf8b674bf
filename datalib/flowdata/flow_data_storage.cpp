// FlowData's settings collection, its storage, and the members that move values through
// other Base objects (sample tables, parameter collections).
#include "flowdata/flow_data_object.h"

#include "base/sample_table.h"
#include "base/type_library.h"
#include "common/base_calls.h"
#include "common/storage_persistence.h"
#include "flowdata/flow_data_settings.h"

namespace tessaronlib {

using namespace base_calls;

namespace {

// Index k of each list names the value at position k: Power1 is coeff, Power2 offset, Power3
// power, and Quad1 is a, Quad2 b, Quad3 c.
constexpr const char* kPowerNames[3] = {"Power1", "Power2", "Power3"};
constexpr const char* kQuadNames[3] = {"Quad1", "Quad2", "Quad3"};

}  // namespace

// Hands out an added reference to the same root on every call, so two calls compare equal until
// put_Settings or Load replaces it.
HRESULT FlowData::get_Settings(IDispatch** out) {
  if (!out) return E_POINTER;
  *out = settings_.As<IDispatch>().detach();
  return S_OK;
}

// Only the root changes. fields_ and geo_file_ stay as they were until the next Save or Load.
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
  return FlowDataBoundary([&] {
    // The fields are written into the root before it is persisted, so the stream holds fields_ as
    // they are at this call.
    geo_file_ = WriteSettings(fields_, settings_.get());
    // Only a save that answered exactly S_OK counts.
    const HRESULT hr = SaveObjectToStorage(settings_.get(), storage, "Settings");
    // A success code other than S_OK, such as S_FALSE, answers S_OK with *result still false. A
    // failure code is answered as it is.
    if (hr != S_OK) return FAILED(hr) ? hr : S_OK;
    // A settings object kept as a storage lets go of it, so the caller may close it.
    if (auto persist = settings_.As<IPersistStorage>()) persist->HandsOffStorage();
    *result = VARIANT_TRUE;
    return S_OK;
  });
}

HRESULT FlowData::Load(IStorage* storage, VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  *result = VARIANT_FALSE;
  if (!storage) return S_OK;
  // A missing "Settings" object, or one without ICollection, answers S_OK with *result false and
  // leaves the current state alone.
  auto settings = QueryAs<ICollection>(LoadObjectFromStorage(storage, "Settings").get());
  if (!settings) return S_OK;
  return FlowDataBoundary([&] {
    ComPtr<ICollection> geo = Child(settings.get(), "GeoFile");
    // Reading into a copy means that a ComError raised part way leaves fields_, settings_ and
    // geo_file_ as they were. Only the loaded collection has defaults stored into it.
    FlowDataFields next = fields_;
    ReadSettings(settings.get(), geo.get(), &next);
    settings_ = settings;
    geo_file_ = geo;
    fields_ = std::move(next);
    if (auto persist = settings_.As<IPersistStorage>()) persist->HandsOffStorage();
    *result = VARIANT_TRUE;
    return S_OK;
  });
}

HRESULT FlowData::PutIrregularSampleTable(IDispatch* table_object, VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  *result = VARIANT_FALSE;
  return FlowDataBoundary([&] {
    // Require raises when the object has no ISampleTable, which the boundary answers as
    // E_NOINTERFACE.
    ComPtr<ISampleTable> table = Require<ISampleTable>(table_object);
    // The first column of each name, ignoring case, is the one read.
    ComPtr<ISampleColumn> x_column = FindColumn(table.get(), "X");
    ComPtr<ISampleColumn> y_column = FindColumn(table.get(), "Y");
    if (!x_column || !y_column) {
      SetError("NoPointColumnsFound");
      return S_OK;
    }
    const LONG rows = RowCount(table.get());
    if (rows <= 0) {
      SetError("NoSamplesFound");
      return S_OK;
    }
    // Both columns are read in metres, so a "y" column in feet holding 12 gives 12 × 0.3048.
    const ColumnData xs = ReadColumn(x_column.get(), "m");
    const ColumnData ys = ReadColumn(y_column.get(), "m");
    const auto n = static_cast<std::size_t>(rows);
    if (xs.values.size() != n || ys.values.size() != n) {
      throw ComError(E_UNEXPECTED, ISampleColumn::kIid, "a column differs from its table's rows");
    }
    // The points are built separately and moved in only after every check has passed, so a failed
    // call keeps the old points.
    std::vector<SectionPoint> points(n);
    for (std::size_t r = 0; r < n; ++r) points[r] = {xs.values[r], ys.values[r]};
    fields_.points = std::move(points);
    *result = VARIANT_TRUE;
    return S_OK;
  });
}

HRESULT FlowData::GetParameters(LONG index, const char* const names[3], bool power,
                                IDispatch** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // An index that names no equation answers S_OK, with *out already null.
  const StageAreaEquation* eq = Equation(index);
  if (!eq) return S_OK;
  return FlowDataBoundary([&] {
    auto collection = base_calls::Create<ICollection>(base::kClsidCollection);
    const double values[3] = {power ? eq->coeff : eq->a, power ? eq->offset : eq->b,
                              power ? eq->power : eq->c};
    for (int k = 0; k < 3; ++k) Put(collection.get(), names[k], Variant(values[k]));
    *out = Require<IDispatch>(collection.get()).detach();
    return S_OK;
  });
}

HRESULT FlowData::PutParameters(LONG index, const char* const names[3], bool power,
                                IDispatch* parameters) {
  StageAreaEquation* eq = Equation(index);
  if (!eq) return S_OK;
  return FlowDataBoundary([&] {
    ComPtr<ICollection> collection = Require<ICollection>(parameters);
    // All three values are converted before any is stored, so a value that fails VariantToDouble
    // leaves the equation unchanged. A missing name reads as 0.0, and a string such as "0.75"
    // converts.
    double values[3];
    for (int k = 0; k < 3; ++k) {
      const HRESULT hr = VariantToDouble(Get(collection.get(), names[k], Variant(0.0)), &values[k]);
      if (FAILED(hr)) return hr;
    }
    double* target[3] = {power ? &eq->coeff : &eq->a, power ? &eq->offset : &eq->b,
                         power ? &eq->power : &eq->c};
    for (int k = 0; k < 3; ++k) *target[k] = values[k];
    return S_OK;
  });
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
