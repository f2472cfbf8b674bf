/*
 * Wraps calls on Base COM objects (sample tables, columns, double arrays, data sessions, units and
 * collections) in functions that return their result and raise ComError when a call fails, through
 * Check on the called interface. Tables are built in two steps: MakeTable or TableFromColumns sets
 * a structure, AppendRows adds rows, and WriteColumn fills them. RowSize supplies the byte bound
 * for AppendRows and MaxAddRows. The array helpers expose an IDoubleArray's values and mask as
 * spans into its own memory. NewArrayObject and ArrayContents catch ComError and answer through
 * their return value instead.
 */
#include "common/base_calls.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "base/type_library.h"

namespace base_calls {
namespace {

// The most bytes one AddSamples call takes.
constexpr std::int64_t kMaxCallBytes = std::numeric_limits<LONG>::max();

// The bytes of one row of `table`; raises E_INVALIDARG for a table without columns.
std::int64_t RowSize(ISampleTable* table) {
  ComPtr<ISampleLayout> layout;
  Check<ISampleTable>(table->get_Layout(layout.put()));
  // A table that gives no layout is raised as E_NOINTERFACE, not passed on as null.
  if (!layout) throw ComError(E_NOINTERFACE, ISampleLayout::kIid, "the table has no layout");
  LONG row_size = 0;
  Check<ISampleLayout>(layout->get_RowSize(&row_size));
  // Zero or a negative size is refused here because AppendRows and MaxAddRows divide by this
  // value.
  if (row_size <= 0) throw ComError(E_INVALIDARG, ISampleTable::kIid, "the table has no columns");
  return row_size;
}

// A new array of `count` elements, left unset when `for_overwrite` and the array can.
ComPtr<IDoubleArray> NewArray(std::size_t count, bool for_overwrite) {
  // Size takes a LONG, so a larger count is refused as E_OUTOFMEMORY before any array is created.
  if (count > static_cast<std::size_t>(std::numeric_limits<LONG>::max())) {
    throw ComError(E_OUTOFMEMORY, IDoubleArray::kIid, "too many values for one array");
  }
  auto array = Create<IDoubleArray>(base::kClsidDoubleArray);
  const auto n = static_cast<LONG>(count);
  // IDoubleArray2 is asked for only when the caller will overwrite every element; an array without
  // it falls back to plain Size.
  ComPtr<IDoubleArray2> array2 = for_overwrite ? QueryAs<IDoubleArray2>(array.get()) : nullptr;
  if (array2) {
    Check<IDoubleArray2>(array2->SizeForOverwrite(n));
  } else {
    Check<IDoubleArray>(array->Size(n));
  }
  return array;
}

// AddRows, the rows left unset when `for_overwrite` and the table can.
void AppendRows(ISampleTable* table, std::int64_t rows, bool for_overwrite) {
  // Zero or negative rows return before RowSize, so a table without columns is not raised for an
  // empty append.
  if (rows <= 0) return;
  const std::int64_t row_size = RowSize(table);
  // The bound is found by division, so rows times row_size cannot overflow; e.g. 20-byte rows
  // allow 2147483647 / 20 = 107374182 rows, and one more is refused before anything is added.
  if (rows > kMaxCallBytes / row_size) {
    throw ComError(E_OUTOFMEMORY, ISampleTable::kIid, "too many rows for one table call");
  }
  // The cast to LONG cannot truncate: the check above keeps rows * row_size within LONG, and
  // row_size is at least 1.
  if (ComPtr<ISampleTable2> table2 = QueryAs<ISampleTable2>(table)) {
    const auto count = static_cast<LONG>(rows);
    Check<ISampleTable2>(for_overwrite ? table2->AddRowsForOverwrite(count)
                                       : table2->AddRows(count));
    return;
  }
  // Tables without ISampleTable2 get a buffer of zeros through AddSamples, whether or not
  // for_overwrite was asked for.
  const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(rows * row_size), 0);
  Check<ISampleTable>(table->AddSamples(zeros.data(), static_cast<LONG>(zeros.size())));
}

}  // namespace

ComPtr<ISampleTable> MakeTable(std::span<const ColumnSpec> columns, LONG rows) {
  auto structure = Create<ISampleStructure>(base::kClsidSampleStructure);
  for (const ColumnSpec& c : columns) {
    // Only an exact "SampleNumber" of type "LONG" becomes the key column; every other spec is
    // added with AddColumnEx.
    if (c.name == "SampleNumber" && c.type == "LONG") {
      Check<ISampleStructure>(structure->AddKeyColumn(c.name, c.unit));
    } else {
      Check<ISampleStructure>(structure->AddColumnEx(c.name, c.unit, 1.0, c.type, 1));
    }
  }
  auto table = Create<ISampleTable>(base::kClsidSampleTable);
  Check<ISampleTable>(table->SetStructure(structure.get(), "Samples"));
  if (rows > 0) AddRows(table.get(), rows);
  return table;
}

