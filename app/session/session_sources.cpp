// Adding source data to a page: tables from the delimited-text import and from the import
// readers, the duplicate test, and the summary of a page's sources by group.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/type_library.h"
#include "com/runtime.h"
#include "common/base_calls.h"
#include "session/column_display.h"
#include "session/page_calls.h"
#include "session/readers/file_type_table.h"
#include "session/readers/template_processor.h"
#include "session/session.h"
#include "session/session_names.h"
#include "text/ascii.h"

namespace tessaron {

using namespace base_calls;
using page_calls::SourceCount;
using page_calls::SourceTable;

namespace {

constexpr double kOneSecond = 1.0 / 86400.0;

std::string Text(const Variant& v) {
  std::string text;
  Check<ICollection>(VariantToString(v, &text));
  return text;
}

std::string CellText(ISampleColumn* column, LONG row) {
  std::string text;
  Check<ISampleColumn>(column->get_Text(row, &text));
  return text;
}

// The rows of a table as imported. Imports of earlier versions appended a row to a table
// with "Time", repeating its last row with every value invalid and the time one second later;
// ratings stored then keep it, and the duplicate test leaves it out.
LONG ImportedRows(ISampleTable* table) {
  const LONG rows = RowCount(table);
  ComPtr<ISampleColumn> time = FindColumn(table, "Time");
  if (!time || rows < 2) return rows;
  ComPtr<ISample> last;
  Check<ISampleTable>(table->get_Sample(rows - 1, last.put()));
  LONG values = 0;
  Check<ISample>(Require<ISample>(last.get())->get_Count(&values));
  for (LONG c = 0; c < values; ++c) {
    VARIANT_BOOL valid = VARIANT_TRUE;
    Check<ISample>(last->get_Valid(Variant(c), &valid));
    if (valid != VARIANT_FALSE) return rows;
  }
  Variant before, after;
  Check<ISampleColumn>(time->get_Value(rows - 2, &before));
  Check<ISampleColumn>(time->get_Value(rows - 1, &after));
  double t0 = 0.0, t1 = 0.0;
  if (FAILED(VariantToDouble(before, &t0)) || FAILED(VariantToDouble(after, &t1))) return rows;
  return t1 == t0 + kOneSecond ? rows - 1 : rows;
}

// Whether `time` holds a real time: its first value valid and not 0.0, the time of a table
// read without dates (and of an impossible date).
bool HasRealTime(ISampleColumn* time) {
  LONG rows = 0;
  Check<ISampleColumn>(time->get_Count(&rows));
  if (rows <= 0) return false;
  VARIANT_BOOL valid = VARIANT_FALSE;
  Check<ISampleColumn>(time->get_Valid(0, &valid));
  Variant v;
  Check<ISampleColumn>(time->get_Value(0, &v));
  double t = 0.0;
  return valid != VARIANT_FALSE && SUCCEEDED(VariantToDouble(v, &t)) && t != 0.0;
}

// The columns of a table with their storage units and values, for the comparison by value.
struct TableValues {
  struct Column {
    std::string name;  // in lower case
    std::string unit;
    ColumnData data;
  };
  std::vector<Column> columns;

  // The columns of the first `rows` rows of `table`.
  TableValues(ISampleTable* table, LONG rows) {
    const auto n = static_cast<std::size_t>(std::max<LONG>(rows, 0));
    const LONG count = ColumnCount(table);
    for (LONG c = 0; c < count; ++c) {
      ComPtr<ISampleColumn> column = ColumnAt(table, c);
      ComPtr<IColumnFormat> format;
      Check<ISampleColumn>(column->get_Format(format.put()));
      ComPtr<IUnit> unit;
      if (format) Check<IColumnFormat>(format->get_Unit(unit.put()));
      std::string unit_name;
      if (unit) Check<IUnit>(unit->get_Name(&unit_name));
      ColumnData data = ReadColumn(column.get());
      data.values = data.values.first(std::min(n, data.values.size()));
      data.mask = data.mask.first(std::min(n, data.mask.size()));
      columns.push_back({text::ToLowerAscii(ColumnName(column.get())), unit_name, data});
    }
  }

  // A hash of everything the comparison looks at.
  std::uint64_t Fingerprint() const {
    std::uint64_t h = 14695981039346656037ull;
    const auto mix = [&h](const void* bytes, std::size_t n) {
      for (std::size_t i = 0; i < n; ++i) {
        h = (h ^ static_cast<const unsigned char*>(bytes)[i]) * 1099511628211ull;
      }
    };
    for (const Column& c : columns) {
      mix(c.name.data(), c.name.size() + 1);
      mix(c.unit.data(), c.unit.size() + 1);
      mix(c.data.values.data(), c.data.values.size_bytes());
      for (const BYTE m : c.data.mask) {
        const BYTE valid = m & 1;
        mix(&valid, 1);
      }
    }
    return h;
  }

