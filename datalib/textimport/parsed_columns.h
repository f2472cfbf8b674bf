// The last parse of a Parser, shared with its views: the lines it cut, the delimiters and
// range it cut them by, and the cell index it made. An import may take the index, to give
// back its memory as it converts the rows; the index is then cut again from the same lines
// when it is next asked for, so the parse shows the same cells until the next Parse or Read.
#pragma once

#include <memory>

#include "textimport/cell_index.h"
#include "textimport/text_lines.h"

namespace tessaronlib {

class ParsedColumns {
 public:
  // No parse: no rows and no columns.
  ParsedColumns() = default;

  // Replaces the parse by lines `range` of `lines` cut by `delimiters` (CellIndex).
  void Parse(std::shared_ptr<const TextLines> lines, const Delimiters& delimiters,
             const LineRange& range);
  // Replaces the parse by none.
  void Clear();

  // The cells of the parse, cut again when the index was taken.
  const CellIndex& cells() const;
  // The cells of the parse as an index of the caller's own, which it may release as it reads
  // (CellIndex::ReleaseRowsBefore); the parse keeps no index until cells() is next asked.
  std::unique_ptr<CellIndex> Take();

 private:
  std::shared_ptr<const TextLines> lines_;  // null for no parse
  Delimiters delimiters_;
  LineRange range_;
  mutable std::unique_ptr<CellIndex> cells_;  // null until made, and once taken
};

}  // namespace tessaronlib
