/*
 * Wraps Base COM calls for tests: each helper makes its call, records a nonfatal GoogleTest
 * failure when the call fails or its result is missing, and returns an empty or zero value so the
 * test goes on. Values builds on Column and turns a ComError raised while reading into a failure
 * naming the column and the unit.
 */
#include "testing/base_objects.h"

namespace testenv {

ComPtr<ISampleColumn> Column(IUnknown* table, const Variant& key) {
  ComPtr<ISampleColumns> columns = QueryAs<ISampleColumns>(table);
  EXPECT_TRUE(columns) << "no sample table";
  ComPtr<ISampleColumn> column;
  // A table without ISampleColumns has already failed above and gives a null column without
  // calling get_Item.
  if (columns) {
    EXPECT_TRUE(SUCCEEDED(columns->get_Item(key, column.put())));
  }
  return column;
}

std::vector<double> Values(IUnknown* table, const Variant& key, const std::string& unit) {
  ComPtr<ISampleColumn> column = Column(table, key);
  std::string name;
  // The key is turned into text only for the failure messages below.
  VariantToString(key, &name);
  EXPECT_TRUE(column) << "no column " << name;
  // The failure is already recorded above, so an empty vector here stands for a missing column.
  if (!column) return {};
  try {
    const base_calls::ColumnData data = base_calls::ReadColumn(column.get(), unit);
    return {data.values.begin(), data.values.end()};
  } catch (const ComError& e) {
    ADD_FAILURE() << "column " << name << " in \"" << unit << "\": " << e.what();
    return {};
  }
}

double ValueIn(ISampleColumn* column, LONG row, const std::string& unit) {
  Variant v;
  EXPECT_EQ(column->get_ValueIn(row, unit, &v), S_OK) << "row " << row;
  double d = 0;
  EXPECT_EQ(VariantToDouble(v, &d), S_OK) << "row " << row;
  return d;
}

bool Valid(ISampleColumn* column, LONG row) {
  VARIANT_BOOL v = VARIANT_FALSE;
  EXPECT_EQ(column->get_Valid(row, &v), S_OK) << "row " << row;
  return v != VARIANT_FALSE;
}

std::string DisplayUnitName(ISampleColumn* column) {
  ComPtr<IColumnFormat> format;
  EXPECT_EQ(column->get_Format(format.put()), S_OK);
  ComPtr<IUnit> display;
  // A column with no format, or a format with no display unit, leaves display null, and the name
  // is then empty.
  if (format) format->get_DisplayUnit(display.put());
  return display ? base_calls::UnitName(display.get()) : std::string();
}

}  // namespace testenv
