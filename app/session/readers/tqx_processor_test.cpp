/*
 * Tests the exchange-file reader against files written by hand. Exchange wraps measurements in
 * "Measurements", Measurement gives each a "SampleTable" with the three columns of kStructure, and
 * the fixture opens the result through one reader kept for the whole test. The cases check the
 * table, its columns and progress; how plain values and "Collection" make the information; the
 * error record each wrong shape leaves; the refusal of a table too large for one call; and that a
 * failed open leaves nothing of the file opened before it.
 */
#include "session/readers/tqx_processor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/base_calls.h"
#include "session/readers/reader_test_util.h"
#include "testing/test_env.h"

namespace tessaron {
namespace {

using testenv::ColumnNames;
using testenv::Number;
using testenv::RecordingSink;

// "Note" is an empty collection, so it has neither "Unit" nor "Type"; the first test expects such
// a column to hold doubles with a unit named "".
const char kStructure[] = R"(
      <collection name="SampleStructure">
        <collection name="SampleNumber">
          <value name="Unit"></value><value name="Type">LONG</value>
        </collection>
        <collection name="Stage"><value name="Unit">ft</value><value name="Type">DOUBLE</value></collection>
        <collection name="Note"/>
      </collection>)";

// The stage is written under "stage" while the column is "Stage"; the first test reads these
// values from "Stage", and a failing row reports "stage", the item's own name.
std::string Row(int number, const std::string& stage) {
  return "<collection><value name=\"SampleNumber\" type=\"i4\">" + std::to_string(number) +
         "</value><value name=\"stage\">" + stage + "</value></collection>";
}

// An exchange file of measurements, each given by its contents.
std::string Exchange(const std::vector<std::string>& measurements) {
  // Only the first child of "Measurements" gives the table and the information; a second one is
  // there to show that it is not read.
  std::string xml = "<collection><collection name=\"Measurements\">";
  for (const std::string& m : measurements) xml += m;
  return xml + "</collection></collection>";
}

// A measurement whose table has the three columns of kStructure and `rows`.
std::string Measurement(const std::string& rows, const std::string& more = "") {
  // `more` is placed before "SampleTable", so plain values and "Collection" are siblings of the
  // table within the measurement.
  return "<collection>" + more + "<collection name=\"SampleTable\">" + kStructure +
         "<collection name=\"Samples\">" + rows + "</collection></collection></collection>";
}

// One reader serves every case of a test, so each Opened must reset what the previous case loaded.
struct ExchangeFileTest : ::testing::Test {
  // The reader after opening a file of `xml`, which must load.
  CTqxProcessor& Opened(const std::string& xml, RecordingSink* progress = nullptr) {
    // Every call writes the same "file.tqx", replacing the file of the previous case.
    const std::string path = testenv::WriteFile("file.tqx", xml);
    // EXPECT rather than ASSERT, so the reader is returned even after a failed load and the later
    // checks still report.
    EXPECT_TRUE(reader.Open(path, progress));
    EXPECT_EQ(reader.GetFilePath(), path);
    return reader;
  }
  CTqxProcessor reader;
};

TEST_F(ExchangeFileTest, FirstMeasurementGivesTheTableAndTheInformation) {
  const std::string first = Measurement(
      Row(1, "1.5") + Row(2, "2.5") + Row(3, "3.5"),
      R"(<value name="FlowDataType">InstantaneousQ</value><value name="FilePath">a.tqx</value>
         <collection name="Collection"><value name="Instrument">IV-2</value></collection>)");
  // The second measurement has its own row and "FilePath"; the checks below expect neither to
  // show.
  const std::string second = Measurement(
      Row(7, "9"), R"(<value name="FilePath">b.tqx</value><collection name="Collection"/>)");
  // Progress comes with the rows, as the file is read.
  RecordingSink sink;
  Opened(Exchange({first, second}), &sink);
  ComPtr<ISampleTable> table = reader.GetSampleTable(&sink);
  ASSERT_TRUE(table);
  EXPECT_EQ(ColumnNames(table.get()), (std::vector<std::string>{"SampleNumber", "Stage", "Note"}));
  ASSERT_EQ(base_calls::RowCount(table.get()), 3);
  EXPECT_EQ(Number(table.get(), "SampleNumber", 2), 3);
  EXPECT_NEAR(Number(table.get(), "Stage", 1), 2.5, 1e-12);  // in its own unit, feet
  // Three rows give whole percentages cut down: 1/3 is 33 and 2/3 is 66, then 100 once the last
  // row is in.
  EXPECT_EQ(sink.values, (std::vector<int>{0, 33, 66, 100}));
  // A column without "Unit" and "Type": no unit, doubles.
  ComPtr<ISampleColumn> note = base_calls::RequireColumn(table.get(), "Note");
  Variant v;
  ASSERT_EQ(note->get_Value(0, &v), S_OK);
  EXPECT_EQ(v.vt(), VT_R8);
  ComPtr<IColumnFormat> format;
  ComPtr<IUnit> unit;
  ASSERT_EQ(note->get_Format(format.put()), S_OK);
  ASSERT_EQ(format->get_Unit(unit.put()), S_OK);
  // Starts at "?" so the check proves that get_Name wrote the empty name.
  std::string unit_name = "?";
  ASSERT_EQ(unit->get_Name(&unit_name), S_OK);
  EXPECT_EQ(unit_name, "");

  ComPtr<ICollection> info = reader.GetInformation();
  ASSERT_TRUE(info);
  EXPECT_EQ(base_calls::Peek(info.get(), Variant("Instrument")).bstrVal(), "IV-2");
  EXPECT_EQ(base_calls::Peek(info.get(), Variant("FlowDataType")).bstrVal(), "InstantaneousQ");
  // "a.tqx" is the first measurement's plain value; "b.tqx" of the second never appears.
  EXPECT_EQ(base_calls::Peek(info.get(), Variant("FilePath")).bstrVal(), "a.tqx");
  // Each call builds anew; the copy is not the tree itself.
  base_calls::Put(info.get(), "Instrument", Variant("changed"));
  EXPECT_EQ(base_calls::Peek(reader.GetInformation().get(), Variant("Instrument")).bstrVal(),
            "IV-2");
  // A second call builds a new table, so it is never the object handed out before.
  EXPECT_NE(reader.GetSampleTable(nullptr).get(), table.get());
}

TEST_F(ExchangeFileTest, RowsAndProgress) {
  struct Case {
    std::string rows;
    LONG count;
    std::vector<int> progress;
  };
  // An empty "Samples" reports only 0; two empty rows still count as rows and give 0, 50, 100.
  const Case cases[] = {
      {"", 0, {0}},
      {Row(1, "1"), 1, {0, 100}},
      {Row(1, "1") + Row(2, "2") + Row(3, "3"), 3, {0, 33, 66, 100}},
      {"<collection/><collection/>", 2, {0, 50, 100}},  // rows without values stay zero
  };
  for (const Case& c : cases) {
    // Open and GetSampleTable share the sink, so the expected list is everything the two report
    // together.
    RecordingSink sink;  // of the reading and the table together
    Opened(Exchange({Measurement(c.rows)}), &sink);
    ComPtr<ISampleTable> table = reader.GetSampleTable(&sink);
    ASSERT_TRUE(table) << c.rows;
    EXPECT_EQ(ColumnNames(table.get()).size(), 3u);
    EXPECT_EQ(base_calls::RowCount(table.get()), c.count);
    EXPECT_EQ(sink.values, c.progress) << c.rows;
  }
}

TEST_F(ExchangeFileTest, PlainValuesOverrideTheCollection) {
  struct Case {
    std::string values;  // of the measurement
    std::string flow_data_type;
    LONG count;  // items of the information
  };
  // The second case writes the plain value after "Collection" and still wins; the count stays 1
  // because it replaces the collection's own "FlowDataType" rather than adding one.
  const Case cases[] = {
      {R"(<value name="FlowDataType">InstantaneousQ</value>
          <collection name="Collection"><value name="Instrument">IV-2</value></collection>)",
       "InstantaneousQ", 2},
      {R"(<collection name="Collection"><value name="FlowDataType">ContinuousQ</value>
          </collection><value name="FlowDataType">InstantaneousQ</value>)",
       "InstantaneousQ", 1},
      {R"(<collection name="Collection"><value name="Instrument">IV-2</value></collection>)", "",
       1},
  };
  for (const Case& c : cases) {
    Opened(Exchange({Measurement("", c.values)}));
    ComPtr<ICollection> info = reader.GetInformation();
    ASSERT_TRUE(info) << c.values;
    LONG count = 0;
    ASSERT_EQ(info->get_Count(&count), S_OK);
    EXPECT_EQ(count, c.count) << c.values;
    const Variant type = base_calls::Peek(info.get(), Variant("FlowDataType"));
    // An empty Variant has no text, so a missing "FlowDataType" is compared as "".
    EXPECT_EQ(type.IsEmpty() ? "" : type.bstrVal(), c.flow_data_type) << c.values;
  }
  // Without "Collection" there is no information, however many plain values.
  Opened(Exchange({Measurement("", R"(<value name="FlowDataType">ContinuousQ</value>)")}));
  EXPECT_FALSE(reader.GetInformation());
}

