#include "textimport/import_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "text/automation_date.h"
#include "textimport/cell_number.h"

namespace tessaronlib {
namespace {

CellIndex Parse(const std::string& text) {
  auto lines = TextLines::FromBytes(text);
  EXPECT_TRUE(lines);
  Delimiters::Choice d;
  d.comma = true;
  return CellIndex(std::make_shared<const TextLines>(std::move(*lines)), Delimiters(d),
                   LineRange{0, 1 << 30});
}

// The rows taken, as one vector per table column.
struct ImportedRows {
  std::vector<double> sample_numbers;
  std::vector<std::vector<double>> values;
  std::vector<double> times;
};

ImportedRows Import(CellIndex cells, const TableSources& sources) {
  const std::size_t rows = cells.columns() > 0 ? cells.ColumnLength(0) : 0;
  ImportedRows got{std::vector<double>(rows), {}, std::vector<double>(rows)};
  got.values.assign(sources.values.size(), std::vector<double>(rows));
  RowColumns out{got.sample_numbers, {}, got.times};
  for (auto& column : got.values) out.values.push_back(column);
  std::optional<CommaNumberCell> comma_number;
  const std::size_t taken = ImportRows(cells, sources, out, &comma_number);
  EXPECT_FALSE(comma_number) << comma_number->text;
  got.sample_numbers.resize(taken);
  for (auto& column : got.values) column.resize(taken);
  got.times.resize(taken);
  return got;
}

TEST(ImportRowsTest, TakesRowsWhoseValueCellsAreNumbers) {
  const struct {
    const char* name;
    std::string text;
    std::vector<double> sample_numbers;
    std::vector<double> stage;  // value column 0 (parsed column 1)
  } cases[] = {
      {"a cell n/a leaves a gap", "a,1\nb,2\nc,n/a\nd,4\n", {1, 2, 4}, {1, 2, 4}},
      {"leading numbers", "a,12abc\nb, 0x1A\nc,1,5\n", {1, 2, 3}, {12, 0, 1}},
      {"no numbers", "a,nan\nb,inf\nc,1e999\nd,\n", {}, {}},
      {"a short row lacks the cell", "a,1\nb\nc,3\n", {1, 3}, {1, 3}},
      {"a column ending early", "a,1\nb\n", {1}, {1}},
  };
  TableSources sources;
  sources.values = {1};
  for (const auto& c : cases) {
    const ImportedRows rows = Import(Parse(c.text), sources);
    EXPECT_EQ(rows.sample_numbers, c.sample_numbers) << c.name;
    ASSERT_EQ(rows.values.size(), 1u);
    EXPECT_EQ(rows.values[0], c.stage) << c.name;
    EXPECT_EQ(rows.times, std::vector<double>(c.stage.size(), 0.0)) << c.name;
  }
}

TEST(ImportRowsTest, SortsStablyByOneValueColumn) {
  // Value columns: parsed 0 (Stage) and 2 (VelocityX); parsed column 1 tags the row.
  CellIndex cells = Parse("3,a,30\n-1,b,10\n2,c,20\n2,d,21\nx,e,0\n1,f,n/a\n");
  TableSources sources;
  sources.values = {0, 2};
  sources.sort_by = 0;
  const ImportedRows rows = Import(std::move(cells), sources);
  // Order: x (no number first), -1, 1 (not taken), 2, 2 (file order kept), 3.
  EXPECT_EQ(rows.sample_numbers, (std::vector<double>{2, 4, 5, 6}));
  EXPECT_EQ(rows.values[0], (std::vector<double>{-1, 2, 2, 3}));
  EXPECT_EQ(rows.values[1], (std::vector<double>{10, 20, 21, 30}));
}

// Against a plain stable sort of every row by its key: many ties, rows without a key, and
// rows not taken whose keys equal those of rows taken on lines before and after them.
TEST(ImportRowsTest, SortedOrderIsThatOfAStableSortOfAllRows) {
  const char* keys[] = {"2", "-0", "0", "x", "1", "2", "n/a", "-1.5", "0.0", "1"};
  const char* others[] = {"5", "n/a", "7"};
  std::string text;
  struct Row {
    double key;
    int line;
    bool taken;
  };
  std::vector<Row> all;
  constexpr double kNone = -std::numeric_limits<double>::infinity();
  for (int line = 0; line < 300; ++line) {
    const char* key = keys[(line * 7 + line / 13) % std::size(keys)];
    const char* other = others[(line * 5 + line / 7) % std::size(others)];
    text += std::string(key) + "," + std::to_string(line) + "," + other + "\n";
    const std::optional<double> k = CellNumber(key);
    all.push_back({k.value_or(kNone), line, k && CellNumber(other)});
  }
  std::stable_sort(all.begin(), all.end(),
                   [](const Row& a, const Row& b) { return a.key < b.key; });
  std::vector<double> numbers, lines, stage;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!all[i].taken) continue;
    numbers.push_back(i + 1.0);
    lines.push_back(all[i].line);
    stage.push_back(all[i].key);
  }
  TableSources sources;
  sources.values = {0, 1, 2};
  sources.sort_by = 0;
  const ImportedRows rows = Import(Parse(text), sources);
  EXPECT_EQ(rows.sample_numbers, numbers);
  EXPECT_EQ(rows.values[1], lines);
  ASSERT_EQ(rows.values[0].size(), stage.size());
  for (std::size_t i = 0; i < stage.size(); ++i) {
    // -0 and 0 tie, each keeping its own sign.
    EXPECT_EQ(rows.values[0][i], stage[i]) << i;
    EXPECT_EQ(std::signbit(rows.values[0][i]), std::signbit(stage[i])) << i;
  }
}