ComPtr<ISampleTable> MakeTable(std::initializer_list<ColumnSpec> columns, LONG rows) {
  return MakeTable(std::span<const ColumnSpec>(columns.begin(), columns.size()), rows);
}

// Columns without values only shape the table. All columns with values must share one length,
// which becomes the row count; if none has values the table has no rows.
ComPtr<ISampleTable> TableFromColumns(std::span<const ColumnValues> columns) {
  std::vector<ColumnSpec> shapes;
  std::size_t rows = 0;
  bool sized = false;
  for (const ColumnValues& c : columns) {
    shapes.push_back(c.column);
    if (c.values.empty()) continue;
    if (sized && c.values.size() != rows) {
      throw ComError(E_INVALIDARG, ISampleTable::kIid,
                     "column \"" + c.column.name + "\" differs in length from the others");
    }
    rows = c.values.size();
    sized = true;
  }
  ComPtr<ISampleTable> table = MakeTable(shapes);
  // Rows that every column then receives whole need no zeros first.
  const bool all_given = std::all_of(columns.begin(), columns.end(),
                                     [](const ColumnValues& c) { return !c.values.empty(); });
  // When every column has values, every row is overwritten below, so rows are added for overwrite.
  // Otherwise plain rows are added; the test shows such an unwritten column reading as zeros with
  // mask 1.
  AppendRows(table.get(), static_cast<std::int64_t>(rows), all_given);
  for (const ColumnValues& c : columns) {
    if (!c.values.empty()) {
      // The empty mask makes MakeArray mark every value valid, and each column is written in its
      // own values_unit.
      WriteColumn(RequireColumn(table.get(), c.column.name).get(), c.values, {}, c.values_unit);
    }
  }
  return table;
}

ComPtr<ISampleTable> TableFromColumns(std::initializer_list<ColumnValues> columns) {
  return TableFromColumns(std::span<const ColumnValues>(columns.begin(), columns.size()));
}

// The same bound that AppendRows enforces, so a caller can split a larger append into calls that
// pass.
std::int64_t MaxAddRows(ISampleTable* table) { return kMaxCallBytes / RowSize(table); }

void AddRows(ISampleTable* table, std::int64_t rows) { AppendRows(table, rows, false); }

void AddRowsForOverwrite(ISampleTable* table, std::int64_t rows) { AppendRows(table, rows, true); }

LONG RowCount(ISampleTable* table) {
  LONG rows = 0;
  Check<ISampleTable>(table->get_Count(&rows));
  return rows;
}

LONG ColumnCount(ISampleTable* table) {
  LONG count = 0;
  // Require raises ComError when the table lacks ISampleColumns; the test shows it raising on
  // null.
  Check<ISampleColumns>(Require<ISampleColumns>(table)->get_Count(&count));
  return count;
}

ComPtr<ISampleColumn> FindColumn(ISampleTable* table, const std::string& name) {
  ComPtr<ISampleColumn> column;
  Check<ISampleColumns>(Require<ISampleColumns>(table)->get_Item(Variant(name), column.put()));
  return column;
}

ComPtr<ISampleColumn> RequireColumn(ISampleTable* table, const std::string& name) {
  ComPtr<ISampleColumn> column = FindColumn(table, name);
  if (!column) throw ComError(E_INVALIDARG, ISampleColumns::kIid, "no column \"" + name + "\"");
  return column;
}

ComPtr<ISampleColumn> ColumnAt(ISampleTable* table, LONG index) {
  ComPtr<ISampleColumn> column;
  Check<ISampleColumns>(Require<ISampleColumns>(table)->get_Item(Variant(index), column.put()));
  if (!column) throw ComError(E_INVALIDARG, ISampleColumns::kIid, "no column at that index");
  return column;
}

std::string ColumnName(ISampleColumn* column) {
  std::string name;
  Check<ISampleColumn>(column->get_Name(&name));
  return name;
}

// The spans point into d.array's memory, and ColumnData keeps that array, so they stay valid as
// long as d is held.
ColumnData ReadColumn(ISampleColumn* column, const std::string& unit) {
  ColumnData d;
  Check<ISampleColumn>(column->GetValues(unit, d.array.put()));
  if (!d.array) throw ComError(E_POINTER, ISampleColumn::kIid, "the column gave no values");
  d.values = ArrayData(d.array.get());
  d.mask = ArrayMask(d.array.get());
  return d;
}

