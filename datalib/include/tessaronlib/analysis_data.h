// IAnalysisData: the data of one workflow page of a rating (class AnalysisData,
// kClsidAnalysisData): an ordered list of named sources (Base data sessions with an
// information collection each), the Results data session that MergeData fills, and the
// page's per-column Settings collection ("Columns": one child per column name with
// "DisplayUnit" and "Decimals").
//
// `index` is a source index from 0. Out of range, getters answer an empty value (null, "",
// FALSE, or -1 for indexes and group numbers) and setters change nothing; neither is an
// error. Source names compare ignoring ASCII case and need not be unique; each member says
// whether the first or the last match wins. Booleans are VARIANT_BOOL (TRUE = -1). A failing
// call into a Base object ends the member with that error and its error information; work
// done before it stays done.
//
// Per-source information items (in the session's information collection), with the default
// each is read with: "Caption" and "FileName" (strings, ""), "UseData" (16-bit boolean; used
// when missing or non-zero), "Group" (32-bit integer, 0), "TessaronInformation" (a child,
// created empty when first read) and "Processing" (the transform and screening rules).
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/dispatch_table.h"
#include "storage/storage.h"

struct IAnalysisData : IDispatch {
  static constexpr IID kIid = MakeGuid("{CAFEFFEC-8624-478C-B462-361B29BCA794}");

