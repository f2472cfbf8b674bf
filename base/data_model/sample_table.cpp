/*
 * Implements the sample table: a TableContents of columns kept at one row count, with a name, a
 * structure name and optional properties, plus a lower-cased name index into the columns. It is
 * served through the table, column-list, layout and stream persistence interfaces. Rows arrive as
 * packed buffers in AddSamples, through AddRows and AddRowsForOverwrite, or by Load. Columns come
 * from SetStructure, which discards every row, or one at a time from AddColumn. Code that replaces
 * contents_.columns calls Reindex afterwards, while NewColumn updates the index itself.
 */
#include "data_model/sample_structure_object.h"
#include "data_model/sample_table_object.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "base/collection.h"
#include "base/type_library.h"
#include "com/error_info.h"
#include "data_model/sample_row.h"
#include "data_model/table_codec.h"
#include "local_objects.h"
#include "text/ascii.h"

namespace base {

namespace {

constexpr char kSource[] = "Base.SampleTable";

// Every table error goes through ReportError with ISampleTable's id and kSource; the default code
// is E_INVALIDARG.
HRESULT Fail(const std::string& what, HRESULT hr = E_INVALIDARG) {
  return ReportError(ISampleTable::kIid, what, hr, kSource);
}

// An index from a number variant; nullopt for anything else.
std::optional<std::int64_t> IndexOfKey(const Variant& key) {
  switch (key.vt()) {
    case VT_I2:
      return key.iVal();
    case VT_I4:
      return key.lVal();
    case VT_UI1:
      return key.bVal();
    case VT_R8:
      // Only whole doubles below 1e15 in magnitude count as positions. For example, 1.0 gives
      // column 1, while 1.5 or 1e20 give -1, which FindColumn treats as out of range instead of
      // trying a name lookup.
      if (std::trunc(key.dblVal()) == key.dblVal() && std::abs(key.dblVal()) < 1e15) {
        return static_cast<std::int64_t>(key.dblVal());
      }
      return -1;
    default:
      return std::nullopt;
  }
}

}  // namespace

// A table built from given contents, as Clone does, gets its name index rebuilt here.
SampleTable::SampleTable(TableContents contents) : contents_(std::move(contents)) { Reindex(); }

// Maps each lower-cased column name to its position. try_emplace keeps the first column of a
// repeated name, so three columns named MeanVelocity at positions 1 to 3 index as 1.
void SampleTable::Reindex() {
  index_.clear();
  for (std::size_t i = 0; i < contents_.columns.size(); ++i) {
    index_.try_emplace(text::ToLowerAscii(contents_.columns[i]->def().name), i);
  }
}

// A numeric key is a position checked against the column count. Only a string key reaches the
// case-insensitive name lookup; any other variant type finds nothing.
SampleColumn* SampleTable::FindColumn(const Variant& key) const {
  if (const auto index = IndexOfKey(key)) {
    if (*index < 0 || static_cast<std::size_t>(*index) >= contents_.columns.size()) {
      return nullptr;
    }
    return contents_.columns[*index].get();
  }
  if (key.vt() != VT_BSTR) return nullptr;
  const auto it = index_.find(text::ToLowerAscii(key.bstrVal()));
  return it == index_.end() ? nullptr : contents_.columns[it->second].get();
}

// Columns always come across, through each column's Copy. The rows, name and properties come only
// when `with_rows`, and the properties then arrive as a clone, not as the same collection.
TableContents SampleTable::CopyContents(bool with_rows) const {
  TableContents t;
  if (with_rows) {
    t.name = contents_.name;
    t.rows = contents_.rows;
    if (contents_.properties) contents_.properties->Clone(t.properties.put());
  }
  t.structure_name = contents_.structure_name;
  for (const auto& c : contents_.columns) t.columns.push_back(c->Copy(with_rows));
  return t;
}

// Answers null when the name already exists (ignoring case) or when the table already holds
// kMaxColumns columns; callers turn null into S_FALSE. Otherwise it adds a double column created
// for the current row count.
ComPtr<SampleColumn> SampleTable::NewColumn(const std::string& name, const std::string& unit) {
  if (index_.contains(text::ToLowerAscii(name))) return nullptr;
  if (contents_.columns.size() >= kMaxColumns) return nullptr;
  ComPtr<SampleColumn> c(
      new SampleColumn({name, unit, ColumnType::kDouble, false}, contents_.rows));
  // The index entry records the position the column is about to take, which is the list size
  // before push_back.
  index_.emplace(text::ToLowerAscii(name), contents_.columns.size());
  contents_.columns.push_back(c);
  return c;
}

HRESULT SampleTable::get_Name(std::string* out) {
  if (!out) return E_POINTER;
  *out = contents_.name;
  return S_OK;
}

HRESULT SampleTable::put_Name(const std::string& name) {
  contents_.name = name;
  return S_OK;
}

HRESULT SampleTable::RowCount(LONG* out) {
  if (!out) return E_POINTER;
  *out = static_cast<LONG>(contents_.rows);
  return S_OK;
}

// The collection stays null until first asked for. A failed creation leaves it null and answers
// E_FAIL.
HRESULT SampleTable::get_Properties(ICollection** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!contents_.properties) {
    contents_.properties = CreateLocal<ICollection>(base::kClsidCollection);
    if (!contents_.properties) return Fail("cannot create the property collection", E_FAIL);
  }
  return contents_.properties.CopyTo(out);
}

