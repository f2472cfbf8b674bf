// Small helpers over the Base objects the analysis uses: creation by class identifier,
// raising on failed calls, column lookup and whole-column arrays.
#pragma once

#include <span>
#include <string>

#include "base/collection.h"
#include "base/data_session.h"
#include "base/double_array.h"
#include "base/sample_table.h"
#include "base/units.h"
#include "com/com_ptr.h"
#include "com/error_info.h"
#include "com/runtime.h"

namespace statvane {

// Raises ComError (with the interface I and the error information) when `hr` failed.
template <class I>
void Must(HRESULT hr) {
  Check<I>(hr);
}

// A Base object created by class identifier (all server contexts, run, queried for I);
// raises when it cannot be created.
template <class I>
ComPtr<I> CreateBase(const CLSID& clsid) {
  ComPtr<I> p = CreateComObject<I>(clsid);
  if (!p) throw ComError(REGDB_E_CLASSNOTREG, IidOf<I>(), "cannot create a Base object");
  return p;
}

// The first column of `table` called `name`; null when there is none.
ComPtr<ISampleColumn> FindColumn(ISampleTable* table, const std::string& name);
// The column at `index`; raises when there is none.
ComPtr<ISampleColumn> ColumnAt(ISampleTable* table, LONG index);
LONG RowCount(ISampleTable* table);
// Gives `to` a deep copy of the property collection of `from`, its display unit and its
// number of decimals.
void CopyColumnFormat(ISampleColumn* from, ISampleColumn* to);
LONG ColumnCount(ISampleTable* table);

// The values of an array, writable in place (empty for an empty array).
std::span<double> ArrayData(IDoubleArray* values);
// Its mask bytes, one per value (null for an empty array).
const BYTE* ArrayMask(IDoubleArray* values);
// A new Base double array holding `values`, every element valid.
ComPtr<IDoubleArray> MakeArray(std::span<const double> values);

// The two-sample Kolmogorov-Smirnov significance of every value of `a` against every value
// of `b` (masks not consulted).
double KolmogorovSmirnovTest(IDoubleArray* a, IDoubleArray* b);

// Appends `table` to the working tables of `session` (IDataSession2::Add); raises when the
// session cannot take tables.
void AddTable(IDataSession* session, ISampleTable* table);

// Removes table 0 as often as the session has tables, then clears the session.
void EmptySession(IDataSession* session);

// The child `name` of `parent`, created when missing.
ComPtr<ICollection> Child(ICollection* parent, const std::string& name);
// Appends an unnamed value.
void Append(ICollection* c, const Variant& value);
// Sets the value `name` (in place when it exists, else appended).
void Put(ICollection* c, const std::string& name, const Variant& value);

}  // namespace statvane
