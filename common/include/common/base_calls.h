// Calling Base objects from the deliverables. Every helper raises ComError, carrying the
// failing interface and its error information, when a Base call fails: the caller side of an
// interface raises, as the system's rule for error HRESULTs says. A member that uses these
// helpers answers its HRESULT through ComBoundary (com/error_info.h), which turns what was
// raised back into an HRESULT with error information.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "base/collection.h"
#include "base/data_session.h"
#include "base/double_array.h"
#include "base/sample_structure.h"
#include "base/sample_table.h"
#include "base/units.h"
#include "com/com_ptr.h"
#include "com/error_info.h"
#include "com/runtime.h"
#include "com/variant.h"

namespace base_calls {

// ---- Objects ----

// A Base object created by class identifier (all server contexts, run, queried for I);
// raises REGDB_E_CLASSNOTREG when it cannot be created.
template <class I>
ComPtr<I> Create(const CLSID& clsid) {
  ComPtr<I> p = CreateComObject<I>(clsid);
  if (!p) throw ComError(REGDB_E_CLASSNOTREG, IidOf<I>(), "cannot create " + GuidToString(clsid));
  return p;
}

// `object` as I; raises E_POINTER for null and E_NOINTERFACE when it lacks I.
template <class I>
ComPtr<I> Require(IUnknown* object) {
  if (!object) throw ComError(E_POINTER, IidOf<I>(), "no object");
  ComPtr<I> p = QueryAs<I>(object);
  if (!p) throw ComError(E_NOINTERFACE, IidOf<I>(), "the object lacks the interface");
  return p;
}

// ---- Tables ----

// One column of a new table: a name, its storage unit ("" for none) and its type ("DOUBLE",
// "LONG" or "VariantDate"). A "LONG" column called "SampleNumber" is the table's key.
struct ColumnSpec {
  std::string name;
  std::string unit;
  std::string type = "DOUBLE";
};

// A new table shaped by a structure "Samples" of `columns` in order, with `rows` rows of
// zeros (valid).
ComPtr<ISampleTable> MakeTable(std::span<const ColumnSpec> columns, LONG rows = 0);
ComPtr<ISampleTable> MakeTable(std::initializer_list<ColumnSpec> columns, LONG rows = 0);

// One column of a table built whole by TableFromColumns: its name and unit, and its values given in
// `values_unit` ("" for the storage unit); a column without values holds zeros.
struct ColumnValues {
  ColumnSpec column;
  std::vector<double> values = {};
  std::string values_unit = {};
};
// A new table of `columns` in order (as MakeTable), one row per value of the columns that
// have values, all valid. Raises E_INVALIDARG when those columns differ in length.
ComPtr<ISampleTable> TableFromColumns(std::span<const ColumnValues> columns);
ComPtr<ISampleTable> TableFromColumns(std::initializer_list<ColumnValues> columns);

// The most rows one AddRows call takes: (2^31 - 1) bytes over the table's row size. Raises
// E_INVALIDARG for a table without columns.
std::int64_t MaxAddRows(ISampleTable* table);
// Appends `rows` rows of zeros (valid). Raises E_OUTOFMEMORY, adding nothing, when there are
// more than MaxAddRows.
void AddRows(ISampleTable* table, std::int64_t rows);
// As AddRows, the rows left unset for a caller that writes every column of them whole next
// (ISampleTable2::AddRowsForOverwrite); a table without that member gets rows of zeros.
void AddRowsForOverwrite(ISampleTable* table, std::int64_t rows);

LONG RowCount(ISampleTable* table);
LONG ColumnCount(ISampleTable* table);
// The first column called `name` (ASCII case ignored); null when there is none.
ComPtr<ISampleColumn> FindColumn(ISampleTable* table, const std::string& name);
// As FindColumn; raises E_INVALIDARG naming the column when there is none.
ComPtr<ISampleColumn> RequireColumn(ISampleTable* table, const std::string& name);
// The column at `index`; raises E_INVALIDARG when there is none.
ComPtr<ISampleColumn> ColumnAt(ISampleTable* table, LONG index);
std::string ColumnName(ISampleColumn* column);

// ---- Whole columns ----

// A column's values and mask bytes (bit 0 set = valid), held by the array they live in.
struct ColumnData {
  ComPtr<IDoubleArray> array;
  std::span<double> values;
  std::span<BYTE> mask;
};

// Every value of `column` in `unit` ("" for its storage unit), with its mask.
ColumnData ReadColumn(ISampleColumn* column, const std::string& unit = "");
// The number of valid values of `column`, counted from its mask without copying its values.
LONG ValidCount(ISampleColumn* column);
// Replaces every value of `column` by `values`, given in `unit` ("" for its storage unit),
// and its validity by `mask` (empty: all valid). The sizes must equal the column's rows.
void WriteColumn(ISampleColumn* column, std::span<const double> values,
                 std::span<const BYTE> mask = {}, const std::string& unit = "");

// Hands the whole of `values` (given in `unit`, "" for the storage unit) to `column`, as
// WriteColumn writes it but without a copy: the array's memory becomes the column's and the
// array is left empty (ISampleColumn2::TakeValues). Its size must equal the column's rows.
void MoveIntoColumn(ISampleColumn* column, IDoubleArray* values, const std::string& unit = "");

// A new double array holding `values` and `mask` (empty: all valid).
ComPtr<IDoubleArray> MakeArray(std::span<const double> values, std::span<const BYTE> mask = {});
// A new double array of `count` elements, 0 and valid. Raises E_OUTOFMEMORY beyond the LONG
// range.
ComPtr<IDoubleArray> MakeArray(std::size_t count);
// As MakeArray, the elements left unset for a caller that writes every value and mask byte
// before the array is read or handed on (IDoubleArray2::SizeForOverwrite); an array without
// that member gets zeros.
ComPtr<IDoubleArray> MakeArrayForOverwrite(std::size_t count);
// The values of an array, writable in place (empty for an empty array).
std::span<double> ArrayData(IDoubleArray* values);
// Its mask bytes, one per value, writable in place (empty for an empty array).
std::span<BYTE> ArrayMask(IDoubleArray* values);
// The same as a value handed across a boundary that does not raise (the desktop's pages): a new
// array of `values` and `mask` (empty: all valid), null when none can be made; and the values
// and mask of `object`, held by it, false when it is no double array.
ComPtr<IDispatch> NewArrayObject(std::span<const double> values, std::span<const BYTE> mask);
bool ArrayContents(IUnknown* object, std::span<const double>* values, std::span<const BYTE>* mask);

// Gives `to` a deep copy of the property collection of `from`, its display unit and its
// number of decimals.
void CopyColumnFormat(ISampleColumn* from, ISampleColumn* to);

// ---- Data sessions ----

LONG TableCount(IDataSession* session);
// The working table at `index`; null when there is none.
ComPtr<ISampleTable> TableAt(IDataSession* session, LONG index);
// Appends `table` to the working tables of `session` (IDataSession2::Add); raises
// E_NOINTERFACE when the session cannot take tables.
void AddTable(IDataSession* session, ISampleTable* table);
// Removes every working table, then clears the session.
void EmptySession(IDataSession* session);

// ---- Units ----

// The scale and offset of a conversion: converted = value x scale + offset.
struct UnitFactors {
  double scale = 1.0;
  double offset = 0.0;
};

// The unit called `name` from `units`; raises E_POINTER when it answers none.
ComPtr<IUnit> UnitNamed(IUnitManager* units, const std::string& name);
std::string UnitName(IUnit* unit);
// The conversion of values in `from` into the unit called `to`; raises E_NOINTERFACE when
// `from` offers no conversions, E_INVALIDARG when the two do not convert.
UnitFactors ConversionInto(IUnit* from, const std::string& to);

// ---- Collections ----

LONG ItemCount(ICollection* c);
// The name of the item at `index`, a value or a child.
std::string ItemName(ICollection* c, LONG index);
// The first child called `name`, created (appended) when missing; "" always appends one.
ComPtr<ICollection> Child(ICollection* parent, const std::string& name);
// The child at `key` (the first child of a name, or the item at an index); null when there
// is none.
ComPtr<ICollection> FindChild(ICollection* parent, const Variant& key);
// The children of `parent` in order (its values left out).
std::vector<ComPtr<ICollection>> Children(ICollection* parent);
// The value `name`: in place when it exists, else appended.
void Put(ICollection* c, const std::string& name, const Variant& value);
// Appends an unnamed value.
void Append(ICollection* c, const Variant& value);
// The value `name`; when missing, `default_value`, which is then stored (GetValue).
Variant Get(ICollection* c, const std::string& name, const Variant& default_value);
// The value at `key`; empty when missing. Nothing is stored.
Variant Peek(ICollection* c, const Variant& key);

}  // namespace base_calls
