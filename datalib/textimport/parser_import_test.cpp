// A delimited import end to end, as the import page drives it through the script objects
// "Parser" and "TemplateManager": the template documented in docs/formats.md applied to a
// small logger export. The expected values were checked against Python's csv module and
// pandas.read_csv reading the same file.
#include <gtest/gtest.h>

#include <filesystem>

#include "textimport/textimport_test_util.h"

namespace tessaronlib {
namespace {

using namespace testing;

// The INI example of the section "Import template (.ini)" of docs/formats.md.
std::string DocumentedTemplate() {
  // The whole documentation file is read so that the test uses the template exactly as it is
  // documented.
  const std::string doc = testenv::ReadFile(TESSARON_FORMATS_DOC);
  const auto section = doc.find("## Import template (.ini)");
  // EXPECT rather than ASSERT, so a missing heading is reported and the test still runs on.
  EXPECT_NE(section, std::string::npos);
  const auto begin = doc.find("```ini\n", section);
  const auto end = doc.find("```", begin + 7);
  EXPECT_NE(end, std::string::npos);
  // 7 is the length of the opening fence "```ini\n", so the body starts just past it. For example,
  // with the fence at 100 and the closing fence at 150, the body is 43 characters taken from 107.
  return doc.substr(begin + 7, end - begin - 7);
}

// Every dispatch call must return S_OK; the member's name goes into the failure message to show
// which call failed.
Variant Call(IDispatch* object, const char* name, std::uint16_t flags,
             std::vector<Variant> args = {}) {
  Variant result;
  EXPECT_EQ(InvokeByName(object, name, flags, args, &result), S_OK) << name;
  return result;
}

TEST(ParserImportTest, DocumentedTemplateOnALoggerExport) {
  const std::string folder = testenv::WorkDir() + "/Resources/DataTemplates/";
  std::filesystem::create_directories(folder);
  testenv::WriteFile("work/Resources/DataTemplates/Gauge CSV.ini", DocumentedTemplate());
  // The file has six CRLF lines, indexed 0 to 5: a header, four data rows and a comment line
  // between the first and second data rows.
  const std::string csv = testenv::WriteFile("export.csv",
                                             "Date,Time,Stage (m),Velocity (m/s)\r\n"
                                             "20070301,1230,1.532,0.8741\r\n"
                                             "# logger restarted\r\n"
                                             "20070301,1245,1.540,0.8812\r\n"
                                             "20070301,1300,n/a,0.8900\r\n"
                                             "20070301,1315,1.561,0.9023\r\n");

  auto templates = QueryAs<IDispatch>(NewTemplateManager().get());
  auto parser = QueryAs<IDispatch>(NewParser().get());
  EXPECT_EQ(Call(templates.get(), "ReadTemplates", DISPATCH_METHOD, {Variant(folder)}),
            Variant(true));
  // The count includes more templates than the one file written here, so it depends on what the
  // folder holds.
  EXPECT_EQ(Call(templates.get(), "TemplateCount", DISPATCH_PROPERTYGET), Variant(LONG{2}));
  // The lower-case name still finds the template written as "Gauge CSV".
  EXPECT_EQ(Call(templates.get(), "GetTemplateType", DISPATCH_METHOD,
                 {Variant("gauge csv"), Variant("ContinuousQ")}),
            Variant(true));

  // The file is read before the settings are applied.
  EXPECT_EQ(Call(parser.get(), "Read", DISPATCH_METHOD, {Variant(csv)}), Variant(true));
  const Variant settings =
      Call(templates.get(), "TemplateSettings", DISPATCH_PROPERTYGET, {Variant("Gauge CSV")});
  ASSERT_EQ(settings.vt(), VT_DISPATCH);
  const Variant by_number =
      Call(templates.get(), "TemplateSettings", DISPATCH_PROPERTYGET, {Variant(LONG{1})});
  // Asking by name and by position 1 must give the same collection object.
  EXPECT_EQ(by_number.pdispVal(), settings.pdispVal());
  Call(parser.get(), "Settings", DISPATCH_PROPERTYPUT, {settings});
  // After the template is applied, 5 is the index of the file's last line.
  EXPECT_EQ(Call(parser.get(), "EndLineIndex", DISPATCH_PROPERTYGET), Variant(LONG{5}));
  Call(parser.get(), "Parse", DISPATCH_METHOD);
  const Variant columns = Call(parser.get(), "Columns", DISPATCH_PROPERTYGET);
  // Only the four data rows remain, with the header and the comment line left out. Cells stay as
  // text, so "n/a" is kept as it stands.
  EXPECT_EQ(CellsOf(columns.pdispVal()),
            (std::vector<std::vector<std::string>>{{"20070301", "20070301", "20070301", "20070301"},
                                                   {"1230", "1245", "1300", "1315"},
                                                   {"1.532", "1.540", "n/a", "1.561"},
                                                   {"0.8741", "0.8812", "0.8900", "0.9023"}}));

  const Variant table_v = Call(parser.get(), "GetSampleTable", DISPATCH_METHOD, {Variant(true)});
  auto table = QueryAs<ISampleTable>(table_v.pdispVal());
  ASSERT_TRUE(table);
  // The layout is SampleNumber first, then the unit-bearing columns in file order, then Time. Date
  // and Time feed only Time and get no column of their own.
  EXPECT_EQ(ColumnNames(table.get()),
            (std::vector<std::string>{"SampleNumber", "Stage", "VelocityX", "Time"}));
  // The third data row is dropped for its "n/a" stage. Sample numbers keep each row's position, so
  // 3 is missing.
  EXPECT_EQ(Values(table.get(), Variant("SampleNumber")), (std::vector<double>{1, 2, 4}));
  EXPECT_EQ(Values(table.get(), Variant("Stage")), (std::vector<double>{1.532, 1.540, 1.561}));
  EXPECT_EQ(Values(table.get(), Variant("VelocityX")),
            (std::vector<double>{0.8741, 0.8812, 0.9023}));
  // 2007-03-01 12:30, 12:45 and 13:15 as automation dates.
  EXPECT_EQ(Values(table.get(), Variant("Time")),
            (std::vector<double>{39142.520833333336, 39142.53125, 39142.552083333336}));
  const Variant error = Call(parser.get(), "GetError", DISPATCH_METHOD, {{}, {}, {}});
  // An empty key means the import recorded no error.
  EXPECT_EQ(error, Variant(""));
}

}  // namespace
}  // namespace tessaronlib