TEST_F(ExchangeFileTest, WrongShapesGiveNoTableAndAnError) {
  struct Case {
    std::string name;
    std::string xml;
    ErrorRecord error;
  };
  // The record for shapes where no table can be found: the key alone, every parameter empty.
  const ErrorRecord none{"NoValidDataFound", "", "", ""};
  const std::string structure_and = std::string("<collection name=\"SampleTable\">") + kStructure;
  // "InvalidDataOnLine" gives the 1-based row and the item's name as written: "Depth" in row 2,
  // "stage" in row 3, "Stage" for a collection in row 1.
  const Case cases[] = {
      {"no Measurements", "<collection/>", none},
      {"no measurement", "<collection><collection name=\"Measurements\"/></collection>", none},
      {"measurement 0 is a value",
       "<collection><collection name=\"Measurements\"><value>x</value>" + Measurement(Row(1, "1")) +
           "</collection></collection>",
       none},
      {"SampleTable is a value",
       Exchange({"<collection><value name=\"SampleTable\">1</value></collection>"}), none},
      {"SampleStructure is a value",
       Exchange({"<collection><collection name=\"SampleTable\"><value name=\"SampleStructure\"/>"
                 "<collection name=\"Samples\"/></collection></collection>"}),
       none},
      {"Samples is a value",
       Exchange({"<collection>" + structure_and + "<value name=\"Samples\"/></collection>" +
                 "</collection>"}),
       none},
      {"a column that is a value",
       Exchange(
           {"<collection><collection name=\"SampleTable\"><collection name=\"SampleStructure\">"
            "<value name=\"Stage\">m</value></collection><collection name=\"Samples\"/>"
            "</collection></collection>"}),
       none},
      {"a column type the structure refuses",
       Exchange(
           {"<collection><collection name=\"SampleTable\"><collection name=\"SampleStructure\">"
            "<collection name=\"Stage\"><value name=\"Type\">TEXT</value></collection>"
            "</collection><collection name=\"Samples\"/></collection></collection>"}),
       {"NoValidDataFound", "", "", "", "unknown column type \"TEXT\""}},
      {"a row that is a value", Exchange({Measurement(Row(1, "1") + "<value>2</value>")}), none},
      {"a row item that names no column",
       Exchange({Measurement(
           Row(1, "1") + "<collection><value name=\"Depth\" type=\"r8\">2</value></collection>")}),
       {"InvalidDataOnLine", "2", "Depth", ""}},
      {"a row value that does not convert",
       Exchange({Measurement(Row(1, "1") + Row(2, "2") + Row(3, "deep"))}),
       {"InvalidDataOnLine", "3", "stage", ""}},
      {"a row item that is a collection",
       Exchange({Measurement("<collection><collection name=\"Stage\"/></collection>")}),
       {"InvalidDataOnLine", "1", "Stage", ""}},
  };
  for (const Case& c : cases) {
    Opened(c.xml);
    // Clears the record before each case, so the comparison sees only what GetSampleTable sets.
    reader.SetError("");
    EXPECT_FALSE(reader.GetSampleTable(nullptr)) << c.name;
    EXPECT_EQ(reader.GetError(), c.error) << c.name;
    // None of these measurements has a "Collection", so there is never information.
    EXPECT_FALSE(reader.GetInformation()) << c.name;
  }
}