// Only this module's SampleStructure is accepted, because its definitions are read directly. All
// existing columns and rows are replaced by empty columns built from those definitions, and the
// name index is rebuilt.
HRESULT SampleTable::SetStructure(ISampleStructure* structure, const std::string& name) {
  auto* s = dynamic_cast<SampleStructure*>(structure);
  if (!s) return Fail("not a Base sample structure");
  std::vector<ComPtr<SampleColumn>> columns;
  for (const ColumnDef& def : s->columns()) columns.emplace_back(new SampleColumn(def, 0));
  contents_.columns = std::move(columns);
  contents_.rows = 0;
  contents_.structure_name = name;
  Reindex();
  return S_OK;
}

// The table itself implements ISampleLayout, so the layout answered is this object with one more
// reference.
HRESULT SampleTable::get_Layout(ISampleLayout** out) {
  if (!out) return E_POINTER;
  *out = this;
  AddRef();
  return S_OK;
}

// Computes the same sum as RowSizeOf, over the live columns' definitions. A LONG column and three
// 8-byte columns give 28.
HRESULT SampleTable::get_RowSize(LONG* out) {
  if (!out) return E_POINTER;
  std::size_t size = 0;
  for (const auto& c : contents_.columns) size += ColumnTypeSize(c->def().type);
  *out = static_cast<LONG>(size);
  return S_OK;
}

// The limit is written as a subtraction so rows + n cannot overflow. With a 32-bit LONG and 3
// rows, n = 2147483647 exceeds 2147483644 and fails before anything is reserved.
HRESULT SampleTable::MakeRoom(std::size_t n) {
  if (n > static_cast<std::size_t>(std::numeric_limits<LONG>::max()) - contents_.rows) {
    return Fail("too many rows", E_OUTOFMEMORY);
  }
  // Every column gets its room first, so running out of memory leaves the table as it was.
  try {
    for (const auto& c : contents_.columns) c->Reserve(contents_.rows + n);
  } catch (const std::bad_alloc&) {
    return Fail("not enough memory for the rows", E_OUTOFMEMORY);
  }
  return S_OK;
}