  // dispid 1. Sorts the sources by start time (the smallest valid "Time" of their first
  // working table; 0.0 without one, or when it is not a number; equal starts keep their
  // order), groups the used sources with rows by "Group", summarises each group of several
  // sources in row 0 of a copy of its first table, gives every group's table a "GroupNumber"
  // column (the number at row 0, -1 and invalid below) and makes Results hold one table: the
  // groups' rows one after the other, rows that no group fills invalid. TRUE.
  virtual HRESULT MergeData(VARIANT_BOOL* result) = 0;
  // dispid 2. The page name ("" at first).
  virtual HRESULT get_Name(std::string* out) = 0;
  virtual HRESULT put_Name(const std::string& name) = 0;
  // dispid 3. The Results data session; put holds the object's IDataSession (an object
  // without one, or null, is E_INVALIDARG and keeps the previous Results).
  virtual HRESULT get_Results(IDispatch** out) = 0;
  virtual HRESULT put_Results(IDispatch* results) = 0;
  // dispid 4. Appends the data session `data` as source `name` (E_POINTER, adding nothing,
  // for an object that is not a data session). Each column of its first working table gets
  // the Settings child of its name (created empty when missing) as its property collection;
  // a session without "Group" gets HighestGroupNumber + 1.
  virtual HRESULT AddSource(const std::string& name, IDispatch* data) = 0;
  // dispid 5. The number of sources.
  virtual HRESULT get_SourceCount(LONG* out) = 0;
  // dispid 6. Deletes every source and every group; Name, Results and Settings stay.
  virtual HRESULT Free() = 0;
  // dispid 7. Writes every source's data session into `storage` as
  // "SourceData"/<source name>/"DataSession" (replacing an earlier "SourceData"). FALSE when a
  // source could not be written (the others are) or two names are equal ignoring case (the
  // storage keeps the last).
  virtual HRESULT Save(IStorage* storage, VARIANT_BOOL* result) = 0;
  // dispid 8. Replaces the sources by those stored under "SourceData", in the storage's
  // order. FALSE without "SourceData", or when an element could not be loaded (the others
  // are).
  virtual HRESULT Load(IStorage* storage, VARIANT_BOOL* result) = 0;
  // dispid 9. The data session of the first source called `name`; null when none.
  virtual HRESULT GetSourceSessionByName(const std::string& name, IDispatch** out) = 0;
  // dispid 10. The data session of source `index`.
  virtual HRESULT GetSourceSessionByIndex(LONG index, IDispatch** out) = 0;
  // dispid 11. The child "TessaronInformation" of the source's information (created empty
  // when missing); put stores the object's collection as that child (E_INVALIDARG for an
  // object without one).
  virtual HRESULT get_SourceInfoCollection(LONG index, IDispatch** out) = 0;
  virtual HRESULT put_SourceInfoCollection(LONG index, IDispatch* info) = 0;
  // dispid 12. The source's name; put renames it.
  virtual HRESULT get_SourceName(LONG index, std::string* out) = 0;
  virtual HRESULT put_SourceName(LONG index, const std::string& name) = 0;
  // dispid 13. The per-column Settings collection. Put holds the object's collection (an
  // object without one, or null, is E_INVALIDARG and keeps the previous one), then applies
  // its children to the columns of every source's first working table and of Results' first
  // table: the child becomes the column's property collection, "Decimals" (default 3) its
  // decimals and a non-empty "DisplayUnit" its display unit. A value the column cannot take
  // (decimals outside 0 to 30, a unit it does not convert into) leaves that setting as it was.
  virtual HRESULT get_Settings(IDispatch** out) = 0;
  virtual HRESULT put_Settings(IDispatch* settings) = 0;
  // dispid 14. Deletes source `index`; TRUE when one was deleted.
  virtual HRESULT DeleteSourceByIndex(LONG index, VARIANT_BOOL* result) = 0;
  // dispid 15. Whether the source is used ("UseData" missing or non-zero); put writes TRUE
  // (-1) for any non-zero value, else FALSE (0).
  virtual HRESULT get_UseSource(LONG index, VARIANT_BOOL* out) = 0;
  virtual HRESULT put_UseSource(LONG index, VARIANT_BOOL use) = 0;
  // dispid 16. For the first source called `name`: empties its data session and gives it a
  // deep copy of the information it had.
  virtual HRESULT ResetSource(const std::string& name) = 0;
  // dispid 17. The index of the last source called `name`; -1 when none.
  virtual HRESULT SourceIndex(const std::string& name, LONG* out) = 0;
  // dispid 18. The source's "Caption".
  virtual HRESULT get_SourceCaption(LONG index, std::string* out) = 0;
  virtual HRESULT put_SourceCaption(LONG index, const std::string& caption) = 0;
  // dispid 19. The child "TessaronInformation" of Results' information (created empty when
  // missing); put stores the object's collection as that child (E_INVALIDARG for an object
  // without one).
  virtual HRESULT get_ResultsInfoCollection(IDispatch** out) = 0;
  virtual HRESULT put_ResultsInfoCollection(IDispatch* info) = 0;
  // dispid 20. The source's "Group" (-1 out of range).
  virtual HRESULT get_GroupSource(LONG index, LONG* out) = 0;
  virtual HRESULT put_GroupSource(LONG index, LONG group) = 0;
  // dispid 21. The largest "Group" of the sources, a source without one counting as -1; -1
  // for a page without sources. Reading stores nothing.
  virtual HRESULT get_HighestGroupNumber(LONG* out) = 0;
  // dispid 22. The source's "FileName".
  virtual HRESULT get_SourceFileName(LONG index, std::string* out) = 0;
  virtual HRESULT put_SourceFileName(LONG index, const std::string& file_name) = 0;
  // dispid 23. Rebuilds the source's working table from its raw table, then applies the rules
  // under "Processing" (created empty when missing): "TransformValue"/<column> with
  // "Quadratic", "Slope", "Offset" (value = Offset + Slope·x + Quadratic·x², x raw, in the
  // column's storage unit; "Time" in days) and "ScreenValue"/<column> with "LowerThan",
  // "GreaterThan" (a "Threshold", for "Time" a date collection) and "Between" ("Lower",
  // "Upper"), which mark the values they match invalid (compared in the unit the column is
  // shown in; for "Time" whole rows). A working table without rows is left as rebuilt.
  virtual HRESULT ProcessSourceData(LONG index) = 0;
};

// The dispatch face of IAnalysisData, with the interface's fixed dispatch identifiers.
const DispatchTable<IAnalysisData>& GetDispatchTable(IAnalysisData*);
