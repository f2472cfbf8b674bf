// Helpers for tests of Base objects and of their callers. Tables are built and whole columns
// written with common/base_calls.h (MakeTable, TableFromColumns, WriteColumn), whose helpers
// raise on a failed call and so fail the test with the Base call's error; these add the
// checks a test makes on the way. Tests that include this link tessaron_test_base.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sample_table.h"
#include "com/runtime.h"
#include "common/base_calls.h"

namespace testenv {

// The object of class `clsid` as I, created as callers create it; expects that it can be
// (null when not).
template <class I>
ComPtr<I> Make(const CLSID& clsid) {
  ComPtr<I> p = CreateComObject<I>(clsid);
  EXPECT_TRUE(p) << "cannot create " << GuidToString(clsid);
  return p;
}

// The column of `table` (any object with ISampleColumns) at `key`: a name (ASCII case
// ignored) or an index. Null when there is none.
ComPtr<ISampleColumn> Column(IUnknown* table, const Variant& key);

// Every value of that column in `unit` ("" for its storage unit); expects the column to
// exist and to convert (empty when not).
std::vector<double> Values(IUnknown* table, const Variant& key, const std::string& unit = "");

// The value of `row` in `unit` ("" for the storage unit), and whether it is valid; each
// expects its call to succeed.
double ValueIn(ISampleColumn* column, LONG row, const std::string& unit = "");
bool Valid(ISampleColumn* column, LONG row);

// The name of a column's display unit; empty when it has none.
std::string DisplayUnitName(ISampleColumn* column);

}  // namespace testenv