HRESULT SampleTable::AddSamples(const void* data, LONG size) {
  LONG row_size = 0;
  // The call only fails on a null pointer, so its result is not needed; a table without columns
  // reports 0.
  get_RowSize(&row_size);
  if (size < 0) return Fail("negative buffer size");
  // An empty buffer is accepted before the column check, so even a table without columns takes
  // one.
  if (size == 0) return S_OK;
  if (row_size == 0) return Fail("rows of a table without columns");
  // Only whole rows are taken. With a 20-byte row, 40 bytes add two rows, while 39 bytes are
  // refused with nothing added.
  if (size % row_size != 0) return Fail("buffer size is not a multiple of the row size");
  if (!data) return Fail("no buffer", E_POINTER);
  const std::size_t n = static_cast<std::size_t>(size / row_size);
  if (const HRESULT hr = MakeRoom(n); FAILED(hr)) return hr;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  const std::size_t first = contents_.rows;
  std::size_t offset = 0;
  for (const auto& c : contents_.columns) {
    c->Resize(first + n);
    double* dst = c->Own().values.data() + first;
    // Each column's field sits at a fixed offset in every row, and successive rows are row_size
    // apart. For rows of a LONG, a date and a double, the double starts at byte 12 of each 20-byte
    // row.
    const std::uint8_t* src = bytes + offset;
    // LONG fields are read as 32-bit integers through memcpy, so the buffer needs no alignment,
    // and are stored widened to double. Date and double fields are copied bit for bit.
    if (c->def().type == ColumnType::kLong) {
      for (std::size_t i = 0; i < n; ++i, src += row_size) {
        std::int32_t v;
        std::memcpy(&v, src, 4);
        dst[i] = v;
      }
    } else {
      for (std::size_t i = 0; i < n; ++i, src += row_size) std::memcpy(dst + i, src, 8);
    }
    offset += ColumnTypeSize(c->def().type);
  }
  // The row count moves only after every column holds the new rows.
  contents_.rows = first + n;
  return S_OK;
}

HRESULT SampleTable::AddRows(LONG count) { return AppendRows(count, true); }

HRESULT SampleTable::AddRowsForOverwrite(LONG count) { return AppendRows(count, false); }

HRESULT SampleTable::AppendRows(LONG count, bool fill) {
  if (count < 0) return Fail("negative row count");
  if (count == 0) return S_OK;
  // Zero rows are accepted even without columns; any other count needs at least one column to hold
  // the rows.
  if (contents_.columns.empty()) return Fail("rows of a table without columns");
  const auto n = static_cast<std::size_t>(count);
  // Starting from zero rows, no overflow check is needed: `count` is a LONG, so n stays within the
  // LONG range.
  if (contents_.rows == 0) {
    // The columns of a table without rows share one block until each is written (mostly
    // whole, by PutValues or TakeValues, which then copy nothing of it).
    try {
      auto rows = std::make_shared<ColumnRows>();
      if (fill) {
        // ResizeFilled gives values of 0.0 and mask bytes of 1, which count as valid.
        ResizeFilled(rows->values, n, 0.0);
        ResizeFilled(rows->mask, n, std::uint8_t{1});
      } else {
        rows->values.resize(n);
        rows->mask.resize(n);
      }
      for (const auto& c : contents_.columns) c->ShareRows(rows);
    } catch (const std::bad_alloc&) {
      return Fail("not enough memory for the rows", E_OUTOFMEMORY);
    }
    contents_.rows = n;
    return S_OK;
  }
  // From a non-empty table, each column grows only after MakeRoom has reserved room in all of
  // them.
  if (const HRESULT hr = MakeRoom(n); FAILED(hr)) return hr;
  for (const auto& c : contents_.columns) c->Resize(contents_.rows + n, fill);
  contents_.rows += n;
  return S_OK;
}

HRESULT SampleTable::get_Sample(LONG row, ISample** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (row < 0 || static_cast<std::size_t>(row) >= contents_.rows) {
    return Fail("row " + std::to_string(row) + " out of range");
  }
  // The new row view holds a reference to this table.
  ComPtr<SampleRow> sample(new SampleRow(ComPtr<SampleTable>(this), row));
  *out = sample.detach();
  return S_OK;
}

HRESULT SampleTable::AddColumn(const std::string& name, const std::string& unit,
                               ISampleColumn** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ComPtr<SampleColumn> c = NewColumn(name, unit);
  // A duplicate name or a full table answers S_FALSE with a null column, not an error.
  if (!c) return S_FALSE;
  *out = static_cast<ISampleColumn2*>(c.detach());
  return S_OK;
}

HRESULT SampleTable::AddColumn2(const std::string& name, const std::string& unit,
                                ISampleColumn2** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ComPtr<SampleColumn> c = NewColumn(name, unit);
  if (!c) return S_FALSE;
  *out = c.detach();
  return S_OK;
}

HRESULT SampleTable::Clone(LONG rows, ISampleTable** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (rows != -1 && rows != 0) return Fail("Clone takes -1 (all rows) or 0 (columns only)");
  // CopyContents copies deeply, so the clone is independent of this table afterwards.
  ComPtr<SampleTable> copy(new SampleTable(CopyContents(rows == -1)));
  *out = static_cast<SampleTableFace*>(copy.detach());
  return S_OK;
}

