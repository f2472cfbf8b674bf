// AnalysisData: the COM class behind IAnalysisData. The source members and Settings are in
// analysis_data.cpp, the storage in analysis_data_storage.cpp, the merge in
// analysis_data_merge.cpp and the source processing in analysis_data_processing.cpp; the
// plain-number steps in source_groups.h and source_rules.h.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/collection.h"
#include "base/data_session.h"
#include "base/sample_table.h"
#include "com/error_info.h"
#include "com/object.h"
#include "common/object_tracker.h"
#include "tessaronlib/analysis_data.h"

namespace tessaronlib {

class AnalysisData : public DualObject<AnalysisData, IAnalysisData> {
 public:
  AnalysisData();
  // Creates Results and Settings; when the Base library cannot make one it stays null and
  // the members that need it fail with E_POINTER.
  HRESULT FinalConstruct();

  HRESULT MergeData(VARIANT_BOOL* result) override;
  HRESULT get_Name(std::string* out) override;
  HRESULT put_Name(const std::string& name) override;
  HRESULT get_Results(IDispatch** out) override;
  HRESULT put_Results(IDispatch* results) override;
  HRESULT AddSource(const std::string& name, IDispatch* data) override;
  HRESULT get_SourceCount(LONG* out) override;
  HRESULT Free() override;
  HRESULT Save(IStorage* storage, VARIANT_BOOL* result) override;
  HRESULT Load(IStorage* storage, VARIANT_BOOL* result) override;
  HRESULT GetSourceSessionByName(const std::string& name, IDispatch** out) override;
  HRESULT GetSourceSessionByIndex(LONG index, IDispatch** out) override;
  HRESULT get_SourceInfoCollection(LONG index, IDispatch** out) override;
  HRESULT put_SourceInfoCollection(LONG index, IDispatch* info) override;
  HRESULT get_SourceName(LONG index, std::string* out) override;
  HRESULT put_SourceName(LONG index, const std::string& name) override;
  HRESULT get_Settings(IDispatch** out) override;
  HRESULT put_Settings(IDispatch* settings) override;
  HRESULT DeleteSourceByIndex(LONG index, VARIANT_BOOL* result) override;
  HRESULT get_UseSource(LONG index, VARIANT_BOOL* out) override;
  HRESULT put_UseSource(LONG index, VARIANT_BOOL use) override;
  HRESULT ResetSource(const std::string& name) override;
  HRESULT SourceIndex(const std::string& name, LONG* out) override;
  HRESULT get_SourceCaption(LONG index, std::string* out) override;
  HRESULT put_SourceCaption(LONG index, const std::string& caption) override;
  HRESULT get_ResultsInfoCollection(IDispatch** out) override;
  HRESULT put_ResultsInfoCollection(IDispatch* info) override;
  HRESULT get_GroupSource(LONG index, LONG* out) override;
  HRESULT put_GroupSource(LONG index, LONG group) override;
  HRESULT get_HighestGroupNumber(LONG* out) override;
  HRESULT get_SourceFileName(LONG index, std::string* out) override;
  HRESULT put_SourceFileName(LONG index, const std::string& file_name) override;
  HRESULT ProcessSourceData(LONG index) override;

 private:
  struct SourceEntry {
    std::string name;
    ComPtr<IDataSession> session;
  };
  // The first working tables of the used sources of one "Group", in sorted source order,
  // and the table that holds their rows in Results (the one member's own table, or a copy
  // of the first with the summary in row 0).
  struct SourceGroup {
    LONG number = 0;
    std::vector<ComPtr<ISampleTable>> tables;
    ComPtr<ISampleTable> merged;
  };

  // Every member runs its work through this boundary, which turns what the Base calls raise
  // into the member's HRESULT with error information.
  template <class Body>
  HRESULT Boundary(Body&& body);

  SourceEntry* Source(LONG index);
  // The first and the last source named `name` (ASCII case ignored); null when none is.
  struct NamedSources {
    std::size_t first = 0, last = 0;
  };
  const NamedSources* FindSources(const std::string& name);
  // Called after any change to the sources other than an addition at the end.
  void SourcesReordered() { names_.reset(); }
  // Runs body(information collection of source `index`) inside the boundary; nothing out
  // of range.
  template <class Body>
  HRESULT WithInfo(LONG index, Body&& body);
  // A text item of a source's information, read with "" as default, and written.
  HRESULT GetText(LONG index, const char* item, std::string* out);
  HRESULT PutText(LONG index, const char* item, const std::string& text);
  ICollection* RequireSettings() const;
  IDataSession* RequireResults() const;
  void AddSourceSession(const std::string& name, ComPtr<IDataSession> session);
  LONG HighestGroupNumber() const;
  // Hands the Settings child of each column's name to the column (ApplyColumnSettings).
  void ApplySettingsToTable(ISampleTable* table) const;

  // The merge steps (analysis_data_merge.cpp).
  void SortSourcesByStartTime();
  void BuildGroups();
  static void MergeGroup(SourceGroup& group);
  ComPtr<ISampleTable> ConcatenateGroupTables() const;

  ObjectTracker tracker_;
  std::vector<SourceGroup> groups_;
  std::string name_;
  ComPtr<IDataSession> results_;
  std::vector<SourceEntry> sources_;
  // The sources by lower-case name, so that finding one costs the same however many there
  // are; built at the first lookup after a reordering, kept up by additions.
  std::optional<std::unordered_map<std::string, NamedSources>> names_;
  ComPtr<ICollection> settings_;
};

// Gives `column` the Settings `child` as its property collection, the child's "Decimals"
// (default 3) and its non-empty "DisplayUnit"; a value the column cannot take leaves that
// setting as it was.
void ApplyColumnSettings(ICollection* child, ISampleColumn* column);

inline constexpr const char kAnalysisDataSource[] = "TessaronLib.AnalysisData";

template <class Body>
HRESULT AnalysisData::Boundary(Body&& body) {
  return ComBoundary(IAnalysisData::kIid, kAnalysisDataSource, std::forward<Body>(body));
}

}  // namespace tessaronlib