  // The same columns by position (names ignoring ASCII case, storage units), and in every
  // row the same value to the bit and the same validity.
  friend bool operator==(const TableValues& a, const TableValues& b) {
    return std::equal(a.columns.begin(), a.columns.end(), b.columns.begin(), b.columns.end(),
                      [](const Column& x, const Column& y) {
                        return x.name == y.name && x.unit == y.unit &&
                               x.data.values.size() == y.data.values.size() &&
                               std::memcmp(x.data.values.data(), y.data.values.data(),
                                           x.data.values.size_bytes()) == 0 &&
                               std::equal(x.data.mask.begin(), x.data.mask.end(),
                                          y.data.mask.begin(), y.data.mask.end(),
                                          [](BYTE p, BYTE q) { return (p & 1) == (q & 1); });
                      });
  }
};

// Whether the reader's entry in `types` offers `page`.
bool Offers(const CFileTypeTable* types, const ITemplateProcessor* reader,
            const std::string& page) {
  if (!types) return false;
  static const struct {
    const char* page;
    int kind;
  } kPages[] = {{"Stage-Area", 2}, {"ContinuousQ", 3}, {"InstantaneousQ", 4}};
  for (int i = 0; i < types->GetCount(); ++i) {
    if (types->FindProcessor(types->GetName(i)) != reader) continue;
    for (const auto& p : kPages) {
      if (text::EqualsIgnoreCase(page, p.page)) return types->GetField(i, p.kind) != 0;
    }
    return false;
  }
  return false;
}

}  // namespace

// The table of source `index` that the duplicate test compares: its raw table as imported,
// or its working table when it has none.
ComPtr<ISampleTable> ImportedTable(IAnalysisData* page, LONG index) {
  ComPtr<IDataSession> session = page_calls::SourceSession(page, index);
  if (!session) return nullptr;
  ComPtr<ISampleTable> raw;
  if (SUCCEEDED(session->get_RawItem(0, raw.put())) && raw) return raw;
  return TableAt(session.get(), 0);
}

// What the duplicate test and the naming read from a page's sources, gathered once for the
// additions of one import: per row count, the first and last "Time" texts (in lower case) of
// the tables with a real time, and the others with the fingerprint of their values, taken
// when first needed; and the largest number the names begin with.
struct CSession::KnownSources {
  struct Untimed {
    ComPtr<ISampleTable> table;
    std::optional<std::uint64_t> fingerprint;
  };
  struct OfLength {
    std::set<std::pair<std::string, std::string>> times;
    std::vector<Untimed> untimed;
  };

  void Add(const std::string& name, ISampleTable* table) {
    largest = std::max(largest, LeadingInteger(name));
    if (!table) return;
    const LONG rows = ImportedRows(table);
    OfLength& known = by_rows[rows];
    if (auto times = RealTimes(table, rows)) {
      known.times.insert(std::move(*times));
    } else {
      known.untimed.push_back({table, std::nullopt});
    }
  }
  // Whether IsSameData finds `table` equal to one of the sources.
  bool Holds(ISampleTable* table) {
    const LONG rows = ImportedRows(table);
    const auto it = by_rows.find(rows);
    if (it == by_rows.end()) return false;
    if (const auto times = RealTimes(table, rows)) return it->second.times.contains(*times);
    if (it->second.untimed.empty()) return false;
    const TableValues values(table, rows);
    const std::uint64_t fingerprint = values.Fingerprint();
    for (Untimed& known : it->second.untimed) {
      if (!known.fingerprint)
        known.fingerprint = TableValues(known.table.get(), rows).Fingerprint();
      if (*known.fingerprint == fingerprint && TableValues(known.table.get(), rows) == values) {
        return true;
      }
    }
    return false;
  }

  static std::optional<std::pair<std::string, std::string>> RealTimes(ISampleTable* table,
                                                                      LONG rows) {
    ComPtr<ISampleColumn> time = FindColumn(table, "Time");
    if (!time || rows <= 0 || !HasRealTime(time.get())) return std::nullopt;
    return std::pair(text::ToLowerAscii(CellText(time.get(), 0)),
                     text::ToLowerAscii(CellText(time.get(), rows - 1)));
  }

