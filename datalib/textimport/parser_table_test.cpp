#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>

#include "base/units.h"
#include "text/automation_date.h"
#include "textimport/textimport_test_util.h"

extern char** environ;

namespace tessaronlib {
namespace {

using namespace testing;

double Date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return *text::DateFromParts({y, mo, d, h, mi, static_cast<double>(s)});
}

// A parser holding the comma-delimited `text`, parsed.
ComPtr<IParser> Parsed(const std::string& text) {
  auto parser = NewParser();
  parser->put_DelimitComma(VARIANT_TRUE);
  EXPECT_TRUE(ReadText(parser.get(), "table.csv", text));
  Parse(parser.get());
  return parser;
}

TEST(ParserTableTest, TimeFromDateAndTimeColumns) {
  const struct {
    const char* name;
    std::string text;
    std::vector<std::pair<std::string, std::string>> formats;  // FieldName, UnitName
    std::vector<double> times;
  } cases[] = {
      {"yyyymmdd and hhmm",
       "20070301,1230,1.5,2.5\n",
       {{"YearMonthDay", ""}, {"HourMinute", ""}, {"Stage", "m"}, {"VelocityX", "m/s"}},
       {Date(2007, 3, 1, 12, 30)}},
      {"separate parts",
       "2007,3,1,12,30,45.9,1.5\n",
       {{"Year", ""},
        {"Month", ""},
        {"Day", ""},
        {"Hour", ""},
        {"Minute", ""},
        {"Second", ""},
        {"Stage", "m"}},
       {Date(2007, 3, 1, 12, 30, 45)}},
      {"field names ignore case, a later column wins",
       "19990101,20070301,0930,1\n",
       {{"yearmonthday", ""}, {"YEARMONTHDAY", ""}, {"hourminute", ""}, {"Stage", "m"}},
       {Date(2007, 3, 1, 9, 30)}},
      {"no date column", "20070301,1.5\n2,2.5\n", {{"", ""}, {"Stage", "m"}}, {0.0, 0.0}},
      {"a part above 16 bits", "675430301,1.5\n", {{"YearMonthDay", ""}, {"Stage", "m"}}, {0.0}},
  };
  for (const auto& c : cases) {
    auto parser = Parsed(c.text);
    for (std::size_t i = 0; i < c.formats.size(); ++i)
      Format(parser.get(), static_cast<int>(i + 1), c.formats[i].first, c.formats[i].second);
    auto table = Table(parser.get());
    ASSERT_TRUE(table) << c.name;
    EXPECT_EQ(Values(table.get(), Variant("Time")), c.times) << c.name;
  }
}

TEST(ParserTableTest, LayoutFromTheFormats) {
  auto parser = Parsed("20070301,1230,1.5,2.5,x\n20070301,1231,1.6,2.6,y\n");
  Format(parser.get(), 1, "YearMonthDay");
  Format(parser.get(), 2, "HourMinute");
  Format(parser.get(), 3, "Stage", "m");
  Format(parser.get(), 4, "VelocityX", "m/s");
  auto table = Table(parser.get());
  ASSERT_TRUE(table);
  EXPECT_EQ(ColumnNames(table.get()),
            (std::vector<std::string>{"SampleNumber", "Stage", "VelocityX", "Time"}));
  EXPECT_EQ(Values(table.get(), Variant("SampleNumber")), (std::vector<double>{1, 2}));
  EXPECT_EQ(Values(table.get(), Variant("Stage")), (std::vector<double>{1.5, 1.6}));
  EXPECT_EQ(Values(table.get(), Variant("VelocityX")), (std::vector<double>{2.5, 2.6}));
  const struct {
    const char* column;
    const char* unit;
    Variant first;
  } columns[] = {{"SampleNumber", "", Variant(LONG{1})},
                 {"Stage", "m", Variant(1.5)},
                 {"VelocityX", "m/s", Variant(2.5)},
                 {"Time", "", Variant::Date(Date(2007, 3, 1, 12, 30))}};
  for (const auto& c : columns) {
    ComPtr<ISampleColumn> column;
    QueryAs<ISampleColumns>(table.get())->get_Item(Variant(c.column), column.put());
    ComPtr<IColumnFormat> format;
    column->get_Format(format.put());
    ComPtr<IUnit> unit;
    format->get_Unit(unit.put());
    std::string name;
    unit->get_Name(&name);
    EXPECT_EQ(name, c.unit) << c.column;
    Variant v;
    column->get_Value(0, &v);
    EXPECT_EQ(v, c.first) << c.column;
    LONG decimals = 0;
    format->get_Decimals(&decimals);
    EXPECT_EQ(decimals, 3) << c.column;
  }

  // Two value columns of one name each keep their own values.
  Format(parser.get(), 4, "Stage", "m");
  table = Table(parser.get());
  ASSERT_TRUE(table);
  EXPECT_EQ(Values(table.get(), Variant(LONG{1})), (std::vector<double>{1.5, 1.6}));
  EXPECT_EQ(Values(table.get(), Variant(LONG{2})), (std::vector<double>{2.5, 2.6}));
}

TEST(ParserTableTest, RowsWhoseValueCellsAreNumbers) {
  auto parser = Parsed("1,1\n2,12abc\n3,n/a\n4, 0x1A\n5,1,5\n6\n7,nan\n8,inf\n9,1e999\n10,-2e-3\n");
  Format(parser.get(), 2, "Stage", "m");
  auto table = Table(parser.get());
  ASSERT_TRUE(table);
  EXPECT_EQ(Values(table.get(), Variant("SampleNumber")), (std::vector<double>{1, 2, 4, 5, 10}));
  EXPECT_EQ(Values(table.get(), Variant("Stage")), (std::vector<double>{1, 12, 0, 1, -0.002}));
}

// A value cell whose number a comma would cut ("12,5" read as 12) refuses the table, naming
// the file's line, the cell and its column, also in a row left out for another cell; a cell
// that only begins with a number still gives it, and cells that feed no value are not read.
TEST(ParserTableTest, AValueCellWithACommaRefusesTheTable) {
  const struct {
    const char* what;
    std::string text;                  // HourMinute; Stage (m); VelocityX (m/s)
    std::vector<std::string> refused;  // the error's parameters; none when the table is made
    std::vector<double> stage;         // the table's, when made
    bool comma_delimits = false;
  } cases[] = {
      {"decimal commas", "0900;1.5;1\n0915;12,5;1\n0930;14,25;1\n", {"2", "12,5", "2"}, {}},
      {"a thousands separator", "0900;1;1,234\n", {"1", "1,234", "3"}, {}},
      {"points between thousands", "0900;1.234.567,5;1\n", {"1", "1.234.567,5", "2"}, {}},
      {"a sign after blanks", "0900; -0,5;1\n", {"1", " -0,5", "2"}, {}},
      {"followed by more", "0900;1;0,5 m/s\n", {"1", "0,5 m/s", "3"}, {}},
      {"in a row left out", "0900;n/a;2,5\n0915;1;1\n", {"1", "2,5", "3"}, {}},
      {"the first in the file", "0900;1;1\n0915;2,5;3,5\n0930;4,5;1\n", {"2", "2,5", "2"}, {}},
      {"a leading number", "0900;12abc;1\n", {}, {12}},
      {"no digit after the comma", "0900;12, 5;1\n0915;12,;1\n", {}, {12, 12}},
      {"no whole digits before it", "0900;.5,5;1\n0915;,5;1\n0930;x1,5;1\n", {}, {0.5}},
      {"an exponent before it", "0900;1e2,5;1\n", {}, {100}},
      {"a quoted cell is no number", "0900;\"12,5\";1\n0915;3;1\n", {}, {3}},
      {"a time cell", "09,15;1.5;1\n", {}, {1.5}},
      {"a cell no column takes", "0900;1.5;1;2,5\n", {}, {1.5}},
      {"the comma a delimiter too", "0900;12,5;1\n", {}, {12}, true},
  };
  for (const auto& c : cases) {
    for (const char* sort_by : {"", "Stage"}) {
      SCOPED_TRACE(std::string(c.what) + ", sorted by \"" + sort_by + "\"");
      auto parser = NewParser();
      parser->put_DelimitSemiColon(VARIANT_TRUE);
      parser->put_DelimitComma(ToVariantBool(c.comma_delimits));
      parser->put_SortByParameter(sort_by);
      ASSERT_TRUE(ReadText(parser.get(), "table.txt", c.text));
      Parse(parser.get());
      Format(parser.get(), 1, "HourMinute");
      Format(parser.get(), 2, "Stage", "m");
      Format(parser.get(), 3, "VelocityX", "m/s");
      auto table = Table(parser.get());
      if (c.refused.empty()) {
        ASSERT_TRUE(table);
        EXPECT_EQ(Values(table.get(), Variant("Stage")), c.stage);
        continue;
      }
      EXPECT_EQ(table, nullptr);
      std::vector<std::string> params;
      EXPECT_EQ(ErrorKey(parser.get(), &params), "ParserDecimalComma");
      EXPECT_EQ(params, c.refused);
    }
  }
}

// The refusal counts the lines of the file, those before the first parsed and those
// skipped included, and gives the cell as UTF-8 text.
TEST(ParserTableTest, ACommaRefusalNamesTheFilesLine) {
  auto parser = NewParser();
  parser->put_DelimitTab(VARIANT_TRUE);
  ASSERT_TRUE(ReadText(parser.get(), "table.txt", "Stage\n# a note\n1.5\n# 2,5\n2,5\xB0\n"));
  parser->put_StartLineIndex(1);
  parser->put_SkipLinesCharacter('#');
  Parse(parser.get());
  Format(parser.get(), 1, "Stage", "m");
  EXPECT_EQ(Table(parser.get()), nullptr);
  std::vector<std::string> params;
  EXPECT_EQ(ErrorKey(parser.get(), &params), "ParserDecimalComma");
  EXPECT_EQ(params, (std::vector<std::string>{"5", "2,5\xC2\xB0", "1"}));
}

// A table is made from cells of its own: the parse still shows every cell afterwards (also
// through a view taken before), and the same table comes again.
TEST(ParserTableTest, TheParseOutlivesTheTablesMadeOfIt) {
  auto parser = Parsed("a,3\nb,-1\nc,n/a\n");
  Format(parser.get(), 2, "Stage", "m");
  parser->put_SortByParameter("Stage");
  ComPtr<IDispatch> view;
  parser->get_Columns(view.put());
  const std::vector<std::vector<std::string>> cells{{"a", "b", "c"}, {"3", "-1", "n/a"}};
  for (int round = 0; round < 2; ++round) {
    auto table = Table(parser.get());
    ASSERT_TRUE(table) << round;
    EXPECT_EQ(Values(table.get(), Variant("Stage")), (std::vector<double>{-1, 3})) << round;
    EXPECT_EQ(Values(table.get(), Variant("SampleNumber")), (std::vector<double>{2, 3})) << round;
    EXPECT_EQ(CellsOf(view.get()), cells) << round;
  }
}

TEST(ParserTableTest, SortsByTheValueColumnNamedExactly) {
  const std::string text = "a,3\nb,-1\nc,2\nd,2\n";
  const struct {
    const char* sort_by;
    std::vector<double> stage;
  } cases[] = {
      {"Stage", {-1, 2, 2, 3}},   {"", {3, -1, 2, 2}},
      {"stage", {3, -1, 2, 2}},  // another case names no value column: file order
      {"Time", {3, -1, 2, 2}},   // a table column, but no value column
      {"Nothing", {3, -1, 2, 2}},
  };
  for (const auto& c : cases) {
    auto parser = Parsed(text);
    Format(parser.get(), 2, "Stage", "m");
    parser->put_SortByParameter(c.sort_by);
    auto table = Table(parser.get());
    ASSERT_TRUE(table) << c.sort_by;
    EXPECT_EQ(Values(table.get(), Variant("Stage")), c.stage) << c.sort_by;
    EXPECT_EQ(Values(table.get(), Variant("SampleNumber")), (std::vector<double>{1, 2, 3, 4}));
  }
}

TEST(ParserTableTest, RefusalsAndHeaderCheck) {
  // All columns unformatted: refused with header checking, and empty formats now exist.
  auto parser = Parsed("1,2,3\n4,5,6\n");
  EXPECT_EQ(Table(parser.get()), nullptr);
  EXPECT_EQ(ErrorKey(parser.get()), "ParserNoFormattedColumns");
  auto settings = SettingsOf(parser.get());
  for (const char* position : {"1", "2", "3"}) {
    ComPtr<ICollection> format;
    EXPECT_EQ(settings->get_Child(Variant(position), format.put()), S_OK) << position;
  }
  // Without it: the same layout (no value column), every row.
  auto table = Table(parser.get(), false);
  ASSERT_TRUE(table);
  EXPECT_EQ(ColumnNames(table.get()), (std::vector<std::string>{"SampleNumber", "Time"}));
  EXPECT_EQ(Values(table.get(), Variant("SampleNumber")), (std::vector<double>{1, 2}));

  // A line of more cells than a table may have columns: the parse and the table refused,
  // naming the line and the bound.
  std::string wide = "h\n1";
  for (int i = 0; i < 1 << 20; ++i) wide += ",2";  // one more than the 2^20 columns there may be
  auto too_wide = NewParser();
  too_wide->put_DelimitComma(VARIANT_TRUE);
  ASSERT_TRUE(ReadText(too_wide.get(), "wide.csv", wide + "\n"));
  VARIANT_BOOL parsed = VARIANT_TRUE;
  EXPECT_EQ(too_wide->Parse(&parsed), S_OK);
  EXPECT_FALSE(IsTrue(parsed));
  for (int step = 0; step < 2; ++step) {
    std::vector<std::string> params;
    EXPECT_EQ(ErrorKey(too_wide.get(), &params), "ParserTooManyColumns");
    EXPECT_EQ(params, (std::vector<std::string>{"2", "1048576", ""}));
    too_wide->put_DelimitComma(VARIANT_TRUE);  // any error since is replaced by the table's
    EXPECT_EQ(Table(too_wide.get(), false), nullptr);
  }

  // A parse without lines has no columns.
  parser->put_StartLineIndex(5);
  Parse(parser.get());
  EXPECT_EQ(Table(parser.get()), nullptr);
  std::vector<std::string> params;
  EXPECT_EQ(ErrorKey(parser.get(), &params), "ParserNoColumnsToParse");
  EXPECT_EQ(params, (std::vector<std::string>{"", "", ""}));
}

// The number rule never follows the user's locale: a locale whose decimal point is ','
// (built into the test's folder) gives the same table as the C locale.
TEST(ParserTableTest, FormatsAreTheChildrenNamedByPosition) {
  // A value "1", a child "01" and a second child "2" are no formats of theirs: the first
  // child named "2" is, and the missing "1" and "3" are added at the end in column order.
  auto parser = Parsed("1.5,2.5,3.5\n");
  auto settings = SettingsOf(parser.get());
  base_calls::Put(settings.get(), "1", Variant("not a format"));
  const auto format = [&](const char* name, const char* field) {
    auto child = testenv::Make<ICollection>(base::kClsidCollection);
    base_calls::Put(child.get(), "FieldName", Variant(field));
    base_calls::Put(child.get(), "UnitName", Variant("m"));
    EXPECT_EQ(settings->AddChild(child.get()), S_OK);
    LONG count = 0;
    settings->get_Count(&count);
    EXPECT_EQ(settings->put_Name(count - 1, name), S_OK);
  };
  format("01", "Early");
  format("2", "Stage");
  format("2", "Later");
  auto table = Table(parser.get());
  ASSERT_TRUE(table);
  EXPECT_EQ(ColumnNames(table.get()), (std::vector<std::string>{"SampleNumber", "Stage", "Time"}));
  EXPECT_EQ(Values(table.get(), Variant("Stage")), (std::vector<double>{2.5}));
  LONG count = 0;
  settings->get_Count(&count);
  std::vector<std::string> last;
  for (LONG i = count - 2; i < count; ++i) {
    std::string name;
    settings->get_Name(i, &name);
    last.push_back(name);
  }
  EXPECT_EQ(last, (std::vector<std::string>{"1", "3"}));
}

TEST(ParserTableTest, NumbersIgnoreTheLocale) {
  namespace fs = std::filesystem;
  const std::string folder = testenv::Root() + "/locale";
  fs::create_directories(folder);
  testenv::WriteFile("locale/comma.src",
                     "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\n"
                     "grouping 3\nEND LC_NUMERIC\n");
  const std::string source = folder + "/comma.src", target = folder + "/comma.UTF-8";
  const char* argv[] = {"localedef", "-c",    "-i",           source.c_str(),
                        "-f",        "UTF-8", target.c_str(), nullptr};
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawnp(&pid, "localedef", &quiet, nullptr, const_cast<char**>(argv), environ), 0);
  posix_spawn_file_actions_destroy(&quiet);
  int status = 0;
  waitpid(pid, &status, 0);
  setenv("LOCPATH", folder.c_str(), 1);
  ASSERT_TRUE(std::setlocale(LC_NUMERIC, "comma.UTF-8")) << "cannot build a locale with ','";
  unsetenv("LOCPATH");
  ASSERT_EQ(std::strtod("1,5", nullptr), 1.5);

  const std::string text = "1.5,2\n1,5,3\n 2.25e1,4\nnan,5\n0x1A,6\n";
  const std::vector<double> stage = {1.5, 1, 22.5, 0}, numbers = {1, 2, 3, 5};
  for (const char* locale : {"comma.UTF-8", "C"}) {
    auto parser = Parsed(text);
    Format(parser.get(), 1, "Stage", "m");
    auto table = Table(parser.get());
    ASSERT_TRUE(table) << locale;
    EXPECT_EQ(Values(table.get(), Variant("Stage")), stage) << locale;
    EXPECT_EQ(Values(table.get(), Variant("SampleNumber")), numbers) << locale;
    std::setlocale(LC_NUMERIC, "C");
  }
}

}  // namespace
}  // namespace tessaronlib
