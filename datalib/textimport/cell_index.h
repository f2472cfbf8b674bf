// Tokenising: the cells of the lines of a text file, held as offsets into its bytes. A
// column is the k-th cell of each row; a row with fewer cells than a later row has " " in
// the missing ones, and a column ends after the last row that has a cell in it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "textimport/byte_words.h"
#include "textimport/text_lines.h"

namespace tessaronlib {

// The bytes that end a cell. Only ASCII characters can be delimiters.
class Delimiters {
 public:
  struct Choice {
    bool tab = false, space = false, semicolon = false, colon = false, comma = false;
    bool forward_slash = false, back_slash = false;
    std::string others;  // further characters; any that are not ASCII are ignored
  };

  Delimiters() = default;
  explicit Delimiters(const Choice& choice);

  bool Is(char c) const { return set_[static_cast<unsigned char>(c)]; }
  // With few delimiters (and no space skipping) the cells of a line end exactly at its
  // delimiters, which are then found eight bytes at a time.
  bool few() const { return few_count_ <= kFewest && !skip_spaces_; }
  // 0x80 in the bytes of `w` that are delimiters, when few().
  std::uint64_t Marked(std::uint64_t w) const;
  // The lanes of `b` that are delimiters, when few().
  words::Lanes Marked(words::Block b) const {
    words::Lanes marked{};
    for (std::size_t k = 0; k < few_count_; ++k) marked |= b == few_[k];
    return marked;
  }
  // With the space among the delimiters, spaces after any delimiter are skipped.
  bool skip_spaces() const { return skip_spaces_; }

 private:
  std::array<bool, 256> set_{};
  bool skip_spaces_ = false;
  // With few delimiters they are looked for eight bytes at a time.
  static constexpr std::size_t kFewest = 4;
  std::array<unsigned char, kFewest> few_{};
  std::size_t few_count_ = 0;  // kFewest + 1 when there are more
};

// Which lines a parse takes.
struct LineRange {
  std::int64_t first = 0;
  std::int64_t last = -1;  // inclusive; both are clamped to the lines there are
  // Lines whose first character is this one (a Windows-1252 character code) are skipped;
  // 0 skips none.
  unsigned char skip_character = 0;
};

class CellIndex {
 public:
  // The most cells a row may have (1,048,576): the columns of a table, each of which gets a
  // format in the settings. A line with more is no table a rating can use.
  static constexpr std::size_t kMaxColumns = std::size_t{1} << 20;

  // No lines parsed: no rows and no columns.
  CellIndex() = default;

  // Tokenises lines `range` of `lines`. Each line taken is a row, also an empty one (which
  // has no cells). A cell is the longest run of bytes without a delimiter; the byte after
  // it is skipped (and, with skip_spaces, the spaces after that); the line's end adds no
  // empty cell. An empty cell reads as " ". A row of more than kMaxColumns cells refuses
  // the parse: the index then holds no rows and no columns, and names that line.
  CellIndex(std::shared_ptr<const TextLines> lines, const Delimiters& delimiters,
            const LineRange& range);

  // The line (0-based) of the first row with more than kMaxColumns cells, when the parse
  // was refused for it.
  std::optional<std::size_t> too_wide_line() const { return too_wide_line_; }

  std::size_t rows() const { return row_lines_.size(); }
  std::size_t columns() const { return column_length_.size(); }
  // The cells of column k: one past its last row that has a cell.
  std::size_t ColumnLength(std::size_t k) const { return column_length_[k]; }
  // The number of cells of row r.
  std::size_t CellCount(std::size_t r) const { return row_cells_[r + 1] - row_cells_[r]; }
  // The line (0-based) of row r.
  std::size_t LineOf(std::size_t r) const { return row_lines_[r]; }

  // The cells a row has (its own tokens; no padding), read in turn.
  class RowCells {
   public:
    std::size_t size() const { return count_; }
    // Cell k (< size()) as bytes of the file; " " when empty.
    std::string_view operator[](std::size_t k) const;

   private:
    friend class CellIndex;
    const char* bytes_;
    std::uint32_t begin_;
    const std::uint32_t* ends_;
    std::size_t count_;
    bool skip_spaces_;
  };
  RowCells Row(std::size_t r) const {
    RowCells row;
    row.bytes_ = lines_->data();
    row.begin_ = lines_->Begin(row_lines_[r]);
    row.ends_ = cell_ends_.data() + row_cells_[r];
    row.count_ = CellCount(r);
    row.skip_spaces_ = skip_spaces_;
    return row;
  }

  // Gives the memory of the rows before `r` back to the system, for a reader that passes
  // each row once in order: afterwards those rows must not be read (their cells, lines and
  // encoding are gone); later rows, rows(), columns() and ColumnLength stay as they were.
  void ReleaseRowsBefore(std::size_t r);

  // Cell (k, r) as bytes of the file (not converted: see IsUtf8): nullopt when column k
  // ends before row r (or there is no such column); " " for an empty cell or a row
  // without a cell k before the column's end.
  std::optional<std::string_view> Cell(std::size_t k, std::size_t r) const;
  // Whether the line of row r is UTF-8; when it is not, its bytes are Windows-1252.
  bool IsUtf8(std::size_t r) const { return lines_->IsUtf8(row_lines_[r]); }
  // Cell (k, r) as UTF-8 text; nullopt as for Cell.
  std::optional<std::string> CellText(std::size_t k, std::size_t r) const;

 private:
  static constexpr std::string_view kEmptyCell = " ";

  std::shared_ptr<const TextLines> lines_;
  bool skip_spaces_ = false;
  std::vector<std::uint32_t> row_lines_;  // the line of each row
  // Row r's cells are cell_ends_[row_cells_[r] .. row_cells_[r + 1]); one entry per row more.
  // No line has more cells than bytes, so the count fits 32 bits as the offsets do.
  std::vector<std::uint32_t> row_cells_{0};
  std::vector<std::uint32_t> cell_ends_;  // offset one past each cell's last byte
  std::vector<std::size_t> column_length_;
  std::optional<std::size_t> too_wide_line_;
};

inline std::string_view CellIndex::RowCells::operator[](std::size_t k) const {
  std::uint32_t begin = begin_;
  if (k > 0) {
    begin = ends_[k - 1] + 1;
    if (skip_spaces_) {
      while (bytes_[begin] == ' ') ++begin;  // stops at the cell's own first byte at the latest
    }
  }
  return begin == ends_[k] ? kEmptyCell : std::string_view(bytes_ + begin, ends_[k] - begin);
}

}  // namespace tessaronlib
