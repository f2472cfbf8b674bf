// The rows of a sample table from parsed cells: which rows hold numbers in every value
// column, their order, and the values of each table column.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "textimport/cell_index.h"
#include "textimport/date_time_fields.h"

namespace tessaronlib {

// Which parsed columns feed the table.
struct TableSources {
  std::vector<std::size_t> values;  // the parsed column of each value column, in table order
  // The value column (an index into `values`) whose numbers order the rows; none keeps the
  // file's order.
  std::optional<std::size_t> sort_by;
  // The parsed column of each date/time field, if any.
  std::array<std::optional<std::size_t>, kDateFieldCount> dates;
};

// Where the table's columns are written: one span per column, each with room for every row
// of column 0 of the cells.
struct RowColumns {
  std::span<double> sample_numbers;
  std::vector<std::span<double>> values;  // one per value column
  std::span<double> times;
};

// A value cell that starts with a number cut at a comma (CellStart::kCommaNumber).
struct CommaNumberCell {
  std::size_t line = 0;    // the line of the file, from 0
  std::size_t column = 0;  // the parsed column, from 0
  std::string text;        // the cell as UTF-8 text
};

// The rows are those of column 0 (the first column is the longest). A row is taken when the
// cell of every value column holds a number (CellNumber). With `sort_by`, the rows are
// ordered by that column's number, stably, a cell without a number first. A row's sample
// number is its position in that order, from 1, counting the rows not taken. Answers how
// many rows were taken: they are the first that many elements of each span. Each row of
// `cells` is read once, in order, and released once passed (CellIndex::ReleaseRowsBefore):
// afterwards none of its rows can be read.
// A value cell of any row (taken or not) whose number a comma cuts refuses every row: the
// answer is 0 with the first such cell, in file order, in `*comma_number`.
std::size_t ImportRows(CellIndex& cells, const TableSources& sources, const RowColumns& out,
                       std::optional<CommaNumberCell>* comma_number);

}  // namespace tessaronlib
