// IDataSession: one source of data: its raw tables (as imported), its working tables
// (prepared from the raw ones by a source processor, or added directly) and an information
// collection. A Base::DataSession object offers IDataSession, IDataSession2 and
// IPersistStream (the whole session: tables with their columns, formats and properties, and
// the information collection).
//
// Emptying a session: remove table 0 as often as it has tables, then Clear.
#pragma once

#include <string>

#include "base/sample_table.h"
#include "com/dispatch.h"
#include "com/dispatch_table.h"
#include "com/variant.h"

struct ICollection;

struct IDataSession : IDispatch {
  static constexpr IID kIid = MakeGuid("{1749CCE5-0F11-4B5F-B2F4-68B043B93CF9}");

  // The number of working tables.
  virtual HRESULT get_Count(LONG* out) = 0;
  // The working table at an index (a number variant) or the first of a name (VT_BSTR,
  // ignoring ASCII case); null (and S_FALSE) when there is none.
  virtual HRESULT get_Item(const Variant& key, ISampleTable** out) = 0;
  // Removes working table `index`; S_FALSE when there is none.
  virtual HRESULT Remove(LONG index) = 0;
  // The number of raw tables.
  virtual HRESULT get_RawCount(LONG* out) = 0;
  // Raw table `index`; null (and S_FALSE) when there is none.
  virtual HRESULT get_RawItem(LONG index, ISampleTable** out) = 0;
  // The information collection (a new empty one at first).
  virtual HRESULT get_Info(ICollection** out) = 0;
  // Holds `info` itself as the information collection; null gives a new empty one.
  virtual HRESULT putref_Info(ICollection* info) = 0;
  // Drops every raw table and working table and gives the session a new empty information
  // collection (a collection that others still hold is left as it is).
  virtual HRESULT Clear() = 0;
};

struct IDataSession2 : IDataSession {
  static constexpr IID kIid = MakeGuid("{BAAC8398-5BAD-477C-BC0B-607C04B21A0E}");

  // Appends `table` itself (not a copy) as a working table; null is E_INVALIDARG.
  virtual HRESULT Add(ISampleTable* table) = 0;
  // Appends `table` itself as a raw table; null is E_INVALIDARG.
  virtual HRESULT AddRaw(ISampleTable* table) = 0;
};

// Prepares a session's working table from its raw table.
struct ISourceProcessor : IDispatch {
  static constexpr IID kIid = MakeGuid("{1BAFDDEE-69CD-4817-9DD5-2EB41BCB088B}");

  // Makes working table 0 an independent copy of raw table 0 (ISampleTable::Clone with -1:
  // the same columns in the same order, values, validity, name and properties), replacing
  // the previous working table 0 or adding it when there is none. A session without a raw
  // table is E_INVALIDARG and changes nothing.
  virtual HRESULT Process(IDataSession* session) = 0;
};

const DispatchTable<IDataSession>& GetDispatchTable(IDataSession*);
const DispatchTable<IDataSession2>& GetDispatchTable(IDataSession2*);
const DispatchTable<ISourceProcessor>& GetDispatchTable(ISourceProcessor*);
