// The Base sample table: rows of typed columns with units, every value carrying a validity
// flag.
//
// Units. Each column has a storage unit (the unit its values are kept in) and may have a
// display unit (the unit it is shown in). A value "as the column presents it" (get_Value,
// put_Value, get_Text, ISample) is in the display unit when there is one, else in the
// storage unit. Members taking a unit name convert between that unit and the storage unit
// (value x scale + offset, from the unit manager); an empty name means the storage unit,
// a name equal to the storage unit converts nothing, and a unit that cannot be converted to
// is E_INVALIDARG. A conversion is looked up once per call, never per value.
//
// Validity. Rows added to a table and columns added to a table start valid with value 0.
// Writing a value never changes its validity; only the validity setters (put_Valid,
// SetMaskRange) and PutValues (which writes the array's mask too) do.
//
// Names. Column names compare ignoring ASCII case; a name finds the first column of that
// name (a structure may define several columns of one name), in constant time.
//
// Rows and indexes are LONG and start at 0; a row out of range is E_INVALIDARG.
// Failing members set error information (ReportError), so callers' Check<I> raises.
//
// A Base::SampleTable object offers ISampleTable, ISampleTable2, ISampleColumns,
// ISampleLayout (its current row layout) and IPersistStream.
#pragma once

#include <string>

#include "base/double_array.h"
#include "base/sample_structure.h"
#include "com/dispatch.h"
#include "com/dispatch_table.h"
#include "com/variant.h"

struct ICollection;
struct IUnit;

// The format of a column: its units and number of decimals. A column's format is the column
// object itself (ISampleColumn::get_Format).
struct IColumnFormat : IDispatch {
  static constexpr IID kIid = MakeGuid("{347C8932-B647-48C4-8A3B-3B8DEA37525B}");

  // The storage unit, from the unit manager (a column without a unit answers the manager's
  // unit called "", which converts only into itself).
  virtual HRESULT get_Unit(IUnit** out) = 0;
  // The display unit; null when none is set.
  virtual HRESULT get_DisplayUnit(IUnit** out) = 0;
  // Sets the display unit (null removes it). A unit the storage unit cannot be converted to
  // is E_INVALIDARG and changes nothing.
  virtual HRESULT putref_DisplayUnit(IUnit* unit) = 0;
  // Sets the display unit by name (through the unit manager); an unknown or unconvertible
  // name is E_INVALIDARG and changes nothing.
  virtual HRESULT put_DisplayUnitName(const std::string& name) = 0;
  // Digits after the point in get_Text (0 to 30; default 3).
  virtual HRESULT get_Decimals(LONG* out) = 0;
  virtual HRESULT put_Decimals(LONG decimals) = 0;
};

struct ISampleColumn : IDispatch {
  static constexpr IID kIid = MakeGuid("{70E3E144-AEAB-42C7-8A15-DF406B4F5F77}");

  virtual HRESULT get_Name(std::string* out) = 0;
  // A caption shown beside the name (initially empty).
  virtual HRESULT get_Caption(std::string* out) = 0;
  virtual HRESULT put_Caption(const std::string& caption) = 0;
  // The column's format (IColumnFormat of the column itself).
  virtual HRESULT get_Format(IColumnFormat** out) = 0;
  // The column's property collection, created empty on first use.
  virtual HRESULT get_Properties(ICollection** out) = 0;
  // Holds `properties` itself (shared, not copied); null gives the column a new empty one.
  virtual HRESULT putref_Properties(ICollection* properties) = 0;
  // The number of values: the table's row count.
  virtual HRESULT get_Count(LONG* out) = 0;

