/*
 * Drives a TemplateManager through its interface against real folders of the test tree: reading
 * ".ini" files, choosing templates by name or number, refusing names, writing and reading back,
 * going on past failed saves, and saving what a parser changed in a live template. The helpers
 * wrap each call, check its HRESULT and turn VARIANT_BOOL results into bool.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "textimport/textimport_test_util.h"

namespace tessaronlib {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// A new empty folder of the test's tree.
std::string Folder(const std::string& name) {
  const std::string path = testenv::Root() + "/" + name;
  // Removing first means each test starts from an empty folder whatever was there before.
  fs::remove_all(path);
  fs::create_directories(path);
  return path;
}

// Every entry below `root`, with the bytes of the files.
std::map<std::string, std::string> Tree(const std::string& root) {
  std::map<std::string, std::string> tree;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    // Folders are recorded as "/" so that a new folder shows up in a comparison as well as a new
    // or changed file.
    tree[e.path().string()] = e.is_regular_file() ? testenv::ReadFile(e.path().string()) : "/";
  }
  return tree;
}

std::vector<std::string> Names(ITemplateManager* m) {
  LONG n = 0;
  m->get_TemplateCount(&n);
  // Positions run from 0 to the count less one, so names[0] is "None" after any read.
  std::vector<std::string> names(static_cast<std::size_t>(n));
  for (LONG i = 0; i < n; ++i) m->get_TemplateName(i, &names[static_cast<std::size_t>(i)]);
  return names;
}

std::string LastError(ITemplateManager* m) {
  std::string s;
  m->get_LastError(&s);
  return s;
}

bool ReadFrom(ITemplateManager* m, const std::string& folder) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  EXPECT_EQ(m->ReadTemplates(folder, &ok), S_OK);
  // The HRESULT is checked here, so callers see only the VARIANT_BOOL result.
  return IsTrue(ok);
}

bool Write(ITemplateManager* m, const std::string& folder = "") {
  VARIANT_BOOL ok = VARIANT_FALSE;
  EXPECT_EQ(m->WriteTemplates(folder, &ok), S_OK);
  return IsTrue(ok);
}

bool Add(ITemplateManager* m, const std::string& name, ICollection* settings) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  EXPECT_EQ(m->AddTemplate(name, settings, &ok), S_OK);
  return IsTrue(ok);
}

ComPtr<ICollection> SettingsOf(ITemplateManager* m, const Variant& index) {
  ComPtr<IDispatch> settings;
  EXPECT_EQ(m->get_TemplateSettings(index, settings.put()), S_OK);
  // Null when the index chooses no template, as get_TemplateSettings then hands out no object.
  return QueryAs<ICollection>(settings.get());
}

TEST(TemplateManagerTest, ReadsTheIniFilesOfTheFolder) {
  const std::string folder = Folder("read");
  testenv::WriteFile("read/Gauge.ini", "FileType=Gauge export\n");
  testenv::WriteFile("read/Upper.INI", "FileType=x\n");
  testenv::WriteFile("read/notes.txt", "FileType=x\n");
  auto m = NewTemplateManager();
  LONG n = -1;
  m->get_TemplateCount(&n);
  // Before any read even "None" is missing.
  EXPECT_EQ(n, 0);
  ASSERT_TRUE(ReadFrom(m.get(), folder));
  // Upper.INI is left out because ".ini" must match in case, and notes.txt because it has another
  // extension.
  EXPECT_EQ(Names(m.get()), (std::vector<std::string>{"None", "Gauge"}));

  // File-name order ignoring case; a name equal to an earlier one ignoring case (also
  // "None"), a file that does not load and a folder named like a template are skipped.
  testenv::WriteFile("read/alpha.ini", "k=1\n");
  // The sort puts "GAUGE" before "Gauge" (byte order on a case tie), so GAUGE is kept and Gauge
  // dropped.
  testenv::WriteFile("read/GAUGE.ini", "k=2\n");
  // Clashes with the built-in "None", which is always first.
  testenv::WriteFile("read/none.ini", "k=3\n");
  // Does not load, so it is left out.
  testenv::WriteFile("read/broken.ini", "[unclosed\n");
  fs::create_directories(folder + "/folder.ini");
  ASSERT_TRUE(ReadFrom(m.get(), folder));
  EXPECT_EQ(Names(m.get()), (std::vector<std::string>{"None", "alpha", "GAUGE"}));

  // An existing empty folder reads; a missing one, or none given, does not.
  EXPECT_TRUE(ReadFrom(m.get(), Folder("read-empty")));
  EXPECT_EQ(Names(m.get()), (std::vector<std::string>{"None"}));
  EXPECT_FALSE(ReadFrom(m.get(), folder + "/missing"));
  // A folder that cannot be listed sets no message.
  EXPECT_EQ(LastError(m.get()), "");
  EXPECT_FALSE(ReadFrom(m.get(), ""));
  EXPECT_EQ(Names(m.get()), (std::vector<std::string>{"None"}));
  // No path gives only "None", a false result and the no-path message.
  EXPECT_EQ(LastError(m.get()), "Data import template path has not been set.");
}

TEST(TemplateManagerTest, ChoosesTemplatesByNameOrNumber) {
  const std::string folder = Folder("choose");
  testenv::WriteFile("choose/Site A.ini", "TemplateName=Site A\n");
  auto m = NewTemplateManager();
  ASSERT_TRUE(ReadFrom(m.get(), folder));
  // Names are matched ignoring case.
  auto none = SettingsOf(m.get(), Variant("none"));
  ASSERT_TRUE(none);
  Variant v;
  none->get_Item(Variant("FileType"), &v);
  EXPECT_EQ(v, Variant("All Files"));
  none->get_Item(Variant("FileExtension"), &v);
  EXPECT_EQ(v, Variant("*"));
  // Position 0 is the same collection as "None".
  EXPECT_EQ(SettingsOf(m.get(), Variant(LONG{0})), none);
  EXPECT_TRUE(SettingsOf(m.get(), Variant("SITE A")));
  // A double is converted to a position: 1.0 chooses Site A, the same object its name gives in
  // another case.
  EXPECT_EQ(SettingsOf(m.get(), Variant(1.0)), SettingsOf(m.get(), Variant("site a")));
  // Out of range (5, -1, and 2.0 with two templates), the empty string, an unknown name, and "x1",
  // which as a string goes by name and matches nothing.
  for (const Variant& index : {Variant(LONG{5}), Variant(LONG{-1}), Variant(""), Variant("Site B"),
                               Variant(2.0), Variant("x1")}) {
    EXPECT_FALSE(SettingsOf(m.get(), index));
  }

  VARIANT_BOOL b = VARIANT_FALSE;
  for (const char* page : {"Stage-Area", "ContinuousQ", "InstantaneousQ"}) {
    ASSERT_EQ(m->GetTemplateType(Variant("None"), page, &b), S_OK);
    EXPECT_TRUE(IsTrue(b)) << page;
  }
  ASSERT_EQ(m->GetTemplateType(Variant("Site A"), "ContinuousQ", &b), S_OK);
  // Site A's file has no ContinuousQ key, and a missing key reads as false.
  EXPECT_FALSE(IsTrue(b));
  ASSERT_EQ(m->GetTemplateType(Variant(LONG{7}), "ContinuousQ", &b), S_OK);
  // An index that chooses nothing gives false with S_OK.
  EXPECT_FALSE(IsTrue(b));
}

TEST(TemplateManagerTest, RefusesNamesInUseOrUnusable) {
  constexpr char kTaken[] = "A template with this name already exists";
  constexpr char kUnusable[] = "This template name cannot be used as a file name";
  const std::string folder = Folder("names");
  auto m = NewTemplateManager();
  ASSERT_TRUE(ReadFrom(m.get(), folder));
  auto settings = NewCollection();
  ASSERT_TRUE(Add(m.get(), "Site A", settings.get()));
  ASSERT_TRUE(Add(m.get(), "Site B", settings.get()));
  const std::vector<std::string> names = {"None", "Site A", "Site B"};
  // A snapshot of the whole test tree, to show below that refused names wrote nothing anywhere.
  const auto before = Tree(testenv::Root());

  // The taken cases clash ignoring case with "None" or "Site A"; the others fail IsTemplateName.
  const struct {
    std::string name;
    const char* error;
  } cases[] = {
      {"None", kTaken},       {"none", kTaken},   {"site a", kTaken},
      {"../evil", kUnusable}, {"a/b", kUnusable}, {"a\\b", kUnusable},
      {"..", kUnusable},      {"", kUnusable},    {"tab\there", kUnusable},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Add(m.get(), c.name, settings.get())) << c.name;
    EXPECT_EQ(LastError(m.get()), c.error) << c.name;
    // Another refusal first, so that the rename's own message shows.
    Add(m.get(), c.error == kTaken ? "" : "None", settings.get());
    // Position 2 is Site B, so "site a" clashes with position 1 rather than with itself.
    ASSERT_EQ(m->put_TemplateName(2, c.name), S_OK);
    EXPECT_EQ(LastError(m.get()), c.error) << c.name;
    // A refused rename leaves every name as it was.
    EXPECT_EQ(Names(m.get()), names) << c.name;
  }
  // Written with no path, so the folder of the read is used.
  ASSERT_TRUE(Write(m.get()));
  auto after = Tree(testenv::Root());
  // Only the two template files are new; "None" is never written.
  for (const char* written : {"/Site A.ini", "/Site B.ini"}) after.erase(folder + written);
  EXPECT_EQ(after, before);  // nothing else was written anywhere

  // Renaming a template to another case of its own name is no clash.
  ASSERT_EQ(m->put_TemplateName(1, "SITE A"), S_OK);
  EXPECT_EQ(Names(m.get()), (std::vector<std::string>{"None", "SITE A", "Site B"}));
  // A settings object that is no collection fails after the name check.
  VARIANT_BOOL ok = VARIANT_TRUE;
  // The name passes, so the refusal comes from the settings: null gives E_POINTER.
  EXPECT_EQ(m->AddTemplate("Site C", nullptr, &ok), E_POINTER);
  auto table = Make<IDispatch>(base::kClsidSampleTable);
  // An object that is no collection gives E_NOINTERFACE.
  EXPECT_EQ(m->AddTemplate("Site C", table.get(), &ok), E_NOINTERFACE);
  EXPECT_FALSE(IsTrue(ok));
  // Neither attempt added a template.
  EXPECT_EQ(Names(m.get()).size(), 3u);
}

TEST(TemplateManagerTest, WritesEveryTemplateButNone) {
  const std::string folder = Folder("write");
  auto m = NewTemplateManager();
  ASSERT_TRUE(ReadFrom(m.get(), folder));
  auto settings = NewCollection();
  settings->put_Item(Variant("DelimitComma"), Variant(true));
  settings->put_Item(Variant("StartLineIndex"), Variant(LONG{2}));
  ComPtr<ICollection> format;
  // A child collection, to show that nested settings survive the round trip.
  settings->GetOrAddChild("1", format.put());
  format->put_Item(Variant("FieldName"), Variant("Stage"));
  format->put_Item(Variant("UnitName"), Variant("m"));
  ASSERT_TRUE(Add(m.get(), "Site A", settings.get()));
  // The template holds a copy named after it.
  settings->put_Item(Variant("StartLineIndex"), Variant(LONG{9}));
  Variant v;
  SettingsOf(m.get(), Variant("Site A"))->get_Item(Variant("TemplateName"), &v);
  // AddTemplate set the copy's TemplateName to the template's name.
  EXPECT_EQ(v, Variant("Site A"));

  ASSERT_TRUE(Write(m.get()));
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path().filename());
  // "None" is not written, so the folder holds only Site A's file.
  EXPECT_EQ(files, (std::vector<std::string>{"Site A.ini"}));

  // Without a trailing separator as with one; a new folder is made (one level).
  const std::string other = testenv::Root() + "/write-other";
  // write-other does not exist yet; its one level is made.
  ASSERT_TRUE(Write(m.get(), other));
  ASSERT_TRUE(Write(m.get(), folder + "/"));
  EXPECT_EQ(testenv::ReadFile(other + "/Site A.ini"), testenv::ReadFile(folder + "/Site A.ini"));
  // Two levels are missing, so MakeFolder fails, nothing is saved and neither level is made.
  EXPECT_FALSE(Write(m.get(), testenv::Root() + "/write-none/deeper"));
  EXPECT_FALSE(fs::exists(testenv::Root() + "/write-none"));

  // Round trip: a new manager reads the same settings back.
  auto again = NewTemplateManager();
  ASSERT_TRUE(ReadFrom(again.get(), folder));
  EXPECT_EQ(Names(again.get()), (std::vector<std::string>{"None", "Site A"}));
  ComPtr<ICollection> back = SettingsOf(again.get(), Variant("Site A"));
  // StartLineIndex reads back as 2, not the 9 set on the caller's collection after AddTemplate.
  const struct {
    const char* key;
    Variant value;
  } values[] = {{"DelimitComma", Variant(true)},
                {"StartLineIndex", Variant(LONG{2})},
                {"TemplateName", Variant("Site A")}};
  for (const auto& [key, value] : values) {
    back->get_Item(Variant(key), &v);
    EXPECT_EQ(v, value) << key;
  }
  ComPtr<ICollection> format_back;
  back->get_Child(Variant("1"), format_back.put());
  // The child "1" was written and read back with its keys.
  ASSERT_TRUE(format_back);
  format_back->get_Item(Variant("UnitName"), &v);
  EXPECT_EQ(v, Variant("m"));

  // A renamed template is written under its new name; the old file stays.
  ASSERT_EQ(again->put_TemplateName(1, "Site B"), S_OK);
  ASSERT_TRUE(Write(again.get()));
  // Writing never deletes, so the file under the old name is still there.
  EXPECT_TRUE(fs::exists(folder + "/Site A.ini"));
  EXPECT_TRUE(fs::exists(folder + "/Site B.ini"));
}

TEST(TemplateManagerTest, GoesOnPastATemplateItCannotWrite) {
  const std::string folder = Folder("partial");
  for (const char* name : {"A", "B", "C", "D"}) {
    testenv::WriteFile(std::string("partial/") + name + ".ini", "Version=1\n");
  }
  auto m = NewTemplateManager();
  ASSERT_TRUE(ReadFrom(m.get(), folder));
  // Each template's live collection is changed, so every one has something new to save.
  for (const char* name : {"A", "B", "C", "D"})
    SettingsOf(m.get(), Variant(name))->put_Item(Variant("Version"), Variant(LONG{2}));
  // B holds an object no file can hold; where C's file goes there is now a folder.
  auto table = Make<IDispatch>(base::kClsidSampleTable);
  // Saving B fails, and its file must keep its old bytes.
  SettingsOf(m.get(), Variant("B"))->put_Item(Variant("Table"), Variant(table.get()));
  fs::remove(folder + "/C.ini");
  // A folder where C's file goes makes C's save fail too.
  fs::create_directories(folder + "/C.ini/inside");
  // TemplateSettings put with no collection changes nothing.
  EXPECT_EQ(m->put_TemplateSettings(Variant("D"), table.get()), E_INVALIDARG);
  // Both calls are refused, so D keeps its collection and is still saved.
  EXPECT_EQ(m->put_TemplateSettings(Variant("D"), nullptr), E_INVALIDARG);

  // B and C fail, so the result is false, yet A and D are written with the new value.
  EXPECT_FALSE(Write(m.get()));
  EXPECT_EQ(testenv::ReadFile(folder + "/B.ini"), "Version=1\n");  // byte for byte
  EXPECT_TRUE(fs::is_directory(folder + "/C.ini/inside"));
  for (const char* written : {"/A.ini", "/D.ini"}) {
    EXPECT_NE(testenv::ReadFile(folder + written).find("Version:i4=2"), std::string::npos)
        << written;
  }
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path().filename());
  std::sort(files.begin(), files.end());
  // The failed saves leave no other entry in the folder.
  EXPECT_EQ(files, (std::vector<std::string>{"A.ini", "B.ini", "C.ini", "D.ini"}));
}

TEST(TemplateManagerTest, ALiveTemplateKeepsWhatTheParserDidToIt) {
  const std::string folder = Folder("live");
  testenv::WriteFile("live/Gauge.ini",
                     "DelimitComma:bool=true\nStartLineIndex:i4=1\nEndLineIndex:i4=0\n");
  auto m = NewTemplateManager();
  ASSERT_TRUE(ReadFrom(m.get(), folder));
  auto parser = NewParser();
  ASSERT_TRUE(ReadText(parser.get(), "live-data.csv", "h1,h2\n1,2\n3,4\n"));
  ComPtr<IDispatch> settings;
  // The parser is handed the template's own collection, not a copy.
  ASSERT_EQ(m->get_TemplateSettings(Variant("Gauge"), settings.put()), S_OK);
  ASSERT_EQ(parser->put_Settings(settings.get()), S_OK);
  Parse(parser.get());
  Format(parser.get(), 2, "Stage", "m");
  ASSERT_TRUE(Table(parser.get()));
  // Writes what the parser changed in that collection.
  ASSERT_TRUE(Write(m.get()));

  auto again = NewTemplateManager();
  ASSERT_TRUE(ReadFrom(again.get(), folder));
  auto back = SettingsOf(again.get(), Variant("Gauge"));
  Variant v;
  back->get_Item(Variant("EndLineIndex"), &v);
  // EndLineIndex was 0 in the file and comes back as 2 after the parse.
  EXPECT_EQ(v, Variant(LONG{2}));
  ComPtr<ICollection> format;
  for (const char* position : {"1", "2"}) {
    // Formats for positions 1 and 2 were both saved; `format` ends on child 2.
    EXPECT_EQ(back->get_Child(Variant(position), format.put()), S_OK) << position;
  }
  format->get_Item(Variant("FieldName"), &v);
  EXPECT_EQ(v, Variant("Stage"));
}

}  // namespace
}  // namespace tessaronlib
