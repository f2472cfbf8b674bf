#include "textimport/import_rows.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "textimport/cell_number.h"

namespace tessaronlib {
namespace {

constexpr std::uint32_t kNotTaken = 0xFFFFFFFFu;
// The rows passed between two releases of their cells.
constexpr std::size_t kReleaseRows = std::size_t{1} << 16;

// Whether cell k of a row holds a number, with it in *value; false also where the row has no
// cell k (a padding " " or a cell the column lacks).
bool NumberAt(const CellIndex::RowCells& row, std::size_t k, double* value) {
  return k < row.size() && ReadCellNumber(row[k], value);
}

// The date/time fields that columns feed, with their columns.
struct DateSource {
  std::size_t field;
  std::size_t column;
};

// The time of a row; `parts` holds nothing but the cells of `dates`, which are replaced.
double TimeOf(const CellIndex::RowCells& row, const std::vector<DateSource>& dates,
              DateCells& parts, DateTimeComposer& compose) {
  for (const DateSource& d : dates) parts[d.field] = d.column < row.size() ? row[d.column] : "";
  return compose(parts);
}

}  // namespace

std::size_t ImportRows(CellIndex& cells, const TableSources& sources, const RowColumns& out) {
  const std::size_t rows = cells.columns() > 0 ? cells.ColumnLength(0) : 0;
  const std::size_t nv = sources.values.size();
  const bool sorted = sources.sort_by.has_value();
  constexpr double kNoNumber = -std::numeric_limits<double>::infinity();

  // One pass in file order: the row check, and the values, number and time of each row
  // taken, written in place (a row that fails the check is overwritten by the next); with a
  // sort, every row's key beside the row, and which rows were taken. Sorting the keys with
  // their rows keeps the sort in contiguous memory.
  std::vector<std::pair<double, std::uint32_t>> order(sorted ? rows : 0);
  std::vector<std::uint32_t> place(sorted ? rows : 0, kNotTaken);  // index among the taken
  std::vector<DateSource> dates;
  for (std::size_t f = 0; f < kDateFieldCount; ++f) {
    if (sources.dates[f]) dates.push_back({f, *sources.dates[f]});
  }
  DateCells parts;
  DateTimeComposer compose;
  std::size_t taken = 0;
  for (std::size_t r = 0; r < rows; ++r) {
    if (r % kReleaseRows == 0) cells.ReleaseRowsBefore(r);
    const CellIndex::RowCells row = cells.Row(r);
    std::size_t c = 0;
    while (c < nv && NumberAt(row, sources.values[c], &out.values[c][taken])) ++c;
    const bool numeric = c == nv;
    if (sorted) {
      const std::size_t s = *sources.sort_by;
      double key = numeric ? out.values[s][taken] : kNoNumber;
      if (!numeric && !NumberAt(row, sources.values[s], &key)) key = kNoNumber;
      order[r] = {key, static_cast<std::uint32_t>(r)};
      if (numeric) place[r] = static_cast<std::uint32_t>(taken);
    }
    if (!numeric) continue;
    out.sample_numbers[taken] = static_cast<double>(r) + 1;
    out.times[taken] = TimeOf(row, dates, parts, compose);
    ++taken;
  }
  cells.ReleaseRowsBefore(rows);
  if (!sorted) return taken;

  // Every row ordered by its key, equal keys in file order; the rows taken in that order,
  // numbered by their place in it.
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::uint32_t> picked;  // indexes among the taken, in the new order
  picked.reserve(taken);
  for (std::size_t i = 0; i < rows; ++i) {
    const std::uint32_t j = place[order[i].second];
    if (j == kNotTaken) continue;
    picked.push_back(j);
    out.sample_numbers[picked.size() - 1] = static_cast<double>(i) + 1;
  }
  std::vector<std::pair<double, std::uint32_t>>().swap(order);
  std::vector<std::uint32_t>().swap(place);
  std::vector<double> moved(taken);
  const auto reorder = [&](std::span<double> column) {
    for (std::size_t i = 0; i < taken; ++i) moved[i] = column[picked[i]];
    std::copy(moved.begin(), moved.end(), column.begin());
  };
  for (const std::span<double> column : out.values) reorder(column);
  reorder(out.times);
  return taken;
}

}  // namespace tessaronlib
