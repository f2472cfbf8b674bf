/*
 * Tests CTFileProcessor by writing T files built from Ensemble defaults and checking what Open,
 * GetSampleTable, GetError and GetNotes answer. Lines builds the three file lines, then six header
 * lines and the bin lines for each ensemble, and CrLf ends every line with CR LF. Each test uses
 * one reader for all its cases, so every Open must start from a fresh state. The cases cover feet
 * units, which ensemble gives each column, errors that carry the file's line number, invalid
 * values with notes, the block limits of the reading and progress reports.
 */
#include "session/readers/t_file_processor.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <string>
#include <vector>

#include "common/base_calls.h"
#include "common/variant_date.h"
#include "session/readers/reader_test_util.h"
#include "testing/test_env.h"
#include "text/number.h"

namespace tessaron {
namespace {

using testenv::ColumnNames;
using testenv::Number;
using testenv::RecordingSink;

// Metres per foot, about 0.3048. In a file whose unit is "ft", lengths are multiplied by it and
// volumes by its cube.
constexpr double kFoot = 1.0 / 3.28084;

// Numbers go into lines through this, so the reader parses the same double the test expects back
// (30.5 is written as "30.5").
std::string Num(double v) { return text::FormatShortest(v); }

// One ensemble as its six header lines and bin lines are written.
struct Ensemble {
  // Lines writes a 0 as token 6, so the sample lands at token 7.
  std::string date = "2023 5 17 10 30 15";  // type 3, tokens 0 to 5
  std::string sample = "42";                // type 3, token 7
  // With the default base "1234" the expected Duration is 12 + 30.5 = 42.5, so the base adds whole
  // seconds only.
  double increment = 30.5;                  // type 5, token 1
  // A length: it comes out as 2 * kFoot in a feet file.
  double dmg = 2;                           // type 5, token 4
  // Type 7: middle, top, bottom, start, unused, end; the five used sum to 100.
  std::array<double, 6> discharges = {40, 20, 25, 10, 999, 5};
  // N, the bin count the ensemble claims. It can differ from `bins`, the number of bin lines
  // actually written.
  std::string n = "1";     // type 8, token 0
  std::string unit = "m";  // type 8, token 1
  int bins = 1;
};

// Thirteen tokens, the count a bin line needs. A bin line of 12 tokens is read as a zero bin.
const std::string kBin = "1 2 3 4 5 6 7 8 9 10 11 12 13";

// The indices are 0 to 2 for the file lines, then 3 to 8 for the types 3 to 8 and then the bins.
// The file's line number is the index + 1.
std::vector<std::string> Lines(const std::vector<Ensemble>& ensembles,
                               const std::string& duration_base = "1234") {
  std::vector<std::string> lines = {"T FILE 3.1", "SITE=12/A #4",
                                    "1.5 2.5 3.5 1 2 " + duration_base + " 4"};
  for (const Ensemble& e : ensembles) {
    // Nine integers and then four reals, filling time_integers and time_reals.
    lines.push_back(e.date + " 0 " + e.sample + " 9 1.0 2.0 3.0 4.0");
    lines.push_back("1 2 3 4 5 6 7 8 9 10 11 12");
    // Token 1 is the duration increment and token 4 is DMG.
    lines.push_back("0 " + Num(e.increment) + " 0 0 " + Num(e.dmg));
    lines.push_back("1 2 3 4 5");
    std::string q;
    for (double d : e.discharges) q += Num(d) + " ";
    lines.push_back(q + "0 0 0");
    // N, the unit, two more texts and two reals. Only the unit text "ft" switches to feet.
    lines.push_back(e.n + " " + e.unit + " BT dB 0.5 0.25");
    for (int i = 0; i < e.bins; ++i) lines.push_back(kBin);
  }
  return lines;
}

// Every line gets CR LF, the last one included, since a final line without it is not taken.
std::string CrLf(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

// The file is rewritten at the same path for each case, and the reader is shared by all cases of a
// test.
struct TFileTest : ::testing::Test {
  bool Open(const std::string& contents, RecordingSink* sink = nullptr) {
    path = testenv::WriteFile("measurement.t", contents);
    return reader.Open(path, sink);
  }
  std::string path;
  CTFileProcessor reader;
};

TEST_F(TFileTest, OneRowInTheFilesUnits) {
  struct Case {
    std::string unit;
    bool english;
    std::string duration_base = "1234";
    double duration = 12 + 30.5;
  };
  // Only the exact text "ft" means feet: "FT" and "ft2" stay metric. The last case uses base
  // -1250, which gives 30.5 - 12 = 18.5.
  const Case cases[] = {
      {"m", false}, {"FT", false}, {"ft2", false}, {"ft", true}, {"m", false, "-1250", 18.5},
  };
  for (const Case& c : cases) {
    Ensemble e;
    e.unit = c.unit;
    ASSERT_TRUE(Open(CrLf(Lines({e}, c.duration_base)))) << c.unit;
    EXPECT_EQ(reader.GetFilePath(), path);
    EXPECT_FALSE(reader.GetInformation());
    ComPtr<ISampleTable> table = reader.GetSampleTable(nullptr);
    ASSERT_TRUE(table) << c.unit;
    EXPECT_EQ(
        ColumnNames(table.get()),
        (std::vector<std::string>{"SampleNumber", "Time", "Duration", "Area", "MeanVelocity",
                                  "Stage", "TopDischarge", "MiddleDischarge", "BottomDischarge",
                                  "StartDischarge", "EndDischarge", "TotalDischarge", "DMG"}));
    ASSERT_EQ(base_calls::RowCount(table.get()), 1);
    // `l` scales lengths and `v` = l³ scales volumes. For example, 40 in a feet file becomes 40 ×
    // 0.3048³ ≈ 1.13.
    const double l = c.english ? kFoot : 1.0, v = l * l * l;
    const auto value = [&](const char* column) { return Number(table.get(), column); };
    EXPECT_EQ(value("SampleNumber"), 42);
    EXPECT_DOUBLE_EQ(value("Time"), MakeVariantDate(2023, 5, 17, 10, 30, 15));
    EXPECT_DOUBLE_EQ(value("Duration"), c.duration);
    EXPECT_EQ(value("Stage"), 0);
    EXPECT_DOUBLE_EQ(value("MiddleDischarge"), 40 * v);
    EXPECT_DOUBLE_EQ(value("TopDischarge"), 20 * v);
    EXPECT_DOUBLE_EQ(value("BottomDischarge"), 25 * v);
    EXPECT_DOUBLE_EQ(value("StartDischarge"), 10 * v);
    EXPECT_DOUBLE_EQ(value("EndDischarge"), 5 * v);
    EXPECT_DOUBLE_EQ(value("DMG"), 2 * l);
    // The five used discharges sum to 100. In feet, 100 × 0.3048³ ≈ 2.8317 and 100 × 0.3048² ≈
    // 9.2903, which gives a velocity of about 0.3048.
    EXPECT_DOUBLE_EQ(value("MeanVelocity"), value("TotalDischarge") / value("Area"));
    if (c.english) {
      EXPECT_DOUBLE_EQ(value("TotalDischarge"), 2.83168438735829);
      EXPECT_DOUBLE_EQ(value("Area"), 9.290303405420572);
      EXPECT_DOUBLE_EQ(value("MeanVelocity"), 0.3047999902464003);
    } else {
      EXPECT_EQ(value("TotalDischarge"), 100);
      EXPECT_EQ(value("Area"), 100);
      EXPECT_EQ(value("MeanVelocity"), 1);
    }
  }
}

// What a file of ensembles, bins and bad lines answers: the sample number of the ensemble
// that gives the table and the date of the one that gives its time, or the error.
TEST_F(TFileTest, EnsemblesBinsAndBadLines) {
  Ensemble second;
  second.date = "2023 5 17 11 0 0";
  second.sample = "43";
  // With one bin each, the first ensemble fills indices 3 to 9 and the second fills 10 to 16.
  std::vector<std::string> two = Lines({Ensemble{}, second});
  // `lines` is taken by value, so `two` stays whole for every case.
  auto with = [](std::vector<std::string> lines, std::size_t index, std::string line) {
    lines[index] = std::move(line);
    return lines;
  };
  auto first_lines = [](std::vector<std::string> lines, std::size_t count) {
    lines.resize(count);
    return lines;
  };
  // `huge` copies `second`, so it gives sample 43. Its N of two billion with only two bin lines
  // still completes it.
  Ensemble none, three, negative, huge = second, beyond, long_texts;
  none.n = "0";
  three.n = "3";
  three.bins = 3;
  negative.n = "-5";
  huge.n = "2000000000";
  huge.bins = 2;
  // One past the largest 32-bit integer, so TokenInteger refuses it.
  beyond.sample = "2147483648";
  long_texts.unit = "ftxxxxxxxxxxxxxxxxxx";
  const std::string long_line(300, 'x');
  // Twelve tokens, but 303 characters, so the line has no tokens at all. The error quotes the
  // whole line.
  const std::string padded4 = "1 2 3 4 5 6 7 8 9 10 11" + std::string(280, ' ') + " 12";

  struct Case {
    std::string name;
    std::string contents;
    std::string sample;  // "" when Open fails
    ErrorRecord error = {};
  };
  // The error used when no ensemble is complete; it carries no line number.
  const ErrorRecord no_data{"NoValidDataFound", "", "", ""};
  // Where a table comes, its sample number is from the last complete ensemble (43) and its time is
  // from the first. A bad header line or an out-of-range value is an error with its line, while a
  // bad bin line is only a zero bin. Truncation to 11 lines leaves the second ensemble as just its
  // type-3 line, so 42 is answered. Lines ended by LF alone never end a line, so no ensemble is
  // read. A 1022-byte line plus its CR LF fills 1024 bytes and is read. A 1023-byte line stops the
  // reading, so the copy of `two` after it is never seen.
  const Case cases[] = {
      {"two ensembles", CrLf(two), "43"},
      {"N = 0 then one bin", CrLf(Lines({none, second})), "43"},
      {"N = 3 then three bins", CrLf(Lines({three, second})), "43"},
      {"N negative then one bin", CrLf(Lines({negative, second})), "43"},
      {"N huge: the bins do not matter", CrLf(Lines({Ensemble{}, huge})), "43"},
      {"a 12-token bin is a zero bin", CrLf(with(two, 9, "1 2 3 4 5 6 7 8 9 10 11 12")), "43"},
      {"a bin over 259 characters is a zero bin", CrLf(with(two, 9, long_line)), "43"},
      {"an unread line over 259 characters", CrLf(with(two, 0, long_line)), "43"},
      {"type-8 texts over 11 characters are cut", CrLf(Lines({long_texts})), "42"},
      {"line 5 of 11 tokens",
       CrLf(with(two, 4, "1 2 3 4 5 6 7 8 9 10 11")),
       "",
       {"InvalidDataOnLine", "5", "1 2 3 4 5 6 7 8 9 10 11", ""}},
      {"line 5 over 259 characters",
       CrLf(with(two, 4, padded4)),
       "",
       {"InvalidDataOnLine", "5", padded4, ""}},
      {"a bad header line after a good ensemble",
       CrLf(with(two, 13, "1 2 3")),
       "",
       {"InvalidDataOnLine", "14", "1 2 3", ""}},
      {"a bad type-3 line begins an ensemble",
       CrLf(with(two, 3, "2023 5 17")),
       "",
       {"InvalidDataOnLine", "4", "2023 5 17", ""}},
      {"an integer beyond 32 bits",
       CrLf(Lines({beyond})),
       "",
       {"InvalidDataOnLine", "4", "2023 5 17 10 30 15 0 2147483648 9 1.0 2.0 3.0 4.0", ""}},
      {"a number beyond a double's range",
       CrLf(with(two, 7, "1e999 20 25 10 999 5 0 0 0")),
       "",
       {"InvalidDataOnLine", "8", "1e999 20 25 10 999 5 0 0 0", ""}},
      {"partial discharges whose total passes a double's range",
       CrLf(with(two, 7, "1e308 1e308 0 0 0 0 0 0 0")),
       "",
       {"InvalidDataOnLine", "8", "1e308 1e308 0 0 0 0 0 0 0", ""}},
      {"an increment of -1e999 in the second ensemble",
       CrLf(with(two, 11, "0 -1e999 0 0 2")),
       "",
       {"InvalidDataOnLine", "12", "0 -1e999 0 0 2", ""}},
      {"a bin beyond a double's range is a zero bin",
       CrLf(with(two, 9, "1e999 2 3 4 5 6 7 8 9 10 11 12 13")), "43"},
      {"a bad line 3 leaves no ensemble", CrLf(with(two, 2, "1 2 3")), "", no_data},
      {"truncated after a type-3 line", CrLf(first_lines(two, 11)), "42"},
      {"truncated in the first ensemble", CrLf(first_lines(two, 8)), "", no_data},
      {"a last line without CR LF is not taken", CrLf(first_lines(two, 8)) + two[8], "", no_data},
      {"a line of 1022 bytes and its CR LF fill one block",
       CrLf(with(two, 0, std::string(1022, '1'))), "43"},
      {"a line of 1023 bytes ends the reading",
       CrLf(first_lines(two, 10)) + CrLf({std::string(1023, '1')}) + CrLf(two), "42"},
      {"lines ended by LF only",
       [&] {
         std::string s;
         for (const std::string& l : two) s += l + "\n";
         return s;
       }(),
       "", no_data},
      {"an empty file", "", "", no_data},
  };
  for (const Case& c : cases) {
    // Clears the error left by the last case, since a later success does not clear it.
    reader.SetError("");
    const bool ok = Open(c.contents);
    EXPECT_EQ(ok, !c.sample.empty()) << c.name;
    EXPECT_EQ(reader.GetError(), c.error) << c.name;
    ComPtr<ISampleTable> table = reader.GetSampleTable(nullptr);
    EXPECT_EQ(bool(table), ok) << c.name;
    // A null table sets NoValidDataFound itself, replacing whatever error Open left.
    if (!table) {
      EXPECT_EQ(reader.GetError().key, "NoValidDataFound") << c.name;
      continue;
    }
    // Only reached when the case expects a sample, so std::stoi never sees "".
    EXPECT_EQ(Number(table.get(), "SampleNumber"), std::stoi(c.sample)) << c.name;
    EXPECT_DOUBLE_EQ(Number(table.get(), "Time"), MakeVariantDate(2023, 5, 17, 10, 30, 15))
        << c.name;
  }
}

TEST_F(TFileTest, ADateOrDurationThatCannotBeIsAnInvalidValueWithANote) {
  // For a negative duration, 12 - 1212.5 = -1200.5 is the note's text. A duration of 1e300 is
  // finite but lies past every date. February 29 does not exist in 2023.
  const struct {
    const char* what;
    std::string date;
    double increment;  // the duration is 12 s (the base) + the increment
    bool time_valid, duration_valid;
    std::vector<std::pair<std::string, std::string>> notes;  // key, line number, text
    std::vector<std::string> texts;
  } cases[] = {
      {"a real date and duration", "2023 5 17 10 30 15", 30.5, true, true, {}, {}},
      {"month 13",
       "2023 13 17 10 30 15",
       30.5,
       false,
       true,
       {{"InvalidDateOnLine", "4"}},
       {"2023-13-17 10:30:15"}},
      {"day 32",
       "2023 5 32 10 30 15",
       30.5,
       false,
       true,
       {{"InvalidDateOnLine", "4"}},
       {"2023-05-32 10:30:15"}},
      {"a negative duration",
       "2023 5 17 10 30 15",
       -1212.5,
       true,
       false,
       {{"InvalidDurationOnLine", "6"}},
       {"-1200.5"}},
      {"a duration past every date",
       "2023 5 17 10 30 15",
       1e300,
       true,
       false,
       {{"InvalidDurationOnLine", "6"}},
       {"1e+300"}},
      {"both",
       "2023 2 29 10 30 15",
       -13,
       false,
       false,
       {{"InvalidDateOnLine", "4"}, {"InvalidDurationOnLine", "6"}},
       {"2023-02-29 10:30:15", "-1"}},
  };
  for (const auto& c : cases) {
    Ensemble e;
    e.date = c.date;
    e.increment = c.increment;
    ASSERT_TRUE(Open(CrLf(Lines({e})))) << c.what;
    ComPtr<ISampleTable> table = reader.GetSampleTable(nullptr);
    ASSERT_TRUE(table) << c.what;
    // Bit 0 of the first mask entry tells whether row 0's value is valid.
    const auto valid = [&](const char* column) {
      return (base_calls::ReadColumn(base_calls::FindColumn(table.get(), column).get()).mask[0] &
              1) != 0;
    };
    EXPECT_EQ(valid("Time"), c.time_valid) << c.what;
    EXPECT_EQ(valid("Duration"), c.duration_valid) << c.what;
    EXPECT_TRUE(valid("TotalDischarge")) << c.what;
    // The values stay as the file gives them; an impossible date is 0.0, as stored files hold.
    EXPECT_EQ(Number(table.get(), "Time"),
              c.time_valid ? MakeVariantDate(2023, 5, 17, 10, 30, 15) : 0.0)
        << c.what;
    // The duration stays 12 + increment even when it is marked invalid.
    EXPECT_EQ(Number(table.get(), "Duration"), 12 + c.increment) << c.what;
    std::vector<ErrorRecord> notes;
    for (std::size_t i = 0; i < c.notes.size(); ++i) {
      // Each note holds its key, the file's path, the line number and the value as text.
      notes.push_back({c.notes[i].first, path, c.notes[i].second, c.texts[i]});
    }
    EXPECT_EQ(reader.GetNotes(), notes) << c.what;
  }
  // Reset drops the notes too.
  reader.Reset();
  EXPECT_TRUE(reader.GetNotes().empty());
}

// A feet unit in the first ensemble also applies to the second ensemble, whose unit is "m", so the
// total is 100 × 0.3048³.
TEST_F(TFileTest, EnglishUnitsHoldForTheWholeFile) {
  Ensemble feet, metres;
  feet.unit = "ft";
  ASSERT_TRUE(Open(CrLf(Lines({feet, metres}))));
  ComPtr<ISampleTable> table = reader.GetSampleTable(nullptr);
  ASSERT_TRUE(table);
  EXPECT_DOUBLE_EQ(Number(table.get(), "TotalDischarge"), 2.83168438735829);
  // The next file starts metric again.
  ASSERT_TRUE(Open(CrLf(Lines({metres}))));
  EXPECT_EQ(Number(reader.GetSampleTable(nullptr).get(), "TotalDischarge"), 100);
}

TEST_F(TFileTest, LineEndsSplitBetweenBlocks) {
  // The second line's CR at bytes 1021 to 1024 of the file: the CR LF ends the first block,
  // straddles the two blocks or follows the first block.
  for (std::size_t cr_at : {1021u, 1022u, 1023u, 1024u, 1025u}) {
    std::vector<std::string> lines = Lines({Ensemble{}});
    lines[0] = std::string(500, 'a');
    lines[1] = std::string(cr_at - 502, 'b');
    RecordingSink sink;
    EXPECT_TRUE(Open(CrLf(lines), &sink)) << cr_at;
    EXPECT_EQ(reader.GetError().key, "") << cr_at;
    ASSERT_GE(sink.values.size(), 2u);
    // Progress starts at 0 and ends at 100 whatever the split.
    EXPECT_EQ(sink.values.front(), 0);
    EXPECT_EQ(sink.values.back(), 100);
  }
}

// 25,000 lines of 1002 bytes give about 25 MB. The sink must see 0 to 100, each percent once and
// in order.
TEST_F(TFileTest, LargeFileReportsEveryPercentOnce) {
  // 25 MB of bin lines after one ensemble that expects two billion: progress counted in 64
  // bits, bins counted but not kept.
  Ensemble huge;
  huge.n = "2000000000";
  huge.bins = 0;
  std::string contents = CrLf(Lines({huge}));
  const std::string bin = std::string(1000, '7') + "\r\n";
  // Reserving once avoids repeated growth of a 25 MB string.
  contents.reserve(contents.size() + 25'000 * bin.size());
  for (int i = 0; i < 25'000; ++i) contents += bin;
  RecordingSink sink;
  ASSERT_TRUE(Open(contents, &sink));
  std::vector<int> every(101);
  std::iota(every.begin(), every.end(), 0);
  EXPECT_EQ(sink.values, every);
  // The ensemble that claims two billion bins still gives the table after 25,000 of them.
  EXPECT_EQ(Number(reader.GetSampleTable(nullptr).get(), "SampleNumber"), 42);
}

}  // namespace
}  // namespace tessaron