  // The value of `row` as the column presents it: VT_R8 for "DOUBLE", VT_I4 for "LONG",
  // VT_DATE for "VariantDate".
  virtual HRESULT get_Value(LONG row, Variant* out) = 0;
  // Writes `row` from a value in the presented unit (converted to the column's type; a value
  // that does not convert is DISP_E_TYPEMISMATCH). Validity is unchanged.
  virtual HRESULT put_Value(LONG row, const Variant& value) = 0;
  // As get_Value / put_Value, with the value in the unit named `unit`.
  virtual HRESULT get_ValueIn(LONG row, const std::string& unit, Variant* out) = 0;
  virtual HRESULT put_ValueIn(LONG row, const std::string& unit, const Variant& value) = 0;
  // TRUE when the value of `row` is valid.
  virtual HRESULT get_Valid(LONG row, VARIANT_BOOL* out) = 0;
  // Marks the value of `row` valid (any non-zero) or invalid (0).
  virtual HRESULT put_Valid(LONG row, VARIANT_BOOL valid) = 0;
  // The presented value as text: dates "YYYY-MM-DD HH:MM:SS", integers in decimal, doubles
  // with the format's decimals ('.' as separator).
  virtual HRESULT get_Text(LONG row, std::string* out) = 0;

  // Every value converted into `unit`, with its mask, as a new array of get_Count elements
  // (also IDoubleArray2). One contiguous pass; the array is a copy.
  virtual HRESULT GetValues(const std::string& unit, IDoubleArray** out) = 0;
  // Writes every value and mask byte from `values` (in `unit`); its element count must equal
  // the row count (else E_INVALIDARG, nothing written).
  virtual HRESULT PutValues(const std::string& unit, IDoubleArray* values) = 0;
  // For rows [first, first + count): mask = (mask & keep_bits) | set_bits. A range outside
  // the rows is E_INVALIDARG.
  virtual HRESULT SetMaskRange(LONG first, LONG count, BYTE set_bits, BYTE keep_bits) = 0;

  // Two free options that views read (for example whether a column is drawn); kept and
  // stored, not interpreted. Initially FALSE and 0.
  virtual HRESULT get_BoolOption(VARIANT_BOOL* out) = 0;
  virtual HRESULT put_BoolOption(VARIANT_BOOL value) = 0;
  virtual HRESULT get_LongOption(LONG* out) = 0;
  virtual HRESULT put_LongOption(LONG value) = 0;
};

struct ISampleColumn2 : ISampleColumn {
  static constexpr IID kIid = MakeGuid("{F6E27C9E-F119-4BDC-A743-87967C08A21F}");

  // The smallest and largest valid value of rows [first, first + count), in the storage
  // unit. The range is clipped to the rows; with no valid value both are 0 and the answer
  // is S_FALSE.
  virtual HRESULT GetMinMax(LONG first, LONG count, double* min, double* max) = 0;
  // The number of valid values of rows [first, first + count), read from the mask alone;
  // the range is clipped to the rows.
  virtual HRESULT GetValidCount(LONG first, LONG count, LONG* out) = 0;
  // As PutValues, except that the array's own memory becomes the column's instead of being
  // copied: afterwards the array is empty (earlier DataPtr/MaskPtr pointers are invalid).
  // On failure nothing changes.
  virtual HRESULT TakeValues(const std::string& unit, IDoubleArray* values) = 0;
};

// One row of a table. A key is a column index (a number variant) or a column name (VT_BSTR);
// a key that finds no column is E_INVALIDARG.
struct ISample : IDispatch {
  static constexpr IID kIid = MakeGuid("{2AEE5D2B-07B6-494E-BC90-1B5EFE9D7E7F}");

  // The number of values: the table's column count.
  virtual HRESULT get_Count(LONG* out) = 0;
  // The value of column `key` in this row, as ISampleColumn::get_Value.
  virtual HRESULT get_Value(const Variant& key, Variant* out) = 0;
  // As ISampleColumn::put_Value; validity is unchanged.
  virtual HRESULT put_Value(const Variant& key, const Variant& value) = 0;
  virtual HRESULT get_Valid(const Variant& key, VARIANT_BOOL* out) = 0;
  virtual HRESULT put_Valid(const Variant& key, VARIANT_BOOL valid) = 0;
};

// The columns of a table (the table object itself).
struct ISampleColumns : IDispatch {
  static constexpr IID kIid = MakeGuid("{D557E53B-B3D3-492F-99A2-B81E439D85F1}");

