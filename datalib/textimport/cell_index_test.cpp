/*
 * Tests CellIndex by building it over TextLines made from literal bytes and comparing every
 * column's cell texts, in row order, with expected tables. Lines and ColumnsOf carry bytes into
 * the index and the index back out as nested string vectors, and Comma gives the delimiter choice
 * most cases use. The cases cover how lines split: empty cells read as a single space, a trailing
 * delimiter adds no cell, runs of spaces collapse and quotes mean nothing. Others cover the
 * refusal of a line wider than kMaxColumns, the clamping of a LineRange and its skip character,
 * and non-ASCII bytes in delimiters, skipped lines and cell text.
 */
#include "textimport/cell_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaronlib {
namespace {

using Columns = std::vector<std::vector<std::string>>;

// A failed conversion fails the current test but still yields an empty TextLines, so the case runs
// on. The result is a shared pointer because that is what the CellIndex constructor takes.
std::shared_ptr<const TextLines> Lines(const std::string& bytes) {
  auto t = TextLines::FromBytes(bytes);
  EXPECT_TRUE(t);
  return std::make_shared<const TextLines>(t ? std::move(*t) : TextLines());
}

// Every column's cells, as texts, in row order.
Columns ColumnsOf(const CellIndex& cells) {
  // Each column gets its own ColumnLength, so columns may differ in height. For example,
  // "1,2,3\n4,5\n6" leaves the third column with one cell.
  Columns out(cells.columns());
  for (std::size_t k = 0; k < cells.columns(); ++k) {
    // CellText is dereferenced unchecked: every row below ColumnLength(k) is expected to have a
    // text.
    for (std::size_t r = 0; r < cells.ColumnLength(k); ++r) out[k].push_back(*cells.CellText(k, r));
  }
  return out;
}

Delimiters::Choice Comma() {
  Delimiters::Choice d;
  d.comma = true;
  return d;
}

TEST(CellIndexTest, Tokenises) {
  // comma_space starts from Comma() and adds space, so a comma and spaces delimit together.
  Delimiters::Choice semicolon, space, tab, comma_space = Comma(), others;
  semicolon.semicolon = true;
  space.space = true;
  tab.tab = true;
  comma_space.space = true;
  others.others = "|\t";
  struct Case {
    const char* name;
    std::string text;
    Delimiters::Choice delimiters;
    Columns columns;
  };
  // An empty cell reads as " ". A row shorter than a later row is padded with such cells, while
  // rows after the last long row end their columns early.
  const std::vector<Case> cases = {
      {"two rows", "a;b\r\nc;d\r\n", semicolon, {{"a", "c"}, {"b", "d"}}},
      {"empty cell", "1,,3", Comma(), {{"1"}, {" "}, {"3"}}},
      {"delimiter first", ",2", Comma(), {{" "}, {"2"}}},
      {"delimiter at the end adds no cell", "a,b,\n", Comma(), {{"a"}, {"b"}}},
      {"runs of spaces", "1 2   3", space, {{"1"}, {"2"}, {"3"}}},
      {"spaces are no tab", "1 2   3", tab, {{"1 2   3"}}},
      {"spaces after a delimiter skipped", "a,  b, ,c", comma_space, {{"a"}, {"b"}, {" "}, {"c"}}},
      {"spaces kept without the space", "a, b", Comma(), {{"a"}, {" b"}}},
      {"short rows padded up to a later row",
       "1,2,3\n4\n5,6,7",
       Comma(),
       {{"1", "4", "5"}, {"2", " ", "6"}, {"3", " ", "7"}}},
      {"short last rows end their columns",
       "1,2,3\n4,5\n6",
       Comma(),
       {{"1", "4", "6"}, {"2", "5"}, {"3"}}},
      {"an empty line is a row without cells", "1\n\n3", Comma(), {{"1", " ", "3"}}},
      {"other delimiters", "a|b\tc", others, {{"a"}, {"b"}, {"c"}}},
      {"quotes are no different", "\"a,b\",c", Comma(), {{"\"a"}, {"b\""}, {"c"}}},
      {"no lines", "", Comma(), {}},
  };
  for (const Case& c : cases) {
    // The range reaches far past every case's last line, so all lines are read.
    const CellIndex cells(Lines(c.text), Delimiters(c.delimiters), LineRange{0, 1 << 30});
    EXPECT_EQ(ColumnsOf(cells), c.columns) << c.name;
  }
}

TEST(CellIndexTest, ARowOfMoreCellsThanColumnsMayHaveRefusesTheParse) {
  const auto row = [](std::size_t cells) {
    std::string line = "1";
    for (std::size_t i = 1; i < cells; ++i) line += ",2";
    return line;
  };
  // row(n) builds a line of n comma-separated cells. Exactly kMaxColumns fits, while the refused
  // input's line at index 2 has kMaxColumns + 1 cells. The refusal empties the whole parse, not
  // just that line, and too_wide_line names the line.
  const std::string widest = row(CellIndex::kMaxColumns);
  const CellIndex fits(Lines("a,b\n" + widest + "\n"), Delimiters(Comma()), LineRange{0, 9});
  EXPECT_EQ(fits.columns(), CellIndex::kMaxColumns);
  EXPECT_FALSE(fits.too_wide_line());
  // One cell more, on the third line; the empty cell at a line's end counts no more.
  const CellIndex refused(Lines("a,b\nc\n" + widest + ",3\n" + widest + ",\n"), Delimiters(Comma()),
                          LineRange{0, 9});
  EXPECT_EQ(refused.rows(), 0u);
  EXPECT_EQ(refused.columns(), 0u);
  EXPECT_EQ(refused.too_wide_line(), 2u);
}

TEST(CellIndexTest, TakesAnyNumberOfOtherDelimitersAsciiOnly) {
  // 300 others: the ASCII ones delimit; the bytes of "é" (and of any character beyond ASCII)
  // are not delimiters, so the cell holding "é" stays whole.
  Delimiters::Choice d;
  for (int i = 0; i < 100; ++i) d.others += "!@";
  for (int i = 0; i < 50; ++i) d.others += "\xC3\xA9";
  ASSERT_EQ(d.others.size(), 300u);
  // LineRange{0, 0} reads the single first line.
  const CellIndex cells(Lines("a!b@c\xC3\xA9"
                              "d"),
                        Delimiters(d), LineRange{0, 0});
  EXPECT_EQ(ColumnsOf(cells), (Columns{{"a"},
                                       {"b"},
                                       {"c\xC3\xA9"
                                        "d"}}));
}

// Both ends are inclusive: {0, 3} gives all four lines and {1, 2} gives two. A negative first
// clamps to 0 and a huge last clamps to the final line, while a reversed or past-the-end range
// gives no rows. The third field is a skip character, so with {2, 3, '#'} the line "#2" is dropped
// and only "3" remains.
TEST(CellIndexTest, LineRangeIsClampedAndSkipsLines) {
  const auto lines = Lines("0\n1\n#2\n3\n");
  const struct {
    LineRange range;
    std::vector<std::string> column;
  } cases[] = {
      {{0, 3}, {"0", "1", "#2", "3"}},
      {{-5, 1'000'000'000}, {"0", "1", "#2", "3"}},
      {{1, 2}, {"1", "#2"}},
      {{3, 2}, {}},
      {{7, 9}, {}},
      {{0, 3, '#'}, {"0", "1", "3"}},
      {{2, 3, '#'}, {"3"}},
  };
  for (const auto& c : cases) {
    const CellIndex cells(lines, Delimiters(Comma()), c.range);
    // No rows means no columns at all, not one empty column.
    const Columns expected = c.column.empty() ? Columns{} : Columns{c.column};
    EXPECT_EQ(ColumnsOf(cells), expected) << c.range.first << ".." << c.range.last;
    EXPECT_EQ(cells.rows(), c.column.size());
  }
}

TEST(CellIndexTest, SkipCharacterIsAWindows1252Character) {
  // "§" (0xA7 in Windows-1252) starts a UTF-8 line and a Windows-1252 line; both are skipped.
  const CellIndex cells(Lines("\xC2\xA7 note\n1\n\xA7 \xE9t\xE9\n2\n"), Delimiters(Comma()),
                        LineRange{0, 3, 0xA7});
  EXPECT_EQ(ColumnsOf(cells), (Columns{{"1", "2"}}));
}

// The first line holds a byte the test treats as Windows-1252. CellText converts it to UTF-8,
// while Cell returns the line's original bytes.
TEST(CellIndexTest, CellsOfAWindows1252LineAreUtf8Text) {
  const CellIndex cells(Lines("Temp \xB0"
                              "C,Stage\n\xE2\x82\xAC"
                              "1,2\n"),
                        Delimiters(Comma()), LineRange{0, 1});
  EXPECT_EQ(ColumnsOf(cells), (Columns{{"Temp \xC2\xB0"
                                        "C",
                                        "\xE2\x82\xAC"
                                        "1"},
                                       {"Stage", "2"}}));
  EXPECT_EQ(cells.Cell(0, 0),
            "Temp \xB0"
            "C");  // the file's own bytes
  // Cell answers nullopt for a column or row outside the index instead of failing.
  EXPECT_EQ(cells.Cell(2, 0), std::nullopt);
  EXPECT_EQ(cells.Cell(0, 2), std::nullopt);
}

}  // namespace
}  // namespace tessaronlib
