#include "textimport/cell_index.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

#include "textimport/byte_words.h"
#include "textimport/text_encoding.h"

namespace tessaronlib {
namespace {

bool SkipsLine(const TextLines& lines, std::size_t i, unsigned char skip_character) {
  if (skip_character == 0) return false;
  const std::string_view line = lines.Line(i);
  if (line.empty()) return false;
  if (skip_character < 0x80) return static_cast<unsigned char>(line.front()) == skip_character;
  return FirstCharacter(line, lines.IsUtf8(i)) == Cp1252Character(skip_character);
}

// Hands the whole pages within [from, to) back to the kernel; what they held reads as zeros
// if touched again.
void ReleasePages(const void* from, const void* to) {
  static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(from) + page - 1) & ~(page - 1);
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(to) & ~(page - 1);
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
}

}  // namespace

Delimiters::Delimiters(const Choice& c) {
  const auto add = [this](char d) { set_[static_cast<unsigned char>(d)] = true; };
  if (c.space) add(' ');
  if (c.tab) add('\t');
  if (c.semicolon) add(';');
  if (c.colon) add(':');
  if (c.comma) add(',');
  if (c.forward_slash) add('/');
  if (c.back_slash) add('\\');
  for (const char d : c.others) {
    if (d > 0 && static_cast<unsigned char>(d) < 0x80) add(d);
  }
  skip_spaces_ = c.space;
  for (int b = 1; b < 128; ++b) {
    if (!set_[b]) continue;
    if (few_count_ < kFewest) few_[few_count_] = static_cast<unsigned char>(b);
    ++few_count_;
  }
}

std::uint64_t Delimiters::Marked(std::uint64_t w) const {
  std::uint64_t marked = 0;
  for (std::size_t k = 0; k < few_count_; ++k) marked |= words::BytesEqual(w, few_[k]);
  return marked;
}

CellIndex::CellIndex(std::shared_ptr<const TextLines> lines, const Delimiters& delimiters,
                     const LineRange& range)
    : lines_(std::move(lines)), skip_spaces_(delimiters.skip_spaces()) {
  const auto line_count = static_cast<std::int64_t>(lines_->size());
  const std::int64_t first = std::max<std::int64_t>(range.first, 0);
  const std::int64_t last = std::min(range.last, line_count - 1);
  if (first > last) return;
  const char* bytes = lines_->data();
  const std::size_t most_cells = lines_->End(static_cast<std::size_t>(last)) -
                                 lines_->Begin(static_cast<std::size_t>(first)) +
                                 static_cast<std::size_t>(last - first + 1);
  row_lines_.reserve(static_cast<std::size_t>(last - first + 1));
  row_cells_.reserve(static_cast<std::size_t>(last - first + 2));
  std::size_t most = 0;  // cells of the longest row
  for (std::int64_t i = first; i <= last; ++i) {
    const auto line = static_cast<std::size_t>(i);
    const std::uint32_t begin = lines_->Begin(line), end = lines_->End(line);
    if (SkipsLine(*lines_, line, range.skip_character)) continue;
    const std::size_t row = row_lines_.size();
    row_lines_.push_back(static_cast<std::uint32_t>(line));
    const std::size_t first_cell = cell_ends_.size();
    if (delimiters.few()) {
      // Every delimiter ends a cell; the line's end ends the last one unless a delimiter
      // stands right before it. Sixteen bytes at a time while the file holds them, the last
      // block cut at the line's end.
      std::uint32_t p = begin;
      for (; p < end && p + 16 <= lines_->bytes(); p += 16) {
        std::uint64_t marked[2];
        words::MarkedHalves(delimiters.Marked(words::LoadBlock(bytes + p)), marked);
        for (std::uint32_t k = 0; k < 2; ++k) {
          const std::uint32_t from = p + 8 * k;
          if (from >= end) break;
          std::uint64_t m = marked[k];
          if (end - from < 8) m &= (std::uint64_t{1} << (8 * (end - from))) - 1;
          for (; m; m &= m - 1) {
            cell_ends_.push_back(from + static_cast<std::uint32_t>(words::FirstMarked(m)));
          }
        }
      }
      if (p > end) p = end;
      for (; end - p >= 8; p += 8) {
        for (std::uint64_t m = delimiters.Marked(words::Load(bytes + p)); m; m &= m - 1)
          cell_ends_.push_back(p + static_cast<std::uint32_t>(words::FirstMarked(m)));
      }
      for (; p < end; ++p) {
        if (delimiters.Is(bytes[p])) cell_ends_.push_back(p);
      }
      if (end > begin && !delimiters.Is(bytes[end - 1])) cell_ends_.push_back(end);
    } else {
      for (std::uint32_t p = begin; p < end;) {
        std::uint32_t q = p;
        while (q < end && !delimiters.Is(bytes[q])) ++q;
        cell_ends_.push_back(q);
        p = q + 1;
        if (skip_spaces_) {
          while (p < end && bytes[p] == ' ') ++p;
        }
      }
    }
    const std::size_t cells = cell_ends_.size() - first_cell;
    if (cells > kMaxColumns) {
      *this = CellIndex();
      too_wide_line_ = line;
      return;
    }
    row_cells_.push_back(static_cast<std::uint32_t>(cell_ends_.size()));
    // Most files have as many cells in each row as in the first; no range has more cells
    // than bytes and lines.
    if (row == 0) cell_ends_.reserve(std::min(cells * row_lines_.capacity(), most_cells));
    most = std::max(most, cells);
  }
  // Column k ends after the last row with more than k cells: from the last row back, each
  // row with more cells than any after it ends the columns it has beyond theirs.
  column_length_.resize(most);
  std::size_t ended = 0;
  for (std::size_t r = rows(); r-- > 0 && ended < most;) {
    for (; ended < CellCount(r); ++ended) column_length_[ended] = r + 1;
  }
}

void CellIndex::ReleaseRowsBefore(std::size_t r) {
  r = std::min(r, rows());
  const std::uint32_t cells = row_cells_[r];
  ReleasePages(row_lines_.data(), row_lines_.data() + r);
  ReleasePages(row_cells_.data(), row_cells_.data() + r);
  ReleasePages(cell_ends_.data(), cell_ends_.data() + cells);
}

std::optional<std::string_view> CellIndex::Cell(std::size_t k, std::size_t r) const {
  if (k >= column_length_.size() || r >= column_length_[k]) return std::nullopt;
  const RowCells row = Row(r);
  return k < row.size() ? row[k] : kEmptyCell;
}

std::optional<std::string> CellIndex::CellText(std::size_t k, std::size_t r) const {
  const auto cell = Cell(k, r);
  if (!cell) return std::nullopt;
  if (IsUtf8(r)) return std::string(*cell);
  std::string text;
  AppendCp1252AsUtf8(*cell, &text);
  return text;
}

}  // namespace tessaronlib
