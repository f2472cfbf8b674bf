/*
 * Builds sample structures, which are ordered lists of column definitions that a table turns into
 * its columns. Each definition has a name, unit, storage type and key flag. AddColumn,
 * AddKeyColumn and AddColumnEx all funnel into Append, which requires a count of at least one and
 * enforces the kMaxColumns cap. The free helpers map type names to ColumnType and give the packed
 * byte width of a row, which the layout's RowSize reports.
 */
#include "data_model/sample_structure_object.h"

#include "com/error_info.h"
#include "text/ascii.h"

namespace base {

std::optional<ColumnType> ParseColumnType(std::string_view name) {
  // Exchange files may leave a column's type out; such a column holds doubles.
  if (name.empty() || text::EqualsIgnoreCase(name, "DOUBLE")) return ColumnType::kDouble;
  if (text::EqualsIgnoreCase(name, "LONG")) return ColumnType::kLong;
  if (text::EqualsIgnoreCase(name, "VariantDate")) return ColumnType::kDate;
  return std::nullopt;
}

// LONG columns pack into 4 bytes; double and date columns pack into 8.
std::size_t ColumnTypeSize(ColumnType type) { return type == ColumnType::kLong ? 4 : 8; }

// For example, a LONG, a date and a double column give 4 + 8 + 8 = 20 bytes, with no padding
// between them.
std::size_t RowSizeOf(const std::vector<ColumnDef>& columns) {
  std::size_t size = 0;
  for (const ColumnDef& c : columns) size += ColumnTypeSize(c.type);
  return size;
}

namespace {
HRESULT Invalid(const std::string& what) {
  return ReportError(ISampleStructure::kIid, what, E_INVALIDARG, "Base.SampleStructure");
}
}  // namespace

HRESULT SampleStructure::Append(const ColumnDef& def, LONG count) {
  if (count < 1) return Invalid("column count below 1");
  // The check is written as a subtraction so the size_t sum cannot wrap. The subtraction itself
  // stays non-negative because columns_.size() never exceeds kMaxColumns.
  if (static_cast<std::size_t>(count) > kMaxColumns - columns_.size()) {
    return Invalid("too many columns");
  }
  // Inserts `count` copies of the same definition, names included, so one structure can hold
  // several columns with the same name.
  columns_.insert(columns_.end(), static_cast<std::size_t>(count), def);
  return S_OK;
}

HRESULT SampleStructure::AddColumn(const std::string& name, const std::string& unit) {
  return Append({name, unit, ColumnType::kDouble, false}, 1);
}

HRESULT SampleStructure::AddKeyColumn(const std::string& name, const std::string& unit) {
  return Append({name, unit, ColumnType::kLong, true}, 1);
}

HRESULT SampleStructure::AddColumnEx(const std::string& name, const std::string& unit, double scale,
                                     const std::string& type, LONG count) {
  const auto t = ParseColumnType(type);
  if (!t) return Invalid("unknown column type \"" + type + "\"");
  if (scale != 1.0) return Invalid("column scale other than 1.0");
  return Append({name, unit, *t, false}, count);
}

HRESULT SampleStructure::get_Count(LONG* out) {
  if (!out) return E_POINTER;
  *out = static_cast<LONG>(columns_.size());
  return S_OK;
}

HRESULT SampleStructure::get_RowSize(LONG* out) {
  if (!out) return E_POINTER;
  *out = static_cast<LONG>(RowSizeOf(columns_));
  return S_OK;
}

}  // namespace base

const DispatchTable<ISampleStructure>& GetDispatchTable(ISampleStructure*) {
  static const DispatchTable<ISampleStructure> table{
      DispMethod<&ISampleStructure::AddColumn>("AddColumn", 1),
      DispMethod<&ISampleStructure::AddKeyColumn>("AddKeyColumn", 2),
      DispMethod<&ISampleStructure::AddColumnEx>("AddColumnEx", 3),
      DispGet<&ISampleStructure::get_Count>("Count", 4),
  };
  return table;
}

const DispatchTable<ISampleLayout>& GetDispatchTable(ISampleLayout*) {
  // RowSize is the layout face's only member, under id 50.
  static const DispatchTable<ISampleLayout> table{
      DispGet<&ISampleLayout::get_RowSize>("RowSize", 50),
  };
  return table;
}