  std::unordered_map<LONG, OfLength> by_rows;
  std::int64_t largest = -1;
  // The "Group" the next source gets, when the caller keeps count of the page's highest (the
  // page would otherwise read every source's group for each addition).
  std::optional<LONG> next_group;
};

bool CSession::AddSourceData(const std::string& page_name, const std::string& source_name,
                             ISampleTable* table, ICollection* info) {
  if (!AddSourceWithoutUpdate(page_name, source_name, table, info, nullptr)) return false;
  UpdatePage(page_name);
  return true;
}

std::vector<bool> CSession::AddSourceTables(const std::string& page_name,
                                            const std::string& source_name,
                                            const std::vector<ComPtr<ISampleTable>>& tables) {
  std::vector<bool> added(tables.size(), false);
  ComPtr<IAnalysisData> page = GetPage(page_name);
  if (!page) return added;
  // A source added without information gets a group of its own, one above the page's
  // highest: the groups already there keep their members, so one merge after the last
  // addition leaves every table, summary and the Results as a merge after each would. At the
  // top of the range new sources join that group instead; there (and when the groups cannot
  // be read) the page is updated after each addition, as AddSourceData does.
  LONG highest = std::numeric_limits<LONG>::max();
  if (FAILED(page->get_HighestGroupNumber(&highest))) {
    DropErrorInfo();
    highest = std::numeric_limits<LONG>::max();
  }
  KnownSources known;
  for (LONG i = 0; i < SourceCount(page.get()); ++i) {
    std::string name;
    Check<IAnalysisData>(page->get_SourceName(i, &name));
    known.Add(name, ImportedTable(page.get(), i).get());
  }
  bool pending = false;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const bool own_group = highest < std::numeric_limits<LONG>::max();
    if (!own_group && pending) {
      UpdatePage(page_name);  // as the additions so far left it, before one joins a group
      pending = false;
    }
    known.next_group = own_group ? std::optional<LONG>(highest + 1) : std::nullopt;
    added[i] = AddSourceWithoutUpdate(page_name, source_name, tables[i].get(), nullptr, &known);
    if (!added[i]) continue;
    if (own_group) {
      ++highest;
      pending = true;
    } else {
      UpdatePage(page_name);
    }
  }
  if (pending) UpdatePage(page_name);
  return added;
}

bool CSession::AddSourceWithoutUpdate(const std::string& page_name, const std::string& source_name,
                                      ISampleTable* table, ICollection* info, KnownSources* known) {
  if (!table) return false;
  ComPtr<IAnalysisData> page = GetPage(page_name);
  if (!page) return false;

  // A table with "Time" and no rows holds no samples; any other is added as it is, one row
  // per sample.
  if (FindColumn(table, "Time") && RowCount(table) <= 0) return false;
  const std::string file_name(FileNamePart(source_name));

  std::int64_t largest = -1;
  if (known) {
    if (known->Holds(table)) {
      SetError("FileAlreadyLoaded", file_name);
      return false;
    }
    largest = known->largest;
  } else {
    LONG count = 0;
    Check<IAnalysisData>(page->get_SourceCount(&count));
    for (LONG i = 0; i < count; ++i) {
      std::string name;
      Check<IAnalysisData>(page->get_SourceName(i, &name));
      largest = std::max(largest, LeadingInteger(name));
      if (IsSameData(ImportedTable(page.get(), i).get(), table)) {
        SetError("FileAlreadyLoaded", file_name);
        return false;
      }
    }
  }
  // A source kept unread in the file keeps its name, and a new one follows it too.
  const std::vector<std::string> kept =
      kept_.NamesAt({"DataPages", PageName(page.get()), "SourceData"});
  for (const std::string& kept_name : kept) largest = std::max(largest, LeadingInteger(kept_name));
  // A stored name may begin with any number; the next must still be a 32-bit one.
  const std::int64_t next = largest < kMaxNameNumber ? largest + 1 : kMaxNameNumber + 1;
  const std::string name = ZeroPadded(next, 5);
  ComPtr<IDispatch> taken;
  Check<IAnalysisData>(page->GetSourceSessionByName(name, taken.put()));
  const bool kept_taken = std::any_of(kept.begin(), kept.end(), [&](const std::string& k) {
    return text::EqualsIgnoreCase(k, name);
  });
  if (next > kMaxNameNumber || taken || kept_taken) {
    SetError("SourceDataNameAlreadyExists", name);
    return false;
  }

  auto created = Create<IDataSession2>(base::kClsidDataSession);
  if (known && known->next_group) {
    Put(page_calls::InfoOf(created.get()).get(), "Group", Variant(*known->next_group));
  }
  Check<IAnalysisData>(page->AddSource(name, created.As<IDispatch>().get()));
  ComPtr<IDispatch> added;
  Check<IAnalysisData>(page->GetSourceSessionByName(name, added.put()));
  auto session = Require<IDataSession>(added.get());
  if (info) {
    Check<IDataSession>(session->putref_Info(info));
    LONG highest = -1;
    Check<IAnalysisData>(page->get_HighestGroupNumber(&highest));
    ComPtr<ICollection> held;
    Check<IDataSession>(session->get_Info(held.put()));
    // A group number at the top of the range keeps it (the new source joins that group).
    const LONG group = highest < std::numeric_limits<LONG>::max() ? highest + 1 : highest;
    Put(Require<ICollection>(held.get()).get(), "Group", Variant(group));
  }
  Check<IAnalysisData>(page->ResetSource(name));
  LONG index = -1;
  Check<IAnalysisData>(page->SourceIndex(name, &index));
  Check<IAnalysisData>(page->put_SourceCaption(index, file_name));
  Check<IAnalysisData>(page->put_SourceFileName(index, file_name));

  // The raw table is kept as imported; the working table is prepared from it.
  auto session2 = Require<IDataSession2>(session.get());
  if (FAILED(session2->AddRaw(table))) GetErrorInfo();
  auto processor = Create<ISourceProcessor>(base::kClsidSourceProcessor);
  if (FAILED(processor->Process(session.get()))) GetErrorInfo();

  if (ComPtr<ISampleTable> working = TableAt(session.get(), 0)) ApplyDisplaySettings(working.get());
  if (known) known->Add(name, ImportedTable(page.get(), index).get());
  return true;
}

