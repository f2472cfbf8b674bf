// Helpers shared by the data-model tests: objects created by class identifier, as callers
// create them, and small tables built through the public interfaces.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/clsids.h"
#include "base/collection.h"
#include "base/data_session.h"
#include "base/double_array.h"
#include "base/sample_structure.h"
#include "base/sample_table.h"
#include "base/units.h"
#include "com/runtime.h"
#include "storage/storage.h"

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

// The object's stream form, for comparing two objects exactly.
inline std::string StreamBytes(IUnknown* object) {
  ComPtr<IStream> stm;
  EXPECT_EQ(CreateMemoryStream(stm.put()), S_OK);
  EXPECT_EQ(QueryAs<IPersistStream>(object)->Save(stm.get(), true), S_OK);
  STATSTG st;
  stm->Stat(&st);
  std::string bytes(st.size, '\0');
  stm->Seek(0, STREAM_SEEK_SET, nullptr);
  stm->Read(bytes.data(), bytes.size(), nullptr);
  return bytes;
}

inline ComPtr<IStream> StreamOf(const std::string& bytes) {
  ComPtr<IStream> stm;
  EXPECT_EQ(CreateMemoryStream(stm.put()), S_OK);
  stm->Write(bytes.data(), bytes.size(), nullptr);
  stm->Seek(0, STREAM_SEEK_SET, nullptr);
  return stm;
}

}  // namespace testutil
