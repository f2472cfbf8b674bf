// ISampleStructure: the column definitions from which a sample table is shaped
// (ISampleTable::SetStructure), and ISampleLayout: the byte layout of one row.
//
// Column types are "DOUBLE" (8 bytes), "LONG" (4 bytes, a 32-bit integer) and "VariantDate"
// (8 bytes, an automation date), compared ignoring ASCII case. A row is the columns' values
// in column order, packed without padding, little-endian; ISampleTable::AddSamples reads
// rows in this layout (a zero-filled buffer gives rows of zeros).
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/dispatch_table.h"

struct ISampleLayout : IDispatch {
  static constexpr IID kIid = MakeGuid("{24944C9B-87C7-400A-BCA1-C1945079CFAD}");

  // The number of bytes of one row (0 with no columns).
  virtual HRESULT get_RowSize(LONG* out) = 0;
};

struct ISampleStructure : IDispatch {
  static constexpr IID kIid = MakeGuid("{8F97EDA1-1308-42F4-8CBB-779B34A8C532}");

  // Appends one "DOUBLE" column with the storage unit `unit` ("" for none).
  virtual HRESULT AddColumn(const std::string& name, const std::string& unit) = 0;
  // Appends one "LONG" key column (the sample number).
  virtual HRESULT AddKeyColumn(const std::string& name, const std::string& unit) = 0;
  // Appends `count` (>= 1) consecutive columns of the same name, unit and type; an empty type
  // is "DOUBLE". `scale` is the factor of the stored values; only 1.0 is supported. An unknown
  // type, a count below 1 or another scale is E_INVALIDARG.
  virtual HRESULT AddColumnEx(const std::string& name, const std::string& unit, double scale,
                              const std::string& type, LONG count) = 0;
  // The number of columns defined so far.
  virtual HRESULT get_Count(LONG* out) = 0;
};

const DispatchTable<ISampleLayout>& GetDispatchTable(ISampleLayout*);
const DispatchTable<ISampleStructure>& GetDispatchTable(ISampleStructure*);
