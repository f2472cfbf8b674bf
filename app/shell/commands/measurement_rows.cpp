/*
 * Prepares a measurement table to become sources. AddDefaultDuration gives every row a 60 s
 * duration unless a Duration column exists. SplitIntoRows reads each column once, whole, then
 * fills one empty clone per row with that row's value and mask.
 */
#include "shell/commands/measurement_rows.h"

#include "common/base_calls.h"

namespace tessaron {

using namespace base_calls;

namespace {

constexpr double kDefaultDuration = 60.0;  // seconds

}  // namespace

void AddDefaultDuration(ISampleTable* table) {
  // An existing Duration column is kept as it is.
  if (FindColumn(table, "Duration")) return;
  ComPtr<ISampleColumn> added;
  Check<ISampleTable>(table->AddColumn("Duration", "s", added.put()));
  // One 60 s value per row. A table with no rows gets an empty column.
  const std::vector<double> durations(static_cast<std::size_t>(RowCount(table)), kDefaultDuration);
  WriteColumn(Require<ISampleColumn>(added.get()).get(), durations);
}

std::vector<ComPtr<ISampleTable>> SplitIntoRows(ISampleTable* table) {
  const LONG rows = RowCount(table);
  const LONG columns = ColumnCount(table);
  std::vector<ColumnData> data;
  data.reserve(static_cast<std::size_t>(columns));
  for (LONG c = 0; c < columns; ++c) data.push_back(ReadColumn(ColumnAt(table, c).get()));

  std::vector<ComPtr<ISampleTable>> tables;
  tables.reserve(static_cast<std::size_t>(rows));
  for (LONG r = 0; r < rows; ++r) {
    ComPtr<ISampleTable> copy;
    // Clone(0) copies the columns with no rows, and one row is added. With three rows, r = 1
    // yields a one-row table holding the values and masks at index 1.
    Check<ISampleTable>(table->Clone(0, copy.put()));
    Require<ISampleTable>(copy.get());
    AddRows(copy.get(), 1);
    for (LONG c = 0; c < columns; ++c) {
      const ColumnData& column = data[static_cast<std::size_t>(c)];
      WriteColumn(ColumnAt(copy.get(), c).get(), column.values.subspan(r, 1),
                  column.mask.subspan(r, 1));
    }
    tables.push_back(std::move(copy));
  }
  return tables;
}

}  // namespace tessaron
