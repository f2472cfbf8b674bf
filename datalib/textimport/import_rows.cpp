#include "textimport/import_rows.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>

#include "textimport/cell_number.h"

namespace tessaronlib {
namespace {

// The numbers of cell k of each row: nullopt where it has none (also where the column ends).
std::optional<double> NumberAt(const CellIndex& cells, std::size_t k, std::size_t r) {
  const auto cell = cells.Cell(k, r);
  return cell ? CellNumber(*cell) : std::nullopt;
}

double TimeOf(const CellIndex& cells, const TableSources& sources, std::size_t r) {
  DateCells parts;
  for (std::size_t f = 0; f < kDateFieldCount; ++f) {
    if (sources.dates[f]) parts[f] = cells.Cell(*sources.dates[f], r).value_or("");
  }
  return ComposeDateTime(parts);
}

}  // namespace

ImportedRows ImportRows(const CellIndex& cells, const TableSources& sources) {
  const std::size_t rows = cells.columns() > 0 ? cells.ColumnLength(0) : 0;
  const std::size_t nv = sources.values.size();

  // The row check, keeping each value on the way.
  std::vector<std::vector<double>> all(nv, std::vector<double>(rows));
  std::vector<char> taken(rows, 1);
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < nv; ++c) {
      const auto v = NumberAt(cells, sources.values[c], r);
      if (!v) {
        taken[r] = 0;
        break;
      }
      all[c][r] = *v;
    }
  }

  std::vector<std::uint32_t> order;
  if (sources.sort_by) {
    constexpr double kNoNumber = -std::numeric_limits<double>::infinity();
    const std::size_t k = sources.values[*sources.sort_by];
    std::vector<double> keys(rows);
    for (std::size_t r = 0; r < rows; ++r) {
      keys[r] = taken[r] ? all[*sources.sort_by][r] : NumberAt(cells, k, r).value_or(kNoNumber);
    }
    order.resize(rows);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
  }
  const auto row_at = [&order](std::size_t i) {
    return order.empty() ? i : static_cast<std::size_t>(order[i]);
  };

  ImportedRows out;
  const auto count = static_cast<std::size_t>(std::count(taken.begin(), taken.end(), 1));
  out.sample_numbers.reserve(count);
  out.times.reserve(count);
  std::vector<std::uint32_t> picked;  // the row of each table row
  picked.reserve(count);
  for (std::size_t i = 0; i < rows; ++i) {
    const std::size_t r = row_at(i);
    if (!taken[r]) continue;
    picked.push_back(static_cast<std::uint32_t>(r));
    out.sample_numbers.push_back(static_cast<double>(i + 1));
    out.times.push_back(TimeOf(cells, sources, r));
  }
  out.values.resize(nv);
  for (std::size_t c = 0; c < nv; ++c) {
    std::vector<double>& column = out.values[c];
    column.reserve(count);
    for (const std::uint32_t r : picked) column.push_back(all[c][r]);
    std::vector<double>().swap(all[c]);
  }
  return out;
}

}  // namespace tessaronlib