LONG ValidCount(ISampleColumn* column) {
  LONG rows = 0, valid = 0;
  Check<ISampleColumn>(Require<ISampleColumn>(column)->get_Count(&rows));
  // Counts the valid values over the whole column, rows 0 up to its current count.
  Check<ISampleColumn2>(Require<ISampleColumn2>(column)->GetValidCount(0, rows, &valid));
  return valid;
}

void WriteColumn(ISampleColumn* column, std::span<const double> values, std::span<const BYTE> mask,
                 const std::string& unit) {
  // MakeArray refuses a mask of a different length; a values length the column refuses is raised
  // through Check on PutValues.
  ComPtr<IDoubleArray> array = MakeArray(values, mask);
  Check<ISampleColumn>(column->PutValues(unit, array.get()));
}

void MoveIntoColumn(ISampleColumn* column, IDoubleArray* values, const std::string& unit) {
  Check<ISampleColumn2>(Require<ISampleColumn2>(column)->TakeValues(unit, values));
}

ComPtr<IDoubleArray> MakeArray(std::size_t count) { return NewArray(count, false); }

ComPtr<IDoubleArray> MakeArrayForOverwrite(std::size_t count) { return NewArray(count, true); }

// An empty mask means every value is valid; otherwise it must match values in length.
ComPtr<IDoubleArray> MakeArray(std::span<const double> values, std::span<const BYTE> mask) {
  if (!mask.empty() && mask.size() != values.size()) {
    throw ComError(E_INVALIDARG, IDoubleArray::kIid, "values and mask differ in size");
  }
  // The array is sized for overwrite because every element and mask byte is copied in below.
  ComPtr<IDoubleArray> array = MakeArrayForOverwrite(values.size());
  // Returning here avoids copying into the empty spans that ArrayData and ArrayMask give for a
  // count of zero.
  if (values.empty()) return array;
  std::memcpy(ArrayData(array.get()).data(), values.data(), values.size_bytes());
  const std::span<BYTE> to = ArrayMask(array.get());
  if (mask.empty()) {
    std::fill(to.begin(), to.end(), BYTE{1});
  } else {
    std::memcpy(to.data(), mask.data(), mask.size());
  }
  return array;
}

std::span<double> ArrayData(IDoubleArray* values) {
  LONG count = 0;
  double* data = nullptr;
  Check<IDoubleArray>(values->get_Count(&count));
  Check<IDoubleArray>(values->DataPtr(&data));
  // A null pointer or a count of zero or less yields an empty span, so callers need no separate
  // check.
  if (!data || count <= 0) return {};
  return {data, static_cast<std::size_t>(count)};
}

std::span<BYTE> ArrayMask(IDoubleArray* values) {
  LONG count = 0;
  BYTE* mask = nullptr;
  Check<IDoubleArray>(values->get_Count(&count));
  Check<IDoubleArray>(values->MaskPtr(&mask));
  if (!mask || count <= 0) return {};
  return {mask, static_cast<std::size_t>(count)};
}

ComPtr<IDispatch> NewArrayObject(std::span<const double> values, std::span<const BYTE> mask) {
  // A ComError from MakeArray, such as a mask of the wrong size, becomes a null result.
  try {
    return QueryAs<IDispatch>(MakeArray(values, mask).get());
  } catch (const ComError&) {
    return nullptr;  // the caller says no array could be made
  }
}

// False only when the object is not an IDoubleArray; a true result may still come with empty
// spans.
bool ArrayContents(IUnknown* object, std::span<const double>* values, std::span<const BYTE>* mask) {
  const auto array = QueryAs<IDoubleArray>(object);
  if (!array) return false;
  try {
    *values = ArrayData(array.get());
    *mask = ArrayMask(array.get());
  } catch (const ComError&) {
    *values = {};  // an array whose memory cannot be reached shows as empty
    *mask = {};
  }
  return true;
}

void CopyColumnFormat(ISampleColumn* from, ISampleColumn* to) {
  ComPtr<ICollection> properties, properties_copy;
  Check<ISampleColumn>(from->get_Properties(properties.put()));
  // The properties are cloned before being set on the target.
  Check<ICollection>(properties->Clone(properties_copy.put()));
  Check<ISampleColumn>(to->putref_Properties(properties_copy.get()));
  ComPtr<IColumnFormat> from_format, to_format;
  Check<ISampleColumn>(from->get_Format(from_format.put()));
  Check<ISampleColumn>(to->get_Format(to_format.put()));
  ComPtr<IUnit> display;
  Check<IColumnFormat>(from_format->get_DisplayUnit(display.put()));
  // The display unit object read from the source is handed to the target by putref.
  Check<IColumnFormat>(to_format->putref_DisplayUnit(display.get()));
  LONG decimals = 0;
  Check<IColumnFormat>(from_format->get_Decimals(&decimals));
  Check<IColumnFormat>(to_format->put_Decimals(decimals));
}