// Sorting a rotated column moves every row along one cycle longer than the columns are
// reordered in at a time; each row's other cells still come with it.
TEST(ImportRowsTest, SortAlongOneLongCycle) {
  constexpr int kRows = 150'001, kShift = 1000;  // coprime: a single cycle
  std::string text;
  for (int i = 0; i < kRows; ++i)
    text += std::to_string((i + kShift) % kRows) + "," + std::to_string(i) + "\n";
  TableSources sources;
  sources.values = {0, 1};
  sources.sort_by = 0;
  const ImportedRows rows = Import(Parse(text), sources);
  ASSERT_EQ(rows.values[1].size(), std::size_t{kRows});
  for (int k = 0; k < kRows; ++k) {
    ASSERT_EQ(rows.values[0][k], k);
    ASSERT_EQ(rows.values[1][k], (k - kShift + kRows) % kRows) << k;  // the line of key k
    ASSERT_EQ(rows.sample_numbers[k], k + 1);
  }
}

// The rows' cells are released as the pass goes: every row of a file spanning several
// releases still converts, in file order and sorted (whose keys are read in the pass).
TEST(ImportRowsTest, RowsPastSeveralReleasesOfTheirCells) {
  constexpr int kRows = 200'003;
  std::string text;
  std::vector<double> stage, numbers;
  for (int i = 0; i < kRows; ++i) {
    if (i % 1000 == 7) {
      text += "x,n/a\n";
      continue;
    }
    text += std::to_string(i) + "," + std::to_string(kRows - i) + "\n";
    stage.push_back(kRows - i);
    numbers.push_back(i + 1);
  }
  TableSources sources;
  sources.values = {1};
  const ImportedRows in_order = Import(Parse(text), sources);
  EXPECT_EQ(in_order.sample_numbers, numbers);
  EXPECT_EQ(in_order.values[0], stage);

  sources.sort_by = 0;
  const ImportedRows sorted = Import(Parse(text), sources);
  std::reverse(stage.begin(), stage.end());
  EXPECT_EQ(sorted.values[0], stage);
  // The rows without a number come first: the taken ones are numbered after them.
  std::vector<double> after(stage.size());
  std::iota(after.begin(), after.end(), kRows - stage.size() + 1.0);
  EXPECT_EQ(sorted.sample_numbers, after);
}

TEST(ImportRowsTest, TimesFromTheDateSources) {
  CellIndex cells = Parse("20070301,1230,1.5\n20070302,0005,1.6\n");
  TableSources sources;
  sources.values = {2};
  sources.dates[static_cast<std::size_t>(DateField::kYearMonthDay)] = 0;
  sources.dates[static_cast<std::size_t>(DateField::kHourMinute)] = 1;
  const ImportedRows rows = Import(std::move(cells), sources);
  EXPECT_EQ(rows.times, (std::vector<double>{*text::DateFromParts({2007, 3, 1, 12, 30, 0}),
                                             *text::DateFromParts({2007, 3, 2, 0, 5, 0})}));
}

}  // namespace
}  // namespace tessaronlib
