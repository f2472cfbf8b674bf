// Helpers shared by the readers' tests: a sink that records progress and the values of a
// table read back.
#pragma once

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "common/base_calls.h"
#include "session/progress_sink.h"

namespace testenv {

struct RecordingSink : tessaron::IProgressSink {
  void SetProgress(int value, int max) noexcept override {
    EXPECT_EQ(max, 100);
    values.push_back(value);
  }
  std::vector<int> values;
};

// The value of `column` in `row` as a double; NaN when the table has no such column.
inline double Number(ISampleTable* table, const std::string& column, LONG row = 0) {
  ComPtr<ISampleColumn> c = base_calls::FindColumn(table, column);
  if (!c) return std::numeric_limits<double>::quiet_NaN();
  Variant v;
  EXPECT_EQ(c->get_Value(row, &v), S_OK) << column;
  double d = 0;
  EXPECT_EQ(VariantToDouble(v, &d), S_OK) << column;
  return d;
}

inline std::vector<std::string> ColumnNames(ISampleTable* table) {
  std::vector<std::string> names;
  for (LONG i = 0; i < base_calls::ColumnCount(table); ++i) {
    names.push_back(base_calls::ColumnName(base_calls::ColumnAt(table, i).get()));
  }
  return names;
}

}  // namespace testenv
