// AnalysisData::MergeData: sources sorted by start time, grouped by "Group", each group of
// several sources summarised in row 0 of a copy of its first table, and every group's rows
// concatenated into the one table of Results. Whole columns move through double arrays;
// only the summaries work row by row, on row 0.
#include "analysisdata/analysis_data_object.h"

#include <algorithm>
#include <limits>
#include <span>
#include <unordered_map>
#include <utility>

#include "analysisdata/analysis_data_values.h"
#include "analysisdata/source_groups.h"
#include "base/type_library.h"
#include "base/units.h"
#include "common/base_calls.h"
#include "text/ascii.h"

namespace tessaronlib {

using namespace base_calls;

namespace {

constexpr BYTE kValidBit = 1;
constexpr BYTE kAllButValid = static_cast<BYTE>(~kValidBit);

ComPtr<IColumnFormat> FormatOf(ISampleColumn* column) {
  ComPtr<IColumnFormat> format;
  Check<ISampleColumn>(column->get_Format(format.put()));
  if (!format) throw ComError(E_POINTER, ISampleColumn::kIid, "the column has no format");
  return format;
}

std::string NameOf(IUnit* unit) {
  std::string name;
  if (unit) Check<IUnit>(unit->get_Name(&name));
  return name;
}

ComPtr<IUnit> StorageUnit(ISampleColumn* column) {
  ComPtr<IUnit> unit;
  Check<IColumnFormat>(FormatOf(column)->get_Unit(unit.put()));
  return unit;
}

bool ConvertsInto(IUnit* unit, const std::string& into) {
  auto conversion = QueryAs<IUnitConversion>(unit);
  if (!conversion) return false;
  LONG status = -1;
  double scale = 1.0, offset = 0.0;
  const HRESULT hr = conversion->GetConversion(into, &status, &scale, &offset);
  if (FAILED(hr)) GetErrorInfo();
  return SUCCEEDED(hr) && status == 0;
}

// Row 0 of a member's column in `unit`, with its validity.
MemberValue RowZero(ISampleColumn* column, const std::string& unit) {
  Variant v;
  Check<ISampleColumn>(column->get_ValueIn(0, unit, &v));
  VARIANT_BOOL valid = VARIANT_FALSE;
  Check<ISampleColumn>(column->get_Valid(0, &valid));
  double d = 0.0;
  if (FAILED(VariantToDouble(v, &d))) d = ToDouble(v, ColumnName(column));  // raises
  return {d, valid != VARIANT_FALSE};
}

// Writes row 0 of a group's column in `unit`, valid or not.
void PutRowZero(ISampleColumn* column, const std::string& unit, const Variant& value, bool valid) {
  Check<ISampleColumn>(column->put_ValueIn(0, unit, value));
  Check<ISampleColumn>(column->put_Valid(0, valid ? VARIANT_TRUE : VARIANT_FALSE));
}

// The column `name` of `table`: added in `unit` when the table has none (second: true), else
// the existing one.
std::pair<ComPtr<ISampleColumn>, bool> TargetColumn(ISampleTable* table, const std::string& name,
                                                    const std::string& unit) {
  ComPtr<ISampleColumn> added;
  Check<ISampleTable>(table->AddColumn(name, unit, added.put()));
  if (added) return {added, true};
  return {RequireColumn(table, name), false};
}

// The start time of a source: the smallest valid "Time" of its first working table.
double StartTime(IDataSession* session) {
  auto table = TableAt(session, 0);
  if (!table) return 0.0;
  auto time = FindColumn(table.get(), "Time");
  if (!time) return 0.0;
  auto time2 = Require<ISampleColumn2>(time.get());
  double min = 0.0, max = 0.0;
  Check<ISampleColumn2>(time2->GetMinMax(0, RowCount(table.get()), &min, &max));
  return min;
}

// Row 0 of the group's table gets the group number; every further row -1, invalid.
void WriteGroupNumber(ISampleTable* table, LONG number) {
  ComPtr<ISampleColumn2> added;
  Check<ISampleTable>(table->AddColumn2("GroupNumber", "", added.put()));
  ComPtr<ISampleColumn> column =
      added ? ComPtr<ISampleColumn>(added.get()) : RequireColumn(table, "GroupNumber");
  Check<ISampleColumn>(column->put_LongOption(0));
  Check<ISampleColumn>(column->put_BoolOption(VARIANT_TRUE));
  LONG rows = 0;
  Check<ISampleColumn>(column->get_Count(&rows));
  if (rows < 1) return;
  VARIANT_BOOL first_valid = VARIANT_FALSE;
  Check<ISampleColumn>(column->get_Valid(0, &first_valid));
  auto array = MakeArray(static_cast<std::size_t>(rows));
  const auto values = ArrayData(array.get());
  const auto mask = ArrayMask(array.get());
  std::fill(values.begin(), values.end(), -1.0);
  std::fill(mask.begin(), mask.end(), BYTE{0});
  values[0] = number;
  mask[0] = first_valid != VARIANT_FALSE ? kValidBit : 0;
  MoveIntoColumn(column.get(), array.get());
}

// One name among the columns of a group's tables: the storage unit of the first column of
// that name, and every column of that name with the position of its table.
struct ColumnEntry {
  std::string name;
  ComPtr<IUnit> unit;
  std::string unit_name;
  struct Member {
    std::size_t table;
    ComPtr<ISampleColumn> column;
  };
  std::vector<Member> members;
};

std::vector<ColumnEntry> ColumnEntries(const std::vector<ComPtr<ISampleTable>>& tables) {
  std::vector<ColumnEntry> entries;
  std::unordered_map<std::string, std::size_t> by_name;
  for (std::size_t t = 0; t < tables.size(); ++t) {
    const LONG columns = ColumnCount(tables[t].get());
    for (LONG i = 0; i < columns; ++i) {
      auto column = ColumnAt(tables[t].get(), i);
      std::string name = ColumnName(column.get());
      const auto [it, fresh] = by_name.try_emplace(text::ToLowerAscii(name), entries.size());
      if (fresh) {
        auto unit = StorageUnit(column.get());
        std::string unit_name = NameOf(unit.get());
        entries.push_back(ColumnEntry{std::move(name), std::move(unit), std::move(unit_name), {}});
      }
      entries[it->second].members.push_back({t, std::move(column)});
    }
  }
  return entries;
}

const ColumnEntry* FindEntry(const std::vector<ColumnEntry>& entries, const char* name) {
  for (const ColumnEntry& e : entries) {
    if (text::EqualsIgnoreCase(e.name, name)) return &e;
  }
  return nullptr;
}

// A copy of the group's first table with all its rows, whose row 0 summarises the group:
// the means of the members' valid row-0 values, the earliest valid "Time" and, in
// "Duration", the span from it to the latest end of a member with a valid time. A value is
// invalid only when no member's is. Rows below keep the first table's values; a column that
// only later members have is invalid there.
ComPtr<ISampleTable> SummariseGroup(const std::vector<ComPtr<ISampleTable>>& tables) {
  ComPtr<ISampleTable> merged;
  Check<ISampleTable>(tables[0]->Clone(-1, merged.put()));
  if (!merged) throw ComError(E_POINTER, ISampleTable::kIid, "the table gave no copy");
  const std::vector<ColumnEntry> entries = ColumnEntries(tables);
  std::vector<ComPtr<ISampleColumn>> gained;
  const auto target = [&](const ColumnEntry& e) {
    auto [column, added] = TargetColumn(merged.get(), e.name, e.unit_name);
    if (added) gained.push_back(column);
    return column;
  };
  for (const ColumnEntry& entry : entries) {
    if (text::EqualsIgnoreCase(entry.name, "Duration")) continue;  // written with "Time"
    auto column = target(entry);
    if (!text::EqualsIgnoreCase(entry.name, "Time")) {
      std::vector<MemberValue> values;
      for (const auto& m : entry.members)
        values.push_back(RowZero(m.column.get(), entry.unit_name));
      const MemberValue mean = GroupMean(values);
      PutRowZero(column.get(), entry.unit_name, Variant(mean.value), mean.valid);
      continue;
    }
    // Each time pairs with the duration of its own table, read in seconds (in the column's
    // own unit only when that does not convert into seconds).
    const ColumnEntry* duration = FindEntry(entries, "Duration");
    std::string duration_unit;
    std::vector<ISampleColumn*> duration_of(tables.size(), nullptr);
    if (duration) {
      duration_unit = ConvertsInto(duration->unit.get(), "s") ? "s" : duration->unit_name;
      for (auto it = duration->members.rbegin(); it != duration->members.rend(); ++it) {
        duration_of[it->table] = it->column.get();  // the first of a table wins
      }
    }
    std::vector<MemberValue> times, durations;
    for (const auto& m : entry.members) {
      times.push_back(RowZero(m.column.get(), entry.unit_name));
      ISampleColumn* d = duration_of[m.table];
      durations.push_back(d ? RowZero(d, duration_unit) : MemberValue{});
    }
    const TimeSpan span = GroupTimeSpan(times, durations);
    if (duration) {
      PutRowZero(target(*duration).get(), duration_unit, Variant(span.seconds()),
                 span.duration_valid);
    }
    PutRowZero(column.get(), entry.unit_name, Variant::Date(span.start), span.valid);
  }
  const LONG rows = RowCount(merged.get());
  for (const auto& column : gained) {
    if (rows > 1) Check<ISampleColumn>(column->SetMaskRange(1, rows - 1, 0, kAllButValid));
  }
  return merged;
}

}  // namespace

HRESULT AnalysisData::MergeData(VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  *result = VARIANT_TRUE;
  return Boundary([&] {
    SortSourcesByStartTime();
    BuildGroups();
    for (SourceGroup& group : groups_) MergeGroup(group);
    ComPtr<ISampleTable> table = ConcatenateGroupTables();
    IDataSession* results = RequireResults();
    for (LONG n = TableCount(results); n > 0; --n) Check<IDataSession>(results->Remove(0));
    ApplySettingsToTable(table.get());
    AddTable(results, table.get());
    return S_OK;
  });
}

void AnalysisData::SortSourcesByStartTime() {
  if (sources_.size() < 2) return;  // one order only: no start time is read
  std::vector<double> starts;
  starts.reserve(sources_.size());
  for (const SourceEntry& source : sources_) starts.push_back(StartTime(source.session.get()));
  std::vector<SourceEntry> sorted;
  sorted.reserve(sources_.size());
  for (std::size_t i : StartTimeOrder(starts)) sorted.push_back(std::move(sources_[i]));
  sources_ = std::move(sorted);
}

void AnalysisData::BuildGroups() {
  groups_.clear();
  std::vector<ComPtr<ISampleTable>> tables;
  std::vector<std::int32_t> numbers;
  for (const SourceEntry& source : sources_) {
    auto info = InfoOf(source.session.get());
    if (!ToBool(Get(info.get(), "UseData", Variant(true)), "UseData")) continue;
    if (TableCount(source.session.get()) < 1) continue;
    auto table = TableAt(source.session.get(), 0);
    if (!table) throw ComError(E_POINTER, IDataSession::kIid, "the source has no first table");
    if (RowCount(table.get()) < 1) continue;
    numbers.push_back(ToLong(Get(info.get(), "Group", Variant(LONG{0})), "Group"));
    tables.push_back(std::move(table));
  }
  for (const GroupPlan& plan : GroupByNumber(numbers)) {
    SourceGroup group;
    group.number = plan.number;
    for (std::size_t m : plan.members) group.tables.push_back(tables[m]);
    groups_.push_back(std::move(group));
  }
}

void AnalysisData::MergeGroup(SourceGroup& group) {
  if (group.tables.empty()) return;
  // A group of one source is that source's own working table.
  group.merged = group.tables.size() == 1 ? group.tables[0] : SummariseGroup(group.tables);
  WriteGroupNumber(group.merged.get(), group.number);
}

ComPtr<ISampleTable> AnalysisData::ConcatenateGroupTables() const {
  std::vector<const SourceGroup*> filled;
  for (const SourceGroup& group : groups_) {
    if (group.merged && RowCount(group.merged.get()) > 0) filled.push_back(&group);
  }
  if (filled.empty()) return base_calls::Create<ISampleTable>(base::kClsidSampleTable);

  // The first group's table copied whole: its columns and, in place, its rows. It keeps
  // neither that table's name nor its properties.
  ComPtr<ISampleTable> table;
  Check<ISampleTable>(filled.front()->merged->Clone(-1, table.put()));
  if (!table) throw ComError(E_POINTER, ISampleTable::kIid, "the table gave no copy");
  Check<ISampleTable>(table->put_Name(""));
  ComPtr<ICollection> properties;
  Check<ISampleTable>(table->get_Properties(properties.put()));
  if (properties) Check<ICollection>(properties->Clear());
  const LONG first_rows = RowCount(table.get());
  const LONG first_columns = ColumnCount(table.get());
  if (filled.size() == 1) return table;

  // The later groups: their columns that the table lacks, then their rows, sized once.
  std::int64_t total = first_rows;
  for (const SourceGroup* group : filled) {
    const LONG columns = ColumnCount(group->merged.get());
    for (LONG i = 0; i < columns; ++i) {
      auto column = ColumnAt(group->merged.get(), i);
      ComPtr<ISampleColumn> added;
      Check<ISampleTable>(table->AddColumn(ColumnName(column.get()),
                                           NameOf(StorageUnit(column.get()).get()), added.put()));
    }
    if (group != filled.front()) total += RowCount(group->merged.get());
    if (total > std::numeric_limits<LONG>::max()) {
      throw ComError(E_OUTOFMEMORY, IAnalysisData::kIid, "too many rows for one table");
    }
  }
  AddRows(table.get(), total - first_rows);

  // Every column of the table whole, in its storage unit (so the first group's rows stay as
  // copied): all further rows invalid zeros until a group fills them.
  const LONG columns = ColumnCount(table.get());
  struct Target {
    ComPtr<ISampleColumn> column;
    std::string unit;
    ComPtr<IDoubleArray> array;
    std::span<double> values;
    std::span<BYTE> mask;
  };
  std::vector<Target> targets(static_cast<std::size_t>(columns));
  for (LONG c = 0; c < columns; ++c) {
    Target& t = targets[c];
    t.column = ColumnAt(table.get(), c);
    t.unit = NameOf(StorageUnit(t.column.get()).get());
    Check<ISampleColumn>(t.column->GetValues(t.unit, t.array.put()));
    if (!t.array) throw ComError(E_POINTER, ISampleColumn::kIid, "the column gave no values");
    t.values = ArrayData(t.array.get());
    t.mask = ArrayMask(t.array.get());
    if (t.mask.size() != static_cast<std::size_t>(total)) {
      throw ComError(E_UNEXPECTED, ISampleColumn::kIid, "the column is not the table's length");
    }
    const std::size_t unfilled_from = c < first_columns ? first_rows : 0;
    std::fill(t.mask.begin() + unfilled_from, t.mask.end(), BYTE{0});
  }
  auto names = Require<ISampleColumns>(table.get());
  LONG offset = first_rows;
  for (std::size_t g = 1; g < filled.size(); ++g) {
    ISampleTable* merged = filled[g]->merged.get();
    const LONG rows = RowCount(merged);
    const LONG group_columns = ColumnCount(merged);
    // A column of the group goes to the table's first column of its name; of two columns of
    // one name in the group, the later is the one kept.
    for (LONG i = 0; i < group_columns; ++i) {
      auto column = ColumnAt(merged, i);
      const std::string name = ColumnName(column.get());
      LONG c = -1;
      Check<ISampleColumns>(names->IndexOf(name, &c));
      if (c < 0 || c >= columns) continue;
      Target& t = targets[c];
      ComPtr<IDoubleArray> from;
      Check<ISampleColumn>(column->GetValues(t.unit, from.put()));
      const auto from_values = from ? ArrayData(from.get()) : std::span<double>();
      const auto from_mask = from ? ArrayMask(from.get()) : std::span<BYTE>();
      if (!from || from_values.size() != static_cast<std::size_t>(rows)) {
        throw ComError(E_POINTER, IAnalysisData::kIid,
                       "column \"" + name + "\" of group " + std::to_string(filled[g]->number) +
                           " gave no values");
      }
      std::copy(from_values.begin(), from_values.end(), t.values.begin() + offset);
      for (std::size_t k = 0; k < from_mask.size(); ++k) {
        t.mask[offset + k] = from_mask[k] & kValidBit;
      }
    }
    offset += rows;
  }
  for (Target& t : targets) MoveIntoColumn(t.column.get(), t.array.get(), t.unit);
  return table;
}

}  // namespace tessaronlib