bool CSession::ImportFromProcessor(const std::string& page_name, ITemplateProcessor* reader,
                                   IProgressSink* progress, const CFileTypeTable* types) {
  if (!reader) return false;
  ComPtr<ICollection> info = reader->GetInformation();
  ComPtr<ISampleTable> table = reader->GetSampleTable(progress);
  if (!table) {
    const ErrorRecord error = reader->GetError();
    if (error.key.empty()) {
      SetError("NoValidDataFound");
    } else {
      error_ = error;
    }
    return false;
  }
  std::string page = page_name;
  std::string source_name;
  if (info) {
    VARIANT_BOOL has_type = VARIANT_FALSE;
    Check<ICollection>(info->Exists(Variant("FlowDataType"), &has_type));
    if (has_type != VARIANT_FALSE) {
      // The file may name its page, but only one that its type is offered for.
      std::string named;
      if (VariantToString(Get(info.get(), "FlowDataType", Variant("")), &named) == S_OK &&
          Offers(types, reader, named)) {
        page = named;
      }
    }
    source_name = Text(Get(info.get(), "FilePath", Variant("")));
  } else {
    source_name = reader->GetFilePath();
  }
  return AddSourceData(page, source_name, table.get(), info.get());
}

bool CSession::IsSameData(ISampleTable* a, ISampleTable* b) {
  if (!a || !b) return false;
  const LONG rows = ImportedRows(a);
  if (rows != ImportedRows(b)) return false;
  ComPtr<ISampleColumn> time_a = FindColumn(a, "Time");
  ComPtr<ISampleColumn> time_b = FindColumn(b, "Time");
  if (time_a && time_b && HasRealTime(time_a.get()) && HasRealTime(time_b.get())) {
    for (LONG row : {LONG{0}, rows - 1}) {
      if (!text::EqualsIgnoreCase(CellText(time_a.get(), row), CellText(time_b.get(), row))) {
        return false;
      }
    }
    return true;
  }
  // Without a real time in both, only the values tell two tables apart.
  return TableValues(a, rows) == TableValues(b, rows);
}

ComPtr<ICollection> CSession::BuildGroupsCollection(const std::string& page_name) {
  ComPtr<IAnalysisData> page = GetPage(page_name);
  if (!page) return nullptr;
  LONG count = 0;
  Check<IAnalysisData>(page->get_SourceCount(&count));
  if (count <= 0) return nullptr;
  auto summary = Create<ICollection>(base::kClsidCollection);
  ComPtr<ICollection> groups = Child(summary.get(), "Groups");
  for (LONG i = 0; i < count; ++i) {
    std::string name;
    VARIANT_BOOL use = VARIANT_FALSE;
    LONG group = 0;
    Check<IAnalysisData>(page->get_SourceName(i, &name));
    Check<IAnalysisData>(page->get_UseSource(i, &use));
    Check<IAnalysisData>(page->get_GroupSource(i, &group));
    // A source without "Time" (every Stage-Area source) is listed with an empty time.
    std::string time = "No Samples";
    if (ComPtr<ISampleTable> table = SourceTable(page.get(), i);
        table && RowCount(table.get()) > 0) {
      ComPtr<ISampleColumn> column = FindColumn(table.get(), "Time");
      time = column ? CellText(column.get(), 0) : std::string();
    }
    ComPtr<ICollection> entry = Child(Child(groups.get(), ZeroPadded(group, 5)).get(), name);
    Put(entry.get(), "Use", Variant::I2(use));
    Put(entry.get(), "Time", Variant(time));
  }
  return summary;
}

}  // namespace tessaron