LONG TableCount(IDataSession* session) {
  LONG count = 0;
  Check<IDataSession>(session->get_Count(&count));
  return count;
}

ComPtr<ISampleTable> TableAt(IDataSession* session, LONG index) {
  ComPtr<ISampleTable> table;
  Check<IDataSession>(session->get_Item(Variant(index), table.put()));
  return table;
}

void AddTable(IDataSession* session, ISampleTable* table) {
  ComPtr<IDataSession2> session2 = QueryAs<IDataSession2>(session);
  if (!session2) throw ComError(E_NOINTERFACE, IDataSession2::kIid, "the session takes no tables");
  Check<IDataSession2>(session2->Add(table));
}

void EmptySession(IDataSession* session) {
  // Removes at index 0 once for each table counted at the start, then calls Clear.
  for (LONG i = TableCount(session); i > 0; --i) Check<IDataSession>(session->Remove(0));
  Check<IDataSession>(session->Clear());
}

ComPtr<IUnit> UnitNamed(IUnitManager* units, const std::string& name) {
  ComPtr<IUnit> unit;
  Check<IUnitManager>(units->get_Item(name, unit.put()));
  // A missing unit is raised as E_POINTER with the name asked for.
  if (!unit) throw ComError(E_POINTER, IUnitManager::kIid, "no unit \"" + name + "\"");
  return unit;
}

std::string UnitName(IUnit* unit) {
  std::string name;
  Check<IUnit>(unit->get_Name(&name));
  return name;
}

UnitFactors ConversionInto(IUnit* from, const std::string& to) {
  LONG status = -1;
  UnitFactors f;
  Check<IUnitConversion>(
      Require<IUnitConversion>(from)->GetConversion(to, &status, &f.scale, &f.offset));
  // A nonzero status means the units do not convert; the test shows "m" into "s" raised, while
  // "ft" into "m" gives scale 0.3048.
  if (status != 0) {
    throw ComError(E_INVALIDARG, IUnitConversion::kIid, "no conversion into \"" + to + "\"");
  }
  return f;
}

LONG ItemCount(ICollection* c) {
  LONG count = 0;
  Check<ICollection>(c->get_Count(&count));
  return count;
}

std::string ItemName(ICollection* c, LONG index) {
  std::string name;
  Check<ICollection>(c->get_Name(index, &name));
  return name;
}

// Creates the child when it is missing, unlike FindChild, which can return null; the test shows
// "columns" returning the child added as "Columns".
ComPtr<ICollection> Child(ICollection* parent, const std::string& name) {
  ComPtr<ICollection> child;
  Check<ICollection>(parent->GetOrAddChild(name, child.put()));
  if (!child) throw ComError(E_POINTER, ICollection::kIid, "no child \"" + name + "\"");
  return child;
}

ComPtr<ICollection> FindChild(ICollection* parent, const Variant& key) {
  ComPtr<ICollection> child;
  Check<ICollection>(parent->get_Child(key, child.put()));
  return child;
}

// Walks every item by index and keeps only those that are child collections; in the test, three
// items with one plain value give two children.
std::vector<ComPtr<ICollection>> Children(ICollection* parent) {
  std::vector<ComPtr<ICollection>> children;
  for (LONG i = 0, count = ItemCount(parent); i < count; ++i) {
    if (ComPtr<ICollection> child = FindChild(parent, Variant(i))) children.push_back(child);
  }
  return children;
}

void Put(ICollection* c, const std::string& name, const Variant& value) {
  Check<ICollection>(c->put_Item(Variant(name), value));
}

void Append(ICollection* c, const Variant& value) {
  // An empty name adds the value without a name.
  Check<ICollection>(c->put_Item(Variant(""), value));
}

// The test shows that a missing name gets the default and keeps it stored afterwards.
Variant Get(ICollection* c, const std::string& name, const Variant& default_value) {
  Variant v;
  Check<ICollection>(c->GetValue(Variant(name), default_value, &v));
  return v;
}

// A missing key gives an empty Variant (VT_EMPTY) rather than raising.
Variant Peek(ICollection* c, const Variant& key) {
  Variant v;
  Check<ICollection>(c->get_Item(key, &v));
  return v;
}

}  // namespace base_calls
