// Helpers shared by the tests of the Parser and the TemplateManager.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/collection.h"
#include "base/sample_table.h"
#include "base/type_library.h"
#include "com/runtime.h"
#include "tessaronlib/parser.h"
#include "tessaronlib/template_manager.h"
#include "tessaronlib/type_library.h"
#include "testing/base_objects.h"
#include "testing/test_env.h"

namespace tessaronlib::testing {

using testenv::Make;
using testenv::Values;

// Each factory makes a fresh instance through Make by class id.
inline ComPtr<IParser> NewParser() { return Make<IParser>(kClsidParser); }
inline ComPtr<ITemplateManager> NewTemplateManager() {
  return Make<ITemplateManager>(kClsidTemplateManager);
}
inline ComPtr<ICollection> NewCollection() { return Make<ICollection>(base::kClsidCollection); }

// Any value other than VARIANT_FALSE counts as true, not just VARIANT_TRUE.
inline bool IsTrue(VARIANT_BOOL b) { return b != VARIANT_FALSE; }

// The parser's error key (its parameters in *params when given).
inline std::string ErrorKey(IParser* p, std::vector<std::string>* params = nullptr) {
  std::string p1, p2, p3, key;
  EXPECT_EQ(p->GetError(&p1, &p2, &p3, &key), S_OK);
  // All three parameters are copied, empty ones included, so *params always ends up with three
  // entries.
  if (params) *params = {p1, p2, p3};
  return key;
}

// Writes `text` as a file of the test's folder and has the parser read it.
inline bool ReadText(IParser* p, const std::string& name, const std::string& text) {
  // Starts false, so a failing call with its expectation already reported still answers false.
  VARIANT_BOOL ok = VARIANT_FALSE;
  // WriteFile returns the path of the written file, and the parser reads that path.
  EXPECT_EQ(p->Read(testenv::WriteFile(name, text), &ok), S_OK);
  return IsTrue(ok);
}

inline void Parse(IParser* p) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  // The call must return S_OK and also report success. Both checks are non-fatal, so the test goes
  // on after a failure.
  EXPECT_EQ(p->Parse(&ok), S_OK);
  EXPECT_TRUE(IsTrue(ok));
}

// The cells of every column of a collection of columns (the parser's Columns).
inline std::vector<std::vector<std::string>> CellsOf(IDispatch* columns) {
  std::vector<std::vector<std::string>> out;
  auto root = QueryAs<ICollection>(columns);
  EXPECT_TRUE(root);
  // Something that is not a collection yields no columns rather than a crash.
  if (!root) return out;
  LONG n = 0;
  root->get_Count(&n);
  for (LONG k = 0; k < n; ++k) {
    ComPtr<ICollection> column;
    EXPECT_EQ(root->get_Child(Variant(k), column.put()), S_OK);
    // The first missing column ends the walk, so later columns are left out of the result.
    if (!column) break;
    LONG m = 0;
    column->get_Count(&m);
    auto& cells = out.emplace_back();
    for (LONG r = 0; r < m; ++r) {
      Variant v;
      column->get_Item(Variant(r), &v);
      // Each cell is taken as its string value.
      cells.push_back(v.bstrVal());
    }
  }
  return out;
}

inline std::vector<std::vector<std::string>> ColumnsOf(IParser* p) {
  ComPtr<IDispatch> columns;
  EXPECT_EQ(p->get_Columns(columns.put()), S_OK);
  return CellsOf(columns.get());
}

inline ComPtr<ICollection> SettingsOf(IParser* p) {
  ComPtr<IDispatch> settings;
  EXPECT_EQ(p->get_Settings(settings.put()), S_OK);
  // Null when the settings object is not a collection; Format relies on it being one.
  return QueryAs<ICollection>(settings.get());
}

// Sets the format of parsed column `position` (from 1) in the parser's settings.
inline void Format(IParser* p, int position, const std::string& field,
                   const std::string& unit = "") {
  auto settings = SettingsOf(p);
  ComPtr<ICollection> format;
  // The child is keyed by the decimal text of the position, e.g. "3" for the third column.
  // ASSERT_EQ leaves the function when the child cannot be had, so no item is set then.
  ASSERT_EQ(settings->GetOrAddChild(std::to_string(position), format.put()), S_OK);
  format->put_Item(Variant("FieldName"), Variant(field));
  format->put_Item(Variant("UnitName"), Variant(unit));
}

inline ComPtr<ISampleTable> Table(IParser* p, bool check_headers = true) {
  ComPtr<IDispatch> table;
  EXPECT_EQ(p->GetSampleTable(ToVariantBool(check_headers), table.put()), S_OK);
  return QueryAs<ISampleTable>(table.get());
}

inline std::vector<std::string> ColumnNames(ISampleTable* table) {
  std::vector<std::string> names;
  // The table is queried as ISampleColumns to count and walk its columns; each column's name is
  // collected in order.
  auto columns = QueryAs<ISampleColumns>(table);
  LONG n = 0;
  columns->get_Count(&n);
  for (LONG i = 0; i < n; ++i) {
    ComPtr<ISampleColumn> column;
    columns->get_Item(Variant(i), column.put());
    std::string name;
    column->get_Name(&name);
    names.push_back(name);
  }
  return names;
}

}  // namespace tessaronlib::testing
