/*
 * Exercises the parser's COM interface as scripts and pages use it: registration and creation, the
 * defaults and conversions of its settings collection, how Read loads a file's lines and when it
 * refuses one, how a settings collection is adopted, the read-only Columns view of the last parse,
 * and the fixed DISPIDs. Read must come before Parse, and Parse fills the columns that Columns and
 * the ColumnsOf and CellsOf helpers show. A failed Read leaves both the previous file's lines and
 * the previous parse in place.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "com/registry.h"
#include "tessaronlib/string_storage.h"
#include "textimport/textimport_test_util.h"

namespace tessaronlib {
namespace {

using namespace testing;

// Each class must resolve to the same CLSID from both its bare ProgID and the one with the ".1"
// suffix. It must also be registered with the Apartment threading model, and once created it must
// answer both IDispatch and its own interface.
TEST(ParserTest, ClassesAreRegistered) {
  const struct {
    const char* name;
    CLSID clsid;
    IID iid;
  } classes[] = {{"Parser", kClsidParser, IParser::kIid},
                 {"TemplateManager", kClsidTemplateManager, ITemplateManager::kIid},
                 {"StringStorage", kClsidStringStorage, IStringStorage::kIid}};
  for (const auto& c : classes) {
    for (const std::string& progid :
         {"TessaronLib." + std::string(c.name), "TessaronLib." + std::string(c.name) + ".1"}) {
      CLSID clsid{};
      EXPECT_EQ(CLSIDFromProgID(progid, &clsid), S_OK) << progid;
      EXPECT_EQ(clsid, c.clsid) << progid;
    }
    std::string model;
    registry::GetValue("CLSID\\" + GuidToString(c.clsid) + "\\InprocServer32", "ThreadingModel",
                       &model);
    EXPECT_EQ(model, "Apartment") << c.name;
    ComPtr<IUnknown> object = CreateComObject<IUnknown>(c.clsid);
    ASSERT_TRUE(object) << c.name;
    EXPECT_TRUE(QueryAs<IDispatch>(object.get())) << c.name;
    ComPtr<IUnknown> face;
    EXPECT_EQ(object->QueryInterface(c.iid, face.put_void()), S_OK) << c.name;
  }
}

// A fresh parser stores every key with a typed default: booleans as VT_BOOL, line indexes and
// DataFormat as LONG, the skip character as a one-byte UI1. It also starts with no error and no
// sort parameter.
TEST(ParserTest, NewParserHoldsEveryKeyAtItsDefault) {
  auto parser = NewParser();
  auto settings = SettingsOf(parser.get());
  const struct {
    const char* key;
    Variant value;
  } keys[] = {
      {"DataFormat", Variant(LONG{0})},        {"DelimitTab", Variant(false)},
      {"DelimitSpace", Variant(false)},        {"DelimitSemiColon", Variant(false)},
      {"DelimitColon", Variant(false)},        {"DelimitComma", Variant(false)},
      {"DelimitForwardSlash", Variant(false)}, {"DelimitBackSlash", Variant(false)},
      {"DelimitOtherChars", Variant("")},      {"StartLineIndex", Variant(LONG{0})},
      {"EndLineIndex", Variant(LONG{0})},      {"SkipLinesChar", Variant::UI1(0)},
  };
  LONG count = 0;
  settings->get_Count(&count);
  // Asserted rather than expected, because the loop below indexes keys[i] up to count and would
  // read past the table otherwise.
  ASSERT_EQ(count, static_cast<LONG>(std::size(keys)));
  for (LONG i = 0; i < count; ++i) {
    std::string name;
    settings->get_Name(i, &name);
    Variant v;
    settings->get_Item(Variant(i), &v);
    EXPECT_EQ(name, keys[i].key);
    EXPECT_EQ(v, keys[i].value) << name;
  }
  EXPECT_EQ(ErrorKey(parser.get()), "");
  std::string s;
  parser->get_SortByParameter(&s);
  EXPECT_EQ(s, "");
}

// The properties convert what the collection holds: LONG 2 reads as VARIANT_TRUE and the string
// "3" as 3, while a put stores the canonical type (true, UI1). A value with no such conversion,
// "often" for a boolean, fails the getter with DISP_E_TYPEMISMATCH, and Parse fails with the same
// code.
TEST(ParserTest, SettingsPropertiesConvertTheStoredValues) {
  auto parser = NewParser();
  auto settings = SettingsOf(parser.get());
  VARIANT_BOOL b = VARIANT_FALSE;
  settings->put_Item(Variant("DelimitComma"), Variant(LONG{2}));  // any non-zero is TRUE
  ASSERT_EQ(parser->get_DelimitComma(&b), S_OK);
  EXPECT_EQ(b, VARIANT_TRUE);
  ASSERT_EQ(parser->put_DelimitTab(static_cast<VARIANT_BOOL>(1)), S_OK);
  Variant stored;
  settings->get_Item(Variant("DelimitTab"), &stored);
  EXPECT_EQ(stored, Variant(true));
  settings->put_Item(Variant("StartLineIndex"), Variant("3"));
  LONG n = 0;
  ASSERT_EQ(parser->get_StartLineIndex(&n), S_OK);
  EXPECT_EQ(n, 3);
  ASSERT_EQ(parser->put_SkipLinesCharacter('#'), S_OK);
  settings->get_Item(Variant("SkipLinesChar"), &stored);
  EXPECT_EQ(stored, Variant::UI1('#'));
  settings->put_Item(Variant("DelimitSpace"), Variant("often"));
  EXPECT_EQ(parser->get_DelimitSpace(&b), DISP_E_TYPEMISMATCH);
  VARIANT_BOOL ok = VARIANT_FALSE;
  EXPECT_EQ(parser->Parse(&ok), DISP_E_TYPEMISMATCH);
}

// One parser reads every case in turn, so each Read must replace the previous lines. EndLineIndex
// becomes the index of the last line: "x", blank, "y" gives 2, a missing final line feed still
// ends a line, and an empty file gives -1. A blank line parses to one blank cell, a byte-order
// mark is dropped, and the non-UTF-8 header byte comes out UTF-8 encoded.
TEST(ParserTest, ReadKeepsEveryLine) {
  auto parser = NewParser();
  parser->put_DelimitSemiColon(VARIANT_TRUE);
  const std::string long_line(3000, 'x');
  const struct {
    const char* name;
    std::string text;
    LONG end_line;
    std::vector<std::vector<std::string>> columns;
  } cases[] = {
      {"CR LF", "a;b\r\nc;d\r\n", 1, {{"a", "c"}, {"b", "d"}}},
      {"LF", "a;b\nc;d\n", 1, {{"a", "c"}, {"b", "d"}}},
      {"empty line, LF", "x\n\ny\n", 2, {{"x", " ", "y"}}},
      {"empty line, CR LF", "x\r\n\r\ny\r\n", 2, {{"x", " ", "y"}}},
      {"no line feed at the end", "1;2\n3;4", 1, {{"1", "3"}, {"2", "4"}}},
      {"a long line", "h\n" + long_line + "\nt", 2, {{"h", long_line, "t"}}},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "h;k\n",
       0,
       {{"h"}, {"k"}}},
      {"Windows-1252 header",
       "T \xB0"
       "C;v\n1;2\n",
       1,
       {{"T \xC2\xB0"
         "C",
         "1"},
        {"v", "2"}}},
      {"empty file", "", -1, {}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(ReadText(parser.get(), "read.txt", c.text)) << c.name;
    LONG end = 0;
    parser->get_EndLineIndex(&end);
    EXPECT_EQ(end, c.end_line) << c.name;
    EXPECT_TRUE(ColumnsOf(parser.get()).empty()) << c.name;  // Read empties the columns
    Parse(parser.get());
    EXPECT_EQ(ColumnsOf(parser.get()), c.columns) << c.name;
  }
  std::string path;
  parser->get_FilePath(&path);
  EXPECT_EQ(path, testenv::Root() + "/read.txt");
  EXPECT_EQ(Table(parser.get()), nullptr);  // the empty file has no columns
  // Table's refusal stays readable as the parser's error key.
  EXPECT_EQ(ErrorKey(parser.get()), "ParserNoColumnsToParse");
}

// Each failing Read still returns S_OK, with a false flag and an error key whose first parameter
// is the path. It leaves the file path and the good file's parsed columns unchanged.
TEST(ParserTest, ReadRefusesWhatIsNoTextFileAndKeepsThePreviousOne) {
  namespace fs = std::filesystem;
  const std::string folder = testenv::Root() + "/unreadable";
  fs::create_directories(folder + "/a directory");
  ASSERT_EQ(::mkfifo((folder + "/fifo").c_str(), 0600), 0);  // never blocks the read
  const struct {
    std::string path;
    const char* key;
    const char* line = "";  // the line beyond the bound on lines
  } cases[] = {
      {folder + "/missing.csv", "UnableToOpenFile"},
      {folder + "/a directory", "UnableToOpenFile"},
      {folder + "/fifo", "UnableToOpenFile"},
      {"", "UnableToOpenFile"},
      {testenv::WriteFile("unreadable/binary", std::string("1;2\n\0\x01\x02\n3;4\n", 11)),
       "UnableToReadFile"},
      {testenv::WriteFile("unreadable/utf16", std::string("1\0;\0"
                                                          "2\0\n\0",
                                                          8)),
       "UnableToReadFile"},
      {testenv::WriteFile("unreadable/long line",
                          "h\n" + std::string((std::size_t{64} << 20) + 1, '7') + "\n"),
       "ParserLineTooLong", "2"},
  };
  auto parser = NewParser();
  parser->put_DelimitSemiColon(VARIANT_TRUE);
  ASSERT_TRUE(ReadText(parser.get(), "unreadable/good.csv", "a;b\nc;d\n"));
  const std::string good = testenv::Root() + "/unreadable/good.csv";
  Parse(parser.get());
  for (const auto& c : cases) {
    VARIANT_BOOL ok = VARIANT_TRUE;
    ASSERT_EQ(parser->Read(c.path, &ok), S_OK) << c.path;
    EXPECT_FALSE(IsTrue(ok)) << c.path;
    std::vector<std::string> params;
    EXPECT_EQ(ErrorKey(parser.get(), &params), c.key) << c.path;
    // For the line over the bound, the parameters are the path, the file's line number ("2" here)
    // and the bound, 64 << 20 = 67108864 characters; the line has one character more. Every other
    // refusal leaves the last two parameters empty.
    EXPECT_EQ(params, (std::vector<std::string>{c.path, c.line, c.line[0] ? "67108864" : ""}));
    std::string path;
    parser->get_FilePath(&path);
    EXPECT_EQ(path, good);
    EXPECT_EQ(ColumnsOf(parser.get()),
              (std::vector<std::vector<std::string>>{{"a", "c"}, {"b", "d"}}));
  }
  // The lines read before are still there to parse.
  parser->put_DelimitSemiColon(VARIANT_FALSE);
  // With semicolons no longer delimiting, the kept lines parse into one column of whole lines, so
  // the raw lines survived and not just the old columns.
  Parse(parser.get());
  EXPECT_EQ(ColumnsOf(parser.get()), (std::vector<std::vector<std::string>>{{"a;b", "c;d"}}));
}

// Putting a collection adopts that object, and its EndLineIndex of 0 becomes the index of the
// file's last line: three lines give 2. With StartLineIndex 1 the parse then covers cells "2" and
// "3".
TEST(ParserTest, SettingsPutHoldsTheCollectionAndEndsAtTheLastLine) {
  auto parser = NewParser();
  ASSERT_TRUE(ReadText(parser.get(), "three.txt", "1\n2\n3\n"));
  auto own = SettingsOf(parser.get());
  auto other = NewCollection();
  other->put_Item(Variant("StartLineIndex"), Variant(LONG{1}));
  other->put_Item(Variant("EndLineIndex"), Variant(LONG{0}));
  ASSERT_EQ(parser->put_Settings(other.get()), S_OK);
  EXPECT_EQ(SettingsOf(parser.get()), other);  // the object itself, not a copy
  Variant end;
  other->get_Item(Variant("EndLineIndex"), &end);
  EXPECT_EQ(end, Variant(LONG{2}));
  Parse(parser.get());
  EXPECT_EQ(ColumnsOf(parser.get()), (std::vector<std::vector<std::string>>{{"2", "3"}}));

  // Objects that are no collection leave the settings as they were.
  auto table = Make<ISampleTable>(base::kClsidSampleTable);
  auto strings = Make<IDispatch>(kClsidStringStorage);
  // A sample table, a string storage and null are each refused with E_INVALIDARG, and the adopted
  // collection stays.
  for (IDispatch* wrong :
       {static_cast<IDispatch*>(table.get()), strings.get(), static_cast<IDispatch*>(nullptr)}) {
    EXPECT_EQ(parser->put_Settings(wrong), E_INVALIDARG);
    EXPECT_EQ(SettingsOf(parser.get()), other);
  }
}

// Columns gives an ICollection whose children are the last parse's columns, each holding its
// cells. It is live rather than a snapshot, so a view taken once shows every later parse.
TEST(ParserTest, ColumnsIsAReadOnlyViewOfTheLastParse) {
  auto parser = NewParser();
  parser->put_DelimitComma(VARIANT_TRUE);
  ASSERT_TRUE(ReadText(parser.get(), "view.csv", "a,b\nc\n"));
  Parse(parser.get());
  ComPtr<IDispatch> view_disp;
  parser->get_Columns(view_disp.put());
  auto view = QueryAs<ICollection>(view_disp.get());
  ASSERT_TRUE(view);

  LONG n = 0;
  view->get_Count(&n);
  EXPECT_EQ(n, 2);
  Variant item;
  EXPECT_EQ(view->get_Item(Variant(LONG{0}), &item), S_OK);
  EXPECT_EQ(item.vt(), VT_DISPATCH);
  // A position past the last column, or a text key such as a cell's value, finds nothing: S_FALSE
  // and an empty item rather than an error.
  EXPECT_EQ(view->get_Item(Variant(LONG{2}), &item), S_FALSE);
  EXPECT_TRUE(item.IsEmpty());
  EXPECT_EQ(view->get_Item(Variant("b"), &item), S_FALSE);
  ComPtr<ICollection> second;
  // A double index is accepted as the position it equals.
  ASSERT_EQ(view->get_Child(Variant(1.0), second.put()), S_OK);
  second->get_Count(&n);
  EXPECT_EQ(n, 1);  // the short second row ends the column
  // GetValue returns the given default for a missing cell.
  EXPECT_EQ(second->GetValue(Variant(LONG{1}), Variant("none"), &item), S_OK);
  EXPECT_EQ(item, Variant("none"));
  VARIANT_BOOL b = VARIANT_FALSE;
  view->IsCollection(Variant(LONG{1}), &b);
  EXPECT_TRUE(IsTrue(b));
  second->Exists(Variant(LONG{0}), &b);
  EXPECT_TRUE(IsTrue(b));

  // Nothing changes it.
  ComPtr<ICollection> added;
  VARIANT_BOOL ok;
  // Every mutating call, loading an INI file included, is refused with E_ACCESSDENIED, and the
  // cells stay as parsed.
  EXPECT_EQ(view->put_Item(Variant(LONG{0}), Variant("x")), E_ACCESSDENIED);
  EXPECT_EQ(second->Add("", Variant("x")), E_ACCESSDENIED);
  EXPECT_EQ(view->GetOrAddChild("", added.put()), E_ACCESSDENIED);
  EXPECT_EQ(view->Remove(Variant(LONG{0})), E_ACCESSDENIED);
  EXPECT_EQ(view->Clear(), E_ACCESSDENIED);
  EXPECT_EQ(view->LoadIni(testenv::Root() + "/view.csv", &ok), E_ACCESSDENIED);
  EXPECT_EQ(CellsOf(view.get()), (std::vector<std::vector<std::string>>{{"a", "c"}, {"b"}}));

  // A clone is a Base collection of the same cells, which stays when the parse changes.
  ComPtr<ICollection> copy;
  ASSERT_EQ(view->Clone(copy.put()), S_OK);
  EXPECT_EQ(CellsOf(copy.get()), (std::vector<std::vector<std::string>>{{"a", "c"}, {"b"}}));
  ASSERT_EQ(copy->Add("", Variant("x")), S_OK);

  // The view (and a column of it) shows the current parse.
  parser->put_DelimitComma(VARIANT_FALSE);
  // Reparsing without the comma leaves one column, so the column child taken earlier now has no
  // cells and its count falls to 0.
  Parse(parser.get());
  EXPECT_EQ(CellsOf(view.get()), (std::vector<std::vector<std::string>>{{"a,b", "c"}}));
  second->get_Count(&n);
  EXPECT_EQ(n, 0);
}

// Each name must map to these exact numbers, and the calls below use both names and bare numbers:
// 7 for Read, 8 for Parse.
TEST(ParserTest, CalledByNameAsThePageCallsIt) {
  auto parser = NewParser();
  auto disp = QueryAs<IDispatch>(parser.get());
  const std::pair<const char*, DISPID> ids[] = {{"DelimitTab", 1},
                                                {"DelimitSpace", 2},
                                                {"DelimitSemiColon", 3},
                                                {"DelimitColon", 4},
                                                {"DelimitComma", 5},
                                                {"DelimitOthers", 6},
                                                {"Read", 7},
                                                {"Parse", 8},
                                                {"FilePath", 9},
                                                {"StartLineIndex", 10},
                                                {"SkipLinesCharacter", 11},
                                                {"Settings", 12},
                                                {"DataFormat", 13},
                                                {"GetSampleTable", 14},
                                                {"Columns", 15},
                                                {"EndLineIndex", 16},
                                                {"GetError", 17},
                                                {"DelimitForwardSlash", 18},
                                                {"DelimitBackSlash", 19},
                                                {"SortByParameter", 20}};
  for (const auto& [name, id] : ids) {
    DISPID got = 0;
    EXPECT_EQ(disp->GetIDsOfNames(name, &got), S_OK) << name;
    EXPECT_EQ(got, id) << name;
  }
  std::vector<Variant> comma = {Variant(true)};
  ASSERT_EQ(InvokeByName(disp.get(), "DelimitComma", DISPATCH_PROPERTYPUT, comma, nullptr), S_OK);
  std::vector<Variant> path = {Variant(testenv::WriteFile("page.csv", "7,8\n"))};
  Variant result;
  ASSERT_EQ(InvokeByName(disp.get(), "Read", DISPATCH_METHOD, path, &result), S_OK);
  EXPECT_EQ(result, Variant(true));
  ASSERT_EQ(disp->Invoke(8, DISPATCH_METHOD, {}, &result), S_OK);
  ASSERT_EQ(InvokeByName(disp.get(), "Columns", DISPATCH_PROPERTYGET, {}, &result), S_OK);
  EXPECT_EQ(CellsOf(result.pdispVal()), (std::vector<std::vector<std::string>>{{"7"}, {"8"}}));

  std::vector<Variant> missing = {Variant(testenv::Root() + "/none.csv")};
  ASSERT_EQ(disp->Invoke(7, DISPATCH_METHOD, missing, &result), S_OK);
  EXPECT_EQ(result, Variant(false));
  // Three slots are passed in; GetError returns the key and fills the slots with the error's
  // parameters, here the missing path and an empty second.
  std::vector<Variant> params(3);
  ASSERT_EQ(InvokeByName(disp.get(), "GetError", DISPATCH_METHOD, params, &result), S_OK);
  EXPECT_EQ(result, Variant("UnableToOpenFile"));
  EXPECT_EQ(params[0], Variant(testenv::Root() + "/none.csv"));
  EXPECT_EQ(params[1], Variant(""));
}

}  // namespace
}  // namespace tessaronlib
