// Helpers shared by the data-model tests: objects created by class identifier, as callers
// create them, and small tables built through the public interfaces.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/collection.h"
#include "base/data_session.h"
#include "base/double_array.h"
#include "base/sample_structure.h"
#include "base/sample_table.h"
#include "base/type_library.h"
#include "base/units.h"
#include "com/runtime.h"
#include "storage/storage.h"
#include "testing/persisted_bytes.h"

namespace testutil {

template <class I>
ComPtr<I> Make(const CLSID& clsid) {
  ComPtr<I> p = CreateComObject<I>(clsid);
  EXPECT_TRUE(p) << GuidToString(clsid);
  return p;
}

// A table shaped by a structure: "SampleNumber" (LONG key), "Time" (VariantDate), then one
// DOUBLE column per {name, unit}; `rows` rows from a zero-filled buffer.
inline ComPtr<ISampleTable> MakeTable(const std::vector<std::pair<std::string, std::string>>& cols,
                                      LONG rows) {
  auto structure = Make<ISampleStructure>(base::kClsidSampleStructure);
  EXPECT_EQ(structure->AddKeyColumn("SampleNumber", ""), S_OK);
  EXPECT_EQ(structure->AddColumnEx("Time", "", 1.0, "VariantDate", 1), S_OK);
  for (const auto& [name, unit] : cols) EXPECT_EQ(structure->AddColumn(name, unit), S_OK);
  auto table = Make<ISampleTable>(base::kClsidSampleTable);
  EXPECT_EQ(table->SetStructure(structure.get(), "Samples"), S_OK);
  LONG row_size = 0;
  EXPECT_EQ(structure.As<ISampleLayout>()->get_RowSize(&row_size), S_OK);
  std::vector<unsigned char> zeros(static_cast<std::size_t>(row_size) * rows, 0);
  EXPECT_EQ(table->AddSamples(zeros.data(), static_cast<LONG>(zeros.size())), S_OK);
  return table;
}

inline ComPtr<ISampleColumn> Column(ISampleTable* table, const std::string& name) {
  ComPtr<ISampleColumn> c;
  QueryAs<ISampleColumns>(table)->get_Item(Variant(name), c.put());
  return c;
}

inline double ValueIn(ISampleColumn* c, LONG row, const std::string& unit = "") {
  Variant v;
  EXPECT_EQ(c->get_ValueIn(row, unit, &v), S_OK);
  double d = 0;
  EXPECT_EQ(VariantToDouble(v, &d), S_OK);
  return d;
}

inline bool Valid(ISampleColumn* c, LONG row) {
  VARIANT_BOOL v = VARIANT_FALSE;
  EXPECT_EQ(c->get_Valid(row, &v), S_OK);
  return v != VARIANT_FALSE;
}

// The name of a column's display unit; empty when it has none.
inline std::string DisplayUnitName(ISampleColumn* column) {
  ComPtr<IColumnFormat> format;
  EXPECT_EQ(column->get_Format(format.put()), S_OK);
  ComPtr<IUnit> display;
  format->get_DisplayUnit(display.put());
  std::string name;
  if (display) display->get_Name(&name);
  return name;
}

using testenv::StreamBytes;
using testenv::StreamOf;

}  // namespace testutil