HRESULT SampleTable::ColumnCount(LONG* out) {
  if (!out) return E_POINTER;
  *out = static_cast<LONG>(contents_.columns.size());
  return S_OK;
}

// Uses the same lookup as FindColumn. A found column is returned with an added reference; a
// missing one answers S_FALSE and null.
HRESULT SampleTable::get_Item(const Variant& key, ISampleColumn** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  SampleColumn* c = FindColumn(key);
  if (!c) return S_FALSE;
  *out = static_cast<ISampleColumn2*>(c);
  c->AddRef();
  return S_OK;
}

// Looks up by name only, ignoring case. A missing name gives -1 with S_OK, and a repeated name
// gives its first position.
HRESULT SampleTable::IndexOf(const std::string& name, LONG* out) {
  if (!out) return E_POINTER;
  const auto it = index_.find(text::ToLowerAscii(name));
  *out = it == index_.end() ? -1 : static_cast<LONG>(it->second);
  return S_OK;
}

void* SampleTable::ExtraInterface(const IID& iid) {
  // IPersist is answered as the IPersistStream base, converted to IPersist.
  if (iid == IPersist::kIid) return static_cast<IPersist*>(static_cast<IPersistStream*>(this));
  return nullptr;
}

HRESULT SampleTable::GetClassID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = base::kClsidSampleTable;
  return S_OK;
}

// Reads into a separate TableContents and moves it in only on success, so a damaged or short
// stream leaves the table as it was.
HRESULT SampleTable::Load(IStream* stm) {
  if (!stm) return Fail("no stream", E_POINTER);
  StreamReader reader(stm);
  TableContents t;
  if (!ReadTable(reader, &t)) return Fail("the stored table is damaged", STG_E_READFAULT);
  contents_ = std::move(t);
  Reindex();
  return S_OK;
}

// Writes the table twice: first with no stream, only to count bytes so the stream can be presized,
// then for real. `clear_dirty` is not used.
HRESULT SampleTable::Save(IStream* stm, bool) {
  if (!stm) return Fail("no stream", E_POINTER);
  StreamWriter counter(nullptr);
  WriteTable(counter, contents_);
  PresizeFor(stm, counter.count());
  StreamWriter writer(stm);
  WriteTable(writer, contents_);
  if (const HRESULT hr = writer.Finish(); FAILED(hr)) {
    return Fail("the table could not be written", hr);
  }
  return S_OK;
}

}  // namespace base

// Uses dispatch ids 1 to 9. Name uses one id for both its get and its put.
const DispatchTable<ISampleTable>& GetDispatchTable(ISampleTable*) {
  static const DispatchTable<ISampleTable> table{
      DispGet<&ISampleTable::get_Name>("Name", 1),
      DispPut<&ISampleTable::put_Name>("Name", 1),
      DispGet<&ISampleTable::get_Count>("Count", 2),
      DispGet<&ISampleTable::get_Properties>("Properties", 3),
      DispMethod<&ISampleTable::SetStructure>("SetStructure", 4),
      DispGet<&ISampleTable::get_Layout>("Layout", 5),
      DispGet<&ISampleTable::get_Sample>("Sample", 6),
      DispMethod<&ISampleTable::AddColumn>("AddColumn", 7),
      DispMethod<&ISampleTable::AddColumn2>("AddColumn2", 8),
      DispMethod<&ISampleTable::Clone>("Clone", 9),
  };
  return table;
}

const DispatchTable<ISampleTable2>& GetDispatchTable(ISampleTable2*) {
  // ISampleTable2 adds no dispatch members.
  static const DispatchTable<ISampleTable2> table{};
  return table;
}

const DispatchTable<ISampleColumns>& GetDispatchTable(ISampleColumns*) {
  // ISampleColumns' get_Count is exposed as ColumnCount, a name distinct from the table's row
  // Count; its ids start at 60.
  static const DispatchTable<ISampleColumns> table{
      DispGet<&ISampleColumns::get_Count>("ColumnCount", 60),
      DispGet<&ISampleColumns::get_Item>("Item", 61),
      DispMethod<&ISampleColumns::IndexOf>("IndexOf", 62),
  };
  return table;
}
