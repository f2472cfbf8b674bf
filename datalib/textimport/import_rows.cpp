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

// How cell k of a row starts; no number where the row has no cell k.
CellStart StartAt(const CellIndex::RowCells& row, std::size_t k, double* value) {
  return k < row.size() ? ReadValueCell(row[k], value) : CellStart::kNoNumber;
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

// Reorders every column in place so that element i takes the one at from[i] (`from` a
// permutation of the columns' indexes). The permutation's cycles are listed a batch at a
// time, each cycle from its smallest index in the order the permutation leads (rows left in
// place are not listed), and every column is reordered along the batch: its reads then come
// in an order known in advance and go out side by side, rather than one after another along
// the permutation, while the list holds no more than a batch.
class CyclePermutation {
 public:
  CyclePermutation(const std::vector<std::span<double>>& columns,
                   const std::vector<std::uint32_t>& from)
      : columns_(columns),
        from_(from),
        done_(from.size()),
        at_(columns.size()),
        first_(columns.size()) {}

  void Apply() {
    std::vector<std::uint32_t> batch;
    batch.reserve(kBatch);
    while (NextBatch(batch)) {
      bool open = open_;
      for (std::size_t c = 0; c < columns_.size(); ++c) open = Move(c, batch);
      open_ = open;
    }
    for (std::size_t c = 0; c < columns_.size(); ++c) Close(c);
  }

 private:
  static constexpr std::size_t kBatch = std::size_t{1} << 16;
  // A listed index with this bit starts a cycle; the rows of a table are counted in a LONG,
  // below it.
  static constexpr std::uint32_t kCycleStart = std::uint32_t{1} << 31;

  // Lists up to kBatch indexes; false when none is left.
  bool NextBatch(std::vector<std::uint32_t>& batch) {
    batch.clear();
    while (batch.size() < kBatch) {
      if (in_cycle_) {
        at_index_ = from_[at_index_];
        if (at_index_ == cycle_start_) {
          in_cycle_ = false;
        } else {
          batch.push_back(static_cast<std::uint32_t>(at_index_));
          done_[at_index_] = true;
        }
        continue;
      }
      while (next_start_ < from_.size() &&
             (done_[next_start_] || from_[next_start_] == next_start_)) {
        ++next_start_;
      }
      if (next_start_ == from_.size()) break;
      cycle_start_ = at_index_ = next_start_;
      done_[next_start_] = true;
      in_cycle_ = true;
      batch.push_back(static_cast<std::uint32_t>(next_start_) | kCycleStart);
    }
    return !batch.empty();
  }

  // Column c along the batch: each element takes the next one's value in its cycle, the last
  // one the first's when the next cycle starts. Answers whether a cycle is under way after it.
  bool Move(std::size_t c, const std::vector<std::uint32_t>& batch) {
    const std::span<double> column = columns_[c];
    std::size_t at = at_[c];
    bool open = open_;
    for (const std::uint32_t k : batch) {
      if (k & kCycleStart) {
        if (open) column[at] = first_[c];
        open = true;
        at = k & ~kCycleStart;
        first_[c] = column[at];
        continue;
      }
      column[at] = column[k];
      at = k;
    }
    at_[c] = at;
    return open;
  }

  void Close(std::size_t c) {
    if (open_) columns_[c][at_[c]] = first_[c];
  }

  const std::vector<std::span<double>>& columns_;
  const std::vector<std::uint32_t>& from_;
  std::vector<bool> done_;
  std::vector<std::size_t> at_;  // of each column: the element whose value comes next
  std::vector<double> first_;    // of each column: the first value of the cycle under way
  bool open_ = false;            // whether a cycle was started
  bool in_cycle_ = false;
  std::size_t cycle_start_ = 0, at_index_ = 0, next_start_ = 0;
};

}  // namespace

std::size_t ImportRows(CellIndex& cells, const TableSources& sources, const RowColumns& out,
                       std::optional<CommaNumberCell>* comma_number) {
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
    CellStart start = CellStart::kNumber;
    while (c < nv &&
           (start = StartAt(row, sources.values[c], &out.values[c][taken])) == CellStart::kNumber) {
      ++c;
    }
    if (c < nv) {
      // A row left out may still show that the file writes its numbers with commas.
      double ignored;
      for (std::size_t k = c; k < nv; ++k) {
        if (k > c) start = StartAt(row, sources.values[k], &ignored);
        if (start != CellStart::kCommaNumber) continue;
        const std::size_t column = sources.values[k];
        *comma_number = CommaNumberCell{cells.LineOf(r), column, *cells.CellText(column, r)};
        return 0;
      }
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
  // along the permutation's cycles, so that the sort holds 4 to 6 bytes a row beside the
  // table.
  const std::span<const double> keys = out.values[*sources.sort_by];
  std::vector<std::uint32_t> picked(taken);
  std::iota(picked.begin(), picked.end(), std::uint32_t{0});
  std::stable_sort(picked.begin(), picked.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
  std::vector<std::span<double>> columns(out.values.begin(), out.values.end());
  columns.push_back(out.times);
  columns.push_back(out.sample_numbers);
  CyclePermutation(columns, picked).Apply();
  std::vector<std::uint32_t>().swap(picked);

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