  virtual HRESULT get_Count(LONG* out) = 0;
  // The column at an index (a number variant) or of a name (VT_BSTR); null (and S_FALSE)
  // when there is none. The column object is also ISampleColumn2 and IColumnFormat.
  virtual HRESULT get_Item(const Variant& key, ISampleColumn** out) = 0;
  // The index of the first column called `name`, or -1.
  virtual HRESULT IndexOf(const std::string& name, LONG* out) = 0;
};

struct ISampleTable : IDispatch {
  static constexpr IID kIid = MakeGuid("{02509264-9594-46DD-B856-80D0F69ED367}");

  virtual HRESULT get_Name(std::string* out) = 0;
  virtual HRESULT put_Name(const std::string& name) = 0;
  // The number of rows.
  virtual HRESULT get_Count(LONG* out) = 0;
  // The table's property collection (for example the "AnalysisResults" tree), created empty
  // on first use.
  virtual HRESULT get_Properties(ICollection** out) = 0;
  // Replaces every column (and row) by the columns of `structure` (a Base::SampleStructure),
  // applied under the structure name `name`. The table then has no rows.
  virtual HRESULT SetStructure(ISampleStructure* structure, const std::string& name) = 0;
  // The table's current row layout (the table object itself).
  virtual HRESULT get_Layout(ISampleLayout** out) = 0;
  // Appends size / row size rows read from `data` in the row layout (ISampleStructure).
  // The rows are valid. A size that is not a multiple of the row size, or rows with no
  // columns, is E_INVALIDARG and appends nothing.
  virtual HRESULT AddSamples(const void* data, LONG size) = 0;
  // The row object of `row` (a live view of the table's row).
  virtual HRESULT get_Sample(LONG row, ISample** out) = 0;
  // Appends a "DOUBLE" column with storage unit `unit`, one valid 0 per row. When the table
  // already has a column of that name, answers null (and S_FALSE) and adds nothing.
  virtual HRESULT AddColumn(const std::string& name, const std::string& unit,
                            ISampleColumn** out) = 0;
  // As AddColumn, answering the new column as ISampleColumn2.
  virtual HRESULT AddColumn2(const std::string& name, const std::string& unit,
                             ISampleColumn2** out) = 0;
  // A new independent table: with -1 the columns (with formats, captions, options and deep
  // copies of their properties), every row, the name and a deep copy of the properties;
  // with 0 the columns alone (no rows, no name, no table properties). Other values are
  // E_INVALIDARG.
  virtual HRESULT Clone(LONG rows, ISampleTable** out) = 0;
};

struct ISampleTable2 : ISampleTable {
  static constexpr IID kIid = MakeGuid("{63F028C3-3C33-4EB1-99CC-0D0CE4072D14}");

  // Appends `count` rows of valid zeros: what AddSamples of a zero-filled buffer of count x
  // row size bytes appends, without the buffer. A negative count, or rows with no columns,
  // is E_INVALIDARG; rows beyond the LONG range or the memory are E_OUTOFMEMORY; on failure
  // nothing is appended.
  virtual HRESULT AddRows(LONG count) = 0;
  // As AddRows, except that the rows added are left unset, values and validity, for a caller
  // that writes every column of them whole (ISampleColumn::PutValues, ISampleColumn2::
  // TakeValues) before the table is read or handed on. Compiled callers only.
  virtual HRESULT AddRowsForOverwrite(LONG count) = 0;
};

const DispatchTable<IColumnFormat>& GetDispatchTable(IColumnFormat*);
const DispatchTable<ISampleColumn>& GetDispatchTable(ISampleColumn*);
// GetMinMax only: TakeValues hands over memory and GetValidCount serves compiled callers.
const DispatchTable<ISampleColumn2>& GetDispatchTable(ISampleColumn2*);
const DispatchTable<ISample>& GetDispatchTable(ISample*);
const DispatchTable<ISampleColumns>& GetDispatchTable(ISampleColumns*);
// Only the members that travel through dispatch (AddSamples takes a raw buffer).
const DispatchTable<ISampleTable>& GetDispatchTable(ISampleTable*);
const DispatchTable<ISampleTable2>& GetDispatchTable(ISampleTable2*);
