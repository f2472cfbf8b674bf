/*
 * Implements the ISample view of one table row. Each keyed member looks up a column through the
 * owning table's FindColumn, by position or by case-insensitive name, and forwards the call to
 * that column with the stored row number. Count answers the table's column count, not a row count.
 */
#include "data_model/sample_row.h"

#include "com/error_info.h"

namespace base {

// A missing column fails with E_INVALIDARG, and the message shows the key as text, so a row-level
// caller sees which name missed.
HRESULT SampleRow::Column(const Variant& key, SampleColumn** out) const {
  *out = table_->FindColumn(key);
  if (*out) return S_OK;
  std::string name;
  VariantToString(key, &name);
  return ReportError(ISample::kIid, "no column \"" + name + "\" in the row", E_INVALIDARG,
                     "Base.SampleTable");
}

HRESULT SampleRow::get_Count(LONG* out) {
  if (!out) return E_POINTER;
  *out = static_cast<LONG>(table_->contents().columns.size());
  return S_OK;
}

HRESULT SampleRow::get_Value(const Variant& key, Variant* out) {
  SampleColumn* c = nullptr;
  if (const HRESULT hr = Column(key, &c); FAILED(hr)) return hr;
  return c->get_Value(row_, out);
}

HRESULT SampleRow::put_Value(const Variant& key, const Variant& value) {
  SampleColumn* c = nullptr;
  if (const HRESULT hr = Column(key, &c); FAILED(hr)) return hr;
  return c->put_Value(row_, value);
}

HRESULT SampleRow::get_Valid(const Variant& key, VARIANT_BOOL* out) {
  SampleColumn* c = nullptr;
  if (const HRESULT hr = Column(key, &c); FAILED(hr)) return hr;
  return c->get_Valid(row_, out);
}

HRESULT SampleRow::put_Valid(const Variant& key, VARIANT_BOOL valid) {
  SampleColumn* c = nullptr;
  if (const HRESULT hr = Column(key, &c); FAILED(hr)) return hr;
  return c->put_Valid(row_, valid);
}

}  // namespace base

const DispatchTable<ISample>& GetDispatchTable(ISample*) {
  static const DispatchTable<ISample> table{
      DispGet<&ISample::get_Count>("Count", 1), DispGet<&ISample::get_Value>("Value", 2),
      DispPut<&ISample::put_Value>("Value", 2), DispGet<&ISample::get_Valid>("Valid", 3),
      DispPut<&ISample::put_Valid>("Valid", 3),
  };
  return table;
}
