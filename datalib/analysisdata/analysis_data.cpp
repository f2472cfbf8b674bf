// AnalysisData: construction, the source list and its information items, Results and the
// per-column Settings.
#include "analysisdata/analysis_data_object.h"

#include <algorithm>
#include <limits>

#include "analysisdata/analysis_data_values.h"
#include "base/type_library.h"
#include "com/runtime.h"
#include "common/base_calls.h"
#include "text/ascii.h"

namespace tessaronlib {

using namespace base_calls;

namespace {

constexpr const char kTessaronInformation[] = "TessaronInformation";
// Decimals a column gets when its settings child has no "Decimals" item.
constexpr LONG kDefaultDecimals = 3;

// A null out answers E_POINTER and leaves value unused.
template <class T>
HRESULT Out(T value, T* out) {
  if (!out) return E_POINTER;
  *out = std::move(value);
  return S_OK;
}

// Hands out `object` as IDispatch with a reference added (null stays null).
template <class I>
HRESULT OutObject(const ComPtr<I>& object, IDispatch** out) {
  if (!out) return E_POINTER;
  *out = object ? object.template As<IDispatch>().detach() : nullptr;
  return S_OK;
}

}  // namespace

AnalysisData::AnalysisData() : tracker_(kAnalysisDataSource) {}

// Either creation may yield null; RequireResults and RequireSettings then throw E_POINTER at first
// use.
HRESULT AnalysisData::FinalConstruct() {
  results_ = CreateComObject<IDataSession>(base::kClsidDataSession);
  settings_ = CreateComObject<ICollection>(base::kClsidCollection);
  return S_OK;
}

// Negative or past-the-end indexes give null, which every indexed caller turns into a quiet S_OK
// with default output.
AnalysisData::SourceEntry* AnalysisData::Source(LONG index) {
  if (index < 0 || static_cast<std::size_t>(index) >= sources_.size()) return nullptr;
  return &sources_[static_cast<std::size_t>(index)];
}

// Builds the name index on first use: keys are lower-cased names, `first` is the first source with
// that name and `last` the latest, e.g. sources "Run", "Ref", "RUN" give "run" = {0, 2}.
const AnalysisData::NamedSources* AnalysisData::FindSources(const std::string& name) {
  if (!names_) {
    names_.emplace();
    for (std::size_t i = 0; i < sources_.size(); ++i) {
      // try_emplace leaves an existing entry's `first` alone; the next line moves `last` every
      // time.
      const auto [it, added] =
          names_->try_emplace(text::ToLowerAscii(sources_[i].name), NamedSources{i, i});
      it->second.last = i;
    }
  }
  const auto it = names_->find(text::ToLowerAscii(name));
  return it == names_->end() ? nullptr : &it->second;
}

ICollection* AnalysisData::RequireSettings() const {
  if (!settings_) throw ComError(E_POINTER, IAnalysisData::kIid, "the page has no Settings");
  return settings_.get();
}

IDataSession* AnalysisData::RequireResults() const {
  if (!results_) throw ComError(E_POINTER, IAnalysisData::kIid, "the page has no Results");
  return results_.get();
}

// --- Name and Results ---

HRESULT AnalysisData::get_Name(std::string* out) { return Out(name_, out); }

HRESULT AnalysisData::put_Name(const std::string& name) {
  name_ = name;
  return S_OK;
}

HRESULT AnalysisData::get_Results(IDispatch** out) { return OutObject(results_, out); }

// A value that is not a data session is refused and the current Results stay; no Settings are
// applied to the new session's table.
HRESULT AnalysisData::put_Results(IDispatch* results) {
  auto session = QueryAs<IDataSession>(results);
  if (!session) {
    return ReportError(IAnalysisData::kIid, "Results must be a data session", E_INVALIDARG,
                       kAnalysisDataSource);
  }
  results_ = std::move(session);
  return S_OK;
}

HRESULT AnalysisData::get_ResultsInfoCollection(IDispatch** out) {
  // Nulled first so a failure inside Boundary leaves no stale pointer.
  if (!out) return E_POINTER;
  *out = nullptr;
  return Boundary(
      [&] { return OutObject(Child(InfoOf(RequireResults()).get(), kTessaronInformation), out); });
}

HRESULT AnalysisData::put_ResultsInfoCollection(IDispatch* info) {
  return Boundary([&] {
    Check<ICollection>(
        InfoOf(RequireResults())
            ->putref_Child(Variant(kTessaronInformation), QueryAs<ICollection>(info).get()));
    return S_OK;
  });
}

// --- The source list ---

HRESULT AnalysisData::AddSource(const std::string& name, IDispatch* data) {
  return Boundary([&] {
    // A non-session here is E_POINTER, where put_Results answers E_INVALIDARG.
    auto session = QueryAs<IDataSession>(data);
    if (!session) {
      throw ComError(E_POINTER, IAnalysisData::kIid,
                     "source \"" + name + "\" is not a data session");
    }
    AddSourceSession(name, std::move(session));
    return S_OK;
  });
}

void AnalysisData::AddSourceSession(const std::string& name, ComPtr<IDataSession> session) {
  ICollection* settings = RequireSettings();
  // Only the first table is bound; a session with no table gets no column settings but still gets
  // its group.
  if (auto table = TableAt(session.get(), 0)) {
    const LONG columns = ColumnCount(table.get());
    for (LONG i = 0; i < columns; ++i) {
      auto column = ColumnAt(table.get(), i);
      const std::string column_name = ColumnName(column.get());
      // An unnamed column has no settings: a child for it could never be found again.
      if (column_name.empty()) continue;
      // Child is used here, unlike FindChild in ApplySettingsToTable, so every named column is
      // bound to a settings child of its name.
      Check<ISampleColumn>(column->putref_Properties(Child(settings, column_name).get()));
    }
  }
  // A session without "Group" gets a group of its own, stored in its information.
  auto info = InfoOf(session.get());
  VARIANT_BOOL has_group = VARIANT_FALSE;
  Check<ICollection>(info->Exists(Variant("Group"), &has_group));
  if (!has_group) {
    // New groups count up from the highest in use: with groups 0 and 3 the new source gets 4, with
    // no grouped source it gets 0; at LONG's maximum that number is reused instead of overflowing.
    const LONG highest = HighestGroupNumber();
    const LONG next = highest == std::numeric_limits<LONG>::max() ? highest : highest + 1;
    Put(info.get(), "Group", Variant(next));
  }
  sources_.push_back(SourceEntry{name, std::move(session)});
  // An index already built is updated in place: the new source becomes `last` for its name, or
  // both `first` and `last` for a new name.
  if (names_) {
    const std::size_t i = sources_.size() - 1;
    const auto [it, added] = names_->try_emplace(text::ToLowerAscii(name), NamedSources{i, i});
    it->second.last = i;
  }
}

HRESULT AnalysisData::get_SourceCount(LONG* out) {
  return Out(static_cast<LONG>(sources_.size()), out);
}

HRESULT AnalysisData::Free() {
  // Free also forgets groups_; Results and Settings are kept.
  sources_.clear();
  SourcesReordered();
  groups_.clear();
  return S_OK;
}

HRESULT AnalysisData::GetSourceSessionByName(const std::string& name, IDispatch** out) {
  // Duplicate names resolve to the first source with that name; an unknown name answers S_OK with
  // a null session.
  const NamedSources* named = FindSources(name);
  return OutObject(named ? sources_[named->first].session : ComPtr<IDataSession>(), out);
}

HRESULT AnalysisData::GetSourceSessionByIndex(LONG index, IDispatch** out) {
  const SourceEntry* source = Source(index);
  return OutObject(source ? source->session : ComPtr<IDataSession>(), out);
}

HRESULT AnalysisData::get_SourceName(LONG index, std::string* out) {
  const SourceEntry* source = Source(index);
  return Out(source ? source->name : std::string(), out);
}

HRESULT AnalysisData::put_SourceName(LONG index, const std::string& name) {
  if (SourceEntry* source = Source(index)) {
    source->name = name;
    // A rename changes the keys of the name index, so SourcesReordered follows it as it does a
    // delete.
    SourcesReordered();
  }
  return S_OK;
}

HRESULT AnalysisData::DeleteSourceByIndex(LONG index, VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  *result = VARIANT_FALSE;
  if (Source(index)) {
    // Source has checked the index, so begin() + index is in range; later sources shift down by
    // one.
    sources_.erase(sources_.begin() + index);
    SourcesReordered();
    *result = VARIANT_TRUE;
  }
  return S_OK;
}

HRESULT AnalysisData::ResetSource(const std::string& name) {
  return Boundary([&] {
    // Only the first source of a duplicated name is reset; an unknown name is a quiet S_OK.
    const NamedSources* named = FindSources(name);
    if (!named) return S_OK;
    SourceEntry& source = sources_[named->first];
    ComPtr<ICollection> copy;
    // The clone is taken before Clear and put back after it, so the session ends with the
    // information it had before the reset.
    Check<ICollection>(InfoOf(source.session.get())->Clone(copy.put()));
    Check<IDataSession>(source.session->Clear());
    Check<IDataSession>(source.session->putref_Info(copy.get()));
    return S_OK;
  });
}

HRESULT AnalysisData::SourceIndex(const std::string& name, LONG* out) {
  const NamedSources* named = FindSources(name);
  // Answers the last index for a name, -1 if none, while GetSourceSessionByName takes the first:
  // with "a" and "A" this gives 1 but the session lookup gives source 0.
  return Out(named ? static_cast<LONG>(named->last) : LONG{-1}, out);
}

// --- Information items ---

template <class Body>
HRESULT AnalysisData::WithInfo(LONG index, Body&& body) {
  // An out-of-range index answers S_OK without running body, so callers' preset outputs (false,
  // -1, empty) are what is returned.
  const SourceEntry* source = Source(index);
  if (!source) return S_OK;
  return Boundary([&] {
    body(InfoOf(source->session.get()).get());
    return S_OK;
  });
}

HRESULT AnalysisData::get_SourceInfoCollection(LONG index, IDispatch** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return WithInfo(index,
                  [&](ICollection* info) { OutObject(Child(info, kTessaronInformation), out); });
}

HRESULT AnalysisData::put_SourceInfoCollection(LONG index, IDispatch* child) {
  return WithInfo(index, [&](ICollection* info) {
    Check<ICollection>(
        info->putref_Child(Variant(kTessaronInformation), QueryAs<ICollection>(child).get()));
  });
}

HRESULT AnalysisData::get_UseSource(LONG index, VARIANT_BOOL* out) {
  if (!out) return E_POINTER;
  *out = VARIANT_FALSE;
  // An absent "UseData" reads as true, so sources are used unless switched off.
  return WithInfo(index, [&](ICollection* info) {
    *out = ToVariantBool(ToBool(Get(info, "UseData", Variant(true)), "UseData"));
  });
}

HRESULT AnalysisData::put_UseSource(LONG index, VARIANT_BOOL use) {
  return WithInfo(index,
                  [&](ICollection* info) { Put(info, "UseData", Variant(use != VARIANT_FALSE)); });
}

HRESULT AnalysisData::get_GroupSource(LONG index, LONG* out) {
  if (!out) return E_POINTER;
  *out = -1;
  // An absent "Group" reads as 0 here, though HighestGroupNumber counts it as -1.
  return WithInfo(index, [&](ICollection* info) {
    *out = ToLong(Get(info, "Group", Variant(LONG{0})), "Group");
  });
}

HRESULT AnalysisData::put_GroupSource(LONG index, LONG group) {
  return WithInfo(index, [&](ICollection* info) { Put(info, "Group", Variant(group)); });
}

// Answers -1 when no source has a group; e.g. groups 2, none and 5 give 5.
LONG AnalysisData::HighestGroupNumber() const {
  LONG highest = -1;
  for (const SourceEntry& source : sources_) {
    auto info = InfoOf(source.session.get());
    VARIANT_BOOL exists = VARIANT_FALSE;
    Check<ICollection>(info->Exists(Variant("Group"), &exists));
    // Read without storing: a query must not give sources a "Group" of -1.
    const LONG group = exists ? ToLong(Peek(info.get(), Variant("Group")), "Group") : -1;
    highest = std::max(highest, group);
  }
  return highest;
}

HRESULT AnalysisData::get_HighestGroupNumber(LONG* out) {
  if (!out) return E_POINTER;
  *out = -1;
  return Boundary([&] {
    *out = HighestGroupNumber();
    return S_OK;
  });
}

HRESULT AnalysisData::GetText(LONG index, const char* item, std::string* out) {
  // Cleared first, so an invalid index or absent item answers an empty string.
  if (!out) return E_POINTER;
  out->clear();
  return WithInfo(index,
                  [&](ICollection* info) { *out = ToText(Get(info, item, Variant("")), item); });
}

HRESULT AnalysisData::PutText(LONG index, const char* item, const std::string& text) {
  return WithInfo(index, [&](ICollection* info) { Put(info, item, Variant(text)); });
}

HRESULT AnalysisData::get_SourceCaption(LONG index, std::string* out) {
  return GetText(index, "Caption", out);
}

HRESULT AnalysisData::put_SourceCaption(LONG index, const std::string& caption) {
  return PutText(index, "Caption", caption);
}

HRESULT AnalysisData::get_SourceFileName(LONG index, std::string* out) {
  return GetText(index, "FileName", out);
}

HRESULT AnalysisData::put_SourceFileName(LONG index, const std::string& file_name) {
  return PutText(index, "FileName", file_name);
}

// --- Settings ---

HRESULT AnalysisData::get_Settings(IDispatch** out) { return OutObject(settings_, out); }

HRESULT AnalysisData::put_Settings(IDispatch* settings) {
  auto collection = QueryAs<ICollection>(settings);
  if (!collection) {
    return ReportError(IAnalysisData::kIid, "Settings must be a collection", E_INVALIDARG,
                       kAnalysisDataSource);
  }
  // settings_ is replaced before any table is touched, so a failure partway leaves the new
  // collection in place with only earlier tables updated.
  settings_ = std::move(collection);
  return Boundary([&] {
    // A page gets its settings before it has any table: missing tables are passed over.
    for (const SourceEntry& source : sources_) {
      if (auto table = TableAt(source.session.get(), 0)) ApplySettingsToTable(table.get());
    }
    // A page without Results throws here after the sources were already done.
    if (auto table = TableAt(RequireResults(), 0)) ApplySettingsToTable(table.get());
    return S_OK;
  });
}

void AnalysisData::ApplySettingsToTable(ISampleTable* table) const {
  ICollection* settings = RequireSettings();
  const LONG columns = ColumnCount(table);
  for (LONG i = 0; i < columns; ++i) {
    auto column = ColumnAt(table, i);
    // Only columns that already have a settings child of their name are changed.
    if (auto child = FindChild(settings, ColumnName(column.get()))) {
      ApplyColumnSettings(child.get(), column.get());
    }
  }
}

void ApplyColumnSettings(ICollection* child, ISampleColumn* column) {
  Check<ISampleColumn>(column->putref_Properties(child));
  ComPtr<IColumnFormat> format;
  Check<ISampleColumn>(column->get_Format(format.put()));
  if (!format) throw ComError(E_POINTER, ISampleColumn::kIid, "the column has no format");
  // Hand-edited settings may hold values the column cannot take; those settings stay as
  // they were rather than failing every merge of the page.
  LONG decimals = 0;
  // Decimals outside 0 to 30, or not a number, leave the format as it was: 31 or "two" change
  // nothing, while an absent item sets 3.
  if (SUCCEEDED(VariantToLong(Get(child, "Decimals", Variant(kDefaultDecimals)), &decimals)) &&
      decimals >= 0 && decimals <= 30) {
    Check<IColumnFormat>(format->put_Decimals(decimals));
  }
  std::string unit;
  // An empty or absent "DisplayUnit" leaves the display unit alone.
  if (SUCCEEDED(VariantToString(Get(child, "DisplayUnit", Variant("")), &unit)) && !unit.empty()) {
    const HRESULT hr = format->put_DisplayUnitName(unit);
    // Only E_INVALIDARG is forgiven, with its error info dropped; any other failure throws.
    if (hr == E_INVALIDARG) {
      DropErrorInfo();  // a unit the column does not convert into: the display unit stays
    } else {
      Check<IColumnFormat>(hr);
    }
  }
}

}  // namespace tessaronlib