// Columns without "Type" are doubles, 8 bytes each, so 2^14 columns times 8 bytes times 2^14 rows
// gives 2^31.
TEST_F(ExchangeFileTest, TableTooLargeForOneCallIsRefused) {
  // 16,384 columns of 8 bytes by 16,384 rows: 2^31 bytes, one more than one call takes.
  std::string xml =
      "<collection><collection name=\"Measurements\"><collection>"
      "<collection name=\"SampleTable\"><collection name=\"SampleStructure\">";
  for (int i = 0; i < 16384; ++i) xml += "<collection name=\"c" + std::to_string(i) + "\"/>";
  xml += "</collection><collection name=\"Samples\">";
  for (int i = 0; i < 16384; ++i) xml += "<collection/>";
  xml += "</collection></collection></collection></collection></collection>";
  Opened(xml);
  RecordingSink sink;
  // The sink sees nothing: the table is refused before any progress is reported.
  EXPECT_FALSE(reader.GetSampleTable(&sink));
  EXPECT_EQ(reader.GetError().key, "NoValidDataFound");
  EXPECT_EQ(reader.GetError().cause, "too many rows for one table call");  // the refusal's own
  EXPECT_TRUE(sink.values.empty());
}

TEST_F(ExchangeFileTest, FileThatDoesNotLoad) {
  // The good file is opened before each case, so a failed Open must drop its tree and table.
  const std::string good = testenv::WriteFile("good.tqx", Exchange({Measurement(Row(1, "1"))}));
  struct Case {
    std::string name;
    std::string path;
  };
  const Case cases[] = {
      {"missing", testenv::Root() + "/missing.tqx"},
      {"malformed", testenv::WriteFile("bad.tqx", "<collection><value>")},
      {"not the XML form", testenv::WriteFile("text.tqx", "FlowDataType=ContinuousQ\n")},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(reader.Open(good, nullptr));
    EXPECT_FALSE(reader.Open(c.path, nullptr)) << c.name;
    EXPECT_EQ(reader.GetError(), (ErrorRecord{"UnableToOpenFile", c.path, "", ""})) << c.name;
    // The path is kept even though the file did not load.
    EXPECT_EQ(reader.GetFilePath(), c.path) << c.name;
    // Nothing of the good file is left.
    EXPECT_FALSE(reader.GetSampleTable(nullptr)) << c.name;
    EXPECT_FALSE(reader.GetInformation()) << c.name;
  }
}

}  // namespace
}  // namespace tessaron
