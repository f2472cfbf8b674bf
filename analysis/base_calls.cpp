/*
 * Wraps calls on Base COM objects so that each helper returns a plain value or pointer, and every
 * failed HRESULT goes through Must, which raises ComError tagged with the interface. Table helpers
 * look columns up by name or index, count rows and columns, and copy a column's format. Array
 * helpers expose a double array's own buffer and mask. Session and collection helpers add, remove
 * and set entries.
 */
#include "base_calls.h"

#include <algorithm>

#include "base/type_library.h"
#include "kolmogorov_smirnov.h"

namespace statvane {

ComPtr<ISampleColumn> FindColumn(ISampleTable* table, const std::string& name) {
  ComPtr<ISampleColumn> column;
  // No null check follows, so a name with no column comes back as a null pointer rather than an
  // exception.
  Must<ISampleColumns>(QueryAs<ISampleColumns>(table)->get_Item(Variant(name), column.put()));
  return column;
}

ComPtr<ISampleColumn> ColumnAt(ISampleTable* table, LONG index) {
  ComPtr<ISampleColumn> column;
  Must<ISampleColumns>(QueryAs<ISampleColumns>(table)->get_Item(Variant(index), column.put()));
  // The call can succeed and still leave the pointer null, so an empty result is turned into
  // E_INVALIDARG here.
  if (!column) throw ComError(E_INVALIDARG, ISampleColumns::kIid, "no column at that index");
  return column;
}

void CopyColumnFormat(ISampleColumn* from, ISampleColumn* to) {
  ComPtr<ICollection> properties, properties_copy;
  Must<ISampleColumn>(from->get_Properties(properties.put()));
  // Cloning before putref gives `to` a collection of its own, so later edits on either column do
  // not reach the other.
  Must<ICollection>(properties->Clone(properties_copy.put()));
  Must<ISampleColumn>(to->putref_Properties(properties_copy.get()));
  ComPtr<IColumnFormat> from_format, to_format;
  Must<ISampleColumn>(from->get_Format(from_format.put()));
  Must<ISampleColumn>(to->get_Format(to_format.put()));
  ComPtr<IUnit> display;
  Must<IColumnFormat>(from_format->get_DisplayUnit(display.put()));
  // The display unit is passed by reference, so both formats point at the same unit object.
  Must<IColumnFormat>(to_format->putref_DisplayUnit(display.get()));
  LONG decimals = 0;
  Must<IColumnFormat>(from_format->get_Decimals(&decimals));
  Must<IColumnFormat>(to_format->put_Decimals(decimals));
}

LONG RowCount(ISampleTable* table) {
  LONG rows = 0;
  Must<ISampleTable>(table->get_Count(&rows));
  return rows;
}

LONG ColumnCount(ISampleTable* table) {
  LONG count = 0;
  Must<ISampleColumns>(QueryAs<ISampleColumns>(table)->get_Count(&count));
  return count;
}

std::span<double> ArrayData(IDoubleArray* values) {
  LONG count = 0;
  double* data = nullptr;
  Must<IDoubleArray>(values->get_Count(&count));
  Must<IDoubleArray>(values->DataPtr(&data));
  // A null buffer or a count of zero or less gives an empty span, so callers can loop over it
  // without checks.
  if (!data || count <= 0) return {};
  return {data, static_cast<std::size_t>(count)};
}

const BYTE* ArrayMask(IDoubleArray* values) {
  BYTE* mask = nullptr;
  Must<IDoubleArray>(values->MaskPtr(&mask));
  return mask;
}

ComPtr<IDoubleArray> MakeArray(std::span<const double> values) {
  ComPtr<IDoubleArray> array = CreateBase<IDoubleArray>(base::kClsidDoubleArray);
  Must<IDoubleArray>(array->Size(static_cast<LONG>(values.size())));
  std::span<double> data = ArrayData(array.get());
  // The copy writes into the array's own buffer, which Size has just set to values.size()
  // elements.
  std::copy(values.begin(), values.end(), data.begin());
  return array;
}

double KolmogorovSmirnovTest(IDoubleArray* a, IDoubleArray* b) {
  return statvane::KolmogorovSmirnovTest(ArrayData(a), ArrayData(b));
}

void AddTable(IDataSession* session, ISampleTable* table) {
  ComPtr<IDataSession2> session2 = QueryAs<IDataSession2>(session);
  if (!session2) throw ComError(E_NOINTERFACE, IDataSession2::kIid, "the session takes no tables");
  Must<IDataSession2>(session2->Add(table));
}

void EmptySession(IDataSession* session) {
  LONG count = 0;
  Must<IDataSession>(session->get_Count(&count));
  // The count is read once and index 0 is removed each time, because every removal shifts the
  // remaining tables down.
  for (LONG i = 0; i < count; ++i) Must<IDataSession>(session->Remove(0));
  Must<IDataSession>(session->Clear());
}

ComPtr<ICollection> Child(ICollection* parent, const std::string& name) {
  ComPtr<ICollection> child;
  Must<ICollection>(parent->GetOrAddChild(name, child.put()));
  return child;
}

void Append(ICollection* c, const Variant& value) {
  Must<ICollection>(c->put_Item(Variant(""), value));
}

void Put(ICollection* c, const std::string& name, const Variant& value) {
  Must<ICollection>(c->put_Item(Variant(name), value));
}

}  // namespace statvane
