#include "textimport/import_rows.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <span>
#include <vector>

#include "textimport/cell_number.h"

namespace tessaronlib {
namespace {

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

// A row index with this bit set starts a cycle of a CycleWalk; the rows of a table are
// counted in a LONG, below it.
constexpr std::uint32_t kCycleStart = std::uint32_t{1} << 31;

// The cycles of the permutation `from` (element i to take the one at from[i]), each listed
// from its smallest index in the order the permutation leads, the first flagged by
// kCycleStart; rows left in place are not listed. Reordering a column along the list reads
// it in an order known in advance, so that its reads go out side by side rather than one
// after another along the permutation.
std::vector<std::uint32_t> CycleWalk(const std::vector<std::uint32_t>& from) {
  std::vector<std::uint32_t> walk;
  walk.reserve(from.size());
  std::vector<bool> done(from.size());
  for (std::size_t start = 0; start < from.size(); ++start) {
    if (done[start] || from[start] == start) continue;
    walk.push_back(static_cast<std::uint32_t>(start) | kCycleStart);
    done[start] = true;
    for (std::uint32_t i = from[start]; i != start; i = from[i]) {
      walk.push_back(i);
      done[i] = true;
    }
  }
  return walk;
}

// Reorders `column` along `walk` (CycleWalk): each element takes the next one's value in its
// cycle, the last one the first's.
void Permute(std::span<double> column, const std::vector<std::uint32_t>& walk) {
  for (std::size_t k = 0; k < walk.size();) {
    const std::uint32_t start = walk[k] & ~kCycleStart;
    const double first = column[start];
    std::uint32_t at = start;
    for (++k; k < walk.size() && !(walk[k] & kCycleStart); ++k) {
      column[at] = column[walk[k]];
      at = walk[k];
    }
    column[at] = first;
  }
}

}  // namespace

std::size_t ImportRows(CellIndex& cells, const TableSources& sources, const RowColumns& out) {
  const std::size_t rows = cells.columns() > 0 ? cells.ColumnLength(0) : 0;
  const std::size_t nv = sources.values.size();
  const bool sorted = sources.sort_by.has_value();
  constexpr double kNoNumber = -std::numeric_limits<double>::infinity();

  // One pass in file order: the row check, and the values, number and time of each row
  // taken, written in place (a row that fails the check is overwritten by the next). A row's
  // number is its line among the rows until a sort numbers it by its place. With a sort, the
  // rows not taken are listed with their keys (those taken have theirs in the sort column).
  std::vector<std::pair<double, std::uint32_t>> left_out;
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
    if (c < nv) {
      if (sorted) {
        double key = kNoNumber;
        if (!NumberAt(row, sources.values[*sources.sort_by], &key)) key = kNoNumber;
        left_out.emplace_back(key, static_cast<std::uint32_t>(r));
      }
      continue;
    }
    out.sample_numbers[taken] = static_cast<double>(r) + 1;
    out.times[taken] = TimeOf(row, dates, parts, compose);
    ++taken;
  }
  cells.ReleaseRowsBefore(rows);
  if (!sorted) return taken;

  // Every row ordered by its key, equal keys in file order. The taken rows are sorted as
  // 32-bit indexes (their index order is the file's) and every column is reordered in place
  // along the permutation's cycles, so that the sort holds at most 8 bytes a row beside the
  // table.
  const std::span<const double> keys = out.values[*sources.sort_by];
  std::vector<std::uint32_t> picked(taken);
  std::iota(picked.begin(), picked.end(), std::uint32_t{0});
  std::stable_sort(picked.begin(), picked.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
  std::vector<std::uint32_t> walk = CycleWalk(picked);
  std::vector<std::uint32_t>().swap(picked);
  for (const std::span<double> column : out.values) Permute(column, walk);
  Permute(out.times, walk);
  Permute(out.sample_numbers, walk);
  std::vector<std::uint32_t>().swap(walk);

  // Each taken row numbered by its place among all rows: after the rows not taken that sort
  // before it (a smaller key, or an equal one on an earlier line).
  std::stable_sort(left_out.begin(), left_out.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::size_t before = 0;
  for (std::size_t i = 0; i < taken; ++i) {
    const double key = keys[i];
    const double line = out.sample_numbers[i] - 1;
    while (before < left_out.size() &&
           (left_out[before].first < key ||
            (!(key < left_out[before].first) && left_out[before].second < line))) {
      ++before;
    }
    out.sample_numbers[i] = static_cast<double>(i + before) + 1;
  }
  return taken;
}

}  // namespace tessaronlib
