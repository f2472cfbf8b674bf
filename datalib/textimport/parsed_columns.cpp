/*
 * Holds one parse's lines, delimiters and range, and builds its cell index lazily. After the index
 * is taken, the next cells() call cuts it again from the same lines.
 */
#include "textimport/parsed_columns.h"

namespace tessaronlib {

void ParsedColumns::Parse(std::shared_ptr<const TextLines> lines, const Delimiters& delimiters,
                          const LineRange& range) {
  cells_.reset();  // the old index goes before the new one is made
  lines_ = std::move(lines);
  delimiters_ = delimiters;
  range_ = range;
  cells();
}

void ParsedColumns::Clear() {
  cells_.reset();
  lines_.reset();
}

const CellIndex& ParsedColumns::cells() const {
  if (!cells_) {
    // With no lines, an empty index stands for no parse.
    cells_ = lines_ ? std::make_unique<CellIndex>(lines_, delimiters_, range_)
                    : std::make_unique<CellIndex>();
  }
  return *cells_;
}

std::unique_ptr<CellIndex> ParsedColumns::Take() {
  cells();
  // Moving out leaves cells_ null, so the next cells() rebuilds the index.
  return std::move(cells_);
}

}  // namespace tessaronlib
