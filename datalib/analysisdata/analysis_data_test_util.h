// Helpers shared by AnalysisData's tests: pages created through the registry, sources built
// from columns of plain values, and whole columns read back (the page readers:
// testing/analysis_pages.h). Base calls that fail raise,
// which fails the test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/collection.h"
#include "base/data_session.h"
#include "base/sample_table.h"
#include "base/type_library.h"
#include "com/runtime.h"
#include "common/base_calls.h"
#include "tessaronlib/analysis_data.h"
#include "tessaronlib/type_library.h"
#include "testing/analysis_pages.h"
#include "testing/base_objects.h"

namespace tessaronlib::testing {

using namespace base_calls;
using namespace testenv;

inline ComPtr<IAnalysisData> NewPage() {
  auto page = CreateComObject<IAnalysisData>(kClsidAnalysisData);
  EXPECT_TRUE(page) << "AnalysisData is not registered";
  return page;
}

// One column of a test table: name, storage unit, type, values and mask (empty: all valid).
struct Col {
  std::string name;
  std::string unit;
  std::string type = "DOUBLE";
  std::vector<double> values;
  std::vector<BYTE> mask = {};
};

inline ComPtr<ISampleTable> Table(const std::vector<Col>& columns) {
  std::vector<ColumnSpec> specs;
  for (const Col& c : columns) specs.push_back({c.name, c.unit, c.type});
  const LONG rows = columns.empty() ? 0 : static_cast<LONG>(columns[0].values.size());
  auto table = MakeTable(specs, rows);
  for (LONG i = 0; i < static_cast<LONG>(columns.size()); ++i) {
    if (rows > 0) WriteColumn(ColumnAt(table.get(), i).get(), columns[i].values, columns[i].mask);
  }
  return table;
}

// A data session holding `raw` as its raw table and, when given, `working` as working table 0.
inline ComPtr<IDataSession> Session(ISampleTable* working, ISampleTable* raw = nullptr) {
  auto session = Create<IDataSession2>(base::kClsidDataSession);
  if (raw) Check<IDataSession2>(session->AddRaw(raw));
  if (working) Check<IDataSession2>(session->Add(working));
  return ComPtr<IDataSession>(session.get());
}

inline ComPtr<IDispatch> AsDispatch(IUnknown* object) { return QueryAs<IDispatch>(object); }

// Adds a source of one working table whose "Group" is `group`.
inline void AddSource(IAnalysisData* page, const std::string& name, ISampleTable* table,
                      LONG group) {
  auto session = Session(table);
  Put(InfoOf(session.get()).get(), "Group", Variant(group));
  ASSERT_EQ(page->AddSource(name, AsDispatch(session.get()).get()), S_OK);
}

inline std::vector<BYTE> Mask(ISampleTable* table, const std::string& column) {
  const ColumnData d = ReadColumn(RequireColumn(table, column).get());
  std::vector<BYTE> mask;
  for (BYTE b : d.mask) mask.push_back(b & 1);
  return mask;
}

inline std::vector<std::string> ColumnNames(ISampleTable* table) {
  std::vector<std::string> names;
  for (LONG i = 0; i < ColumnCount(table); ++i)
    names.push_back(ColumnName(ColumnAt(table, i).get()));
  return names;
}

}  // namespace tessaronlib::testing
