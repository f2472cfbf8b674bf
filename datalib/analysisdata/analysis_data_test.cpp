// AnalysisData through the registry: its registration, its dispatch face, and the members
// that keep the source list, the information items, Results and Settings.
#include <gtest/gtest.h>

#include <functional>

#include "analysisdata/analysis_data_test_util.h"
#include "com/registry.h"

namespace tessaronlib {
namespace {

using namespace testing;

// Checks that the page class is registered under both the unversioned and the ".1" ProgID, that
// its registry key carries the threading model and type library, and that a freshly created page
// has an empty Name and already holds Results and Settings objects.
TEST(AnalysisDataTest, RegisteredByClassIdAndProgIds) {
  for (const char* progid : {"TessaronLib.AnalysisData", "TessaronLib.AnalysisData.1"}) {
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(progid, &clsid), S_OK) << progid;
    EXPECT_EQ(clsid, kClsidAnalysisData);
  }
  // The class key is "CLSID\" plus the string form of the class ID; the InprocServer32 and TypeLib
  // subkeys hang under it.
  const std::string key = "CLSID\\" + GuidToString(kClsidAnalysisData);
  std::string value;
  // The same `value` string is reused for the second read, so each EXPECT checks only the most
  // recent GetValue.
  registry::GetValue(key + "\\InprocServer32", "ThreadingModel", &value);
  EXPECT_EQ(value, "Apartment");
  // An empty value name reads the key's default value, which must be the type library's GUID
  // string.
  registry::GetValue(key + "\\TypeLib", "", &value);
  EXPECT_EQ(value, GuidToString(kLibidTessaronLib));
  EXPECT_EQ(IAnalysisData::kIid, MakeGuid("{CAFEFFEC-8624-478C-B462-361B29BCA794}"));

  auto page = NewPage();
  ASSERT_TRUE(page);
  // Seeded with "x" so the check proves get_Name wrote an empty string rather than leaving the
  // output untouched.
  std::string name = "x";
  EXPECT_EQ(page->get_Name(&name), S_OK);
  EXPECT_EQ(name, "");
  EXPECT_TRUE(ResultsOf(page.get()));
  EXPECT_TRUE(SettingsOf(page.get()));
}

// Drives the page only through IDispatch: AddSource is called under two spellings, the fixed
// DISPIDs are checked, and MergeData is shown to reorder the sources by start time.
TEST(AnalysisDataTest, PageScriptsCallByNameAndByDispatchId) {
  auto page = NewPage();
  ASSERT_TRUE(page);
  auto disp = AsDispatch(page.get());
  ASSERT_TRUE(disp);
  // The "later" source's table has Time 2.0; the "earlier" one built below has Time 1.0, so a
  // merge that sorts by start must swap them.
  auto table = Table({{"Time", "", "VariantDate", {2.0}}, {"Stage", "m", "DOUBLE", {1.5}}});
  auto later = Session(table.get());
  auto earlier = Session(Table({{"Time", "", "VariantDate", {1.0}}}).get());

  std::vector<Variant> add = {Variant("later"), Variant(AsDispatch(later.get()).get())};
  ASSERT_EQ(InvokeByName(disp.get(), "AddSource", DISPATCH_METHOD, add, nullptr), S_OK);
  add = {Variant("earlier"), Variant(AsDispatch(earlier.get()).get())};
  // The all-lowercase "addsource" also succeeds, so name lookup ignores case.
  ASSERT_EQ(InvokeByName(disp.get(), "addsource", DISPATCH_METHOD, add, nullptr), S_OK);

  // Scripts may call by number, so these DISPIDs must not change; numbers missing from the list
  // belong to members that are not checked here.
  const std::pair<const char*, DISPID> ids[] = {
      {"MergeData", 1},         {"Name", 2},       {"Results", 3},
      {"SourceCount", 5},       {"Save", 7},       {"SourceName", 12},
      {"Settings", 13},         {"UseSource", 15}, {"HighestGroupNumber", 21},
      {"ProcessSourceData", 23}};
  for (const auto& [member, id] : ids) {
    DISPID got = 0;
    EXPECT_EQ(disp->GetIDsOfNames(member, &got), S_OK) << member;
    EXPECT_EQ(got, id) << member;
  }

  std::vector<Variant> index = {Variant(LONG{0})};
  Variant name;
  // Before any merge the sources keep the order they were added in, so index 0 is still "later".
  ASSERT_EQ(disp->Invoke(12, DISPATCH_PROPERTYGET, index, &name), S_OK);
  EXPECT_EQ(name.bstrVal(), "later");
  Variant merged;
  // DISPID 1 is MergeData; it takes no arguments and answers a VT_BOOL that must be true.
  ASSERT_EQ(disp->Invoke(1, DISPATCH_METHOD, {}, &merged), S_OK);
  EXPECT_EQ(merged.vt(), VT_BOOL);
  EXPECT_NE(merged.boolVal(), VARIANT_FALSE);
  // The merge sorted the sources: index 0 is now the earlier one.
  ASSERT_EQ(InvokeByName(disp.get(), "SourceName", DISPATCH_PROPERTYGET, index, &name), S_OK);
  EXPECT_EQ(name.bstrVal(), "earlier");
  // After the merge index 1 holds "later"; a property put takes the index first and the new name
  // second.
  std::vector<Variant> rename = {Variant(LONG{1}), Variant("renamed")};
  ASSERT_EQ(disp->Invoke(12, DISPATCH_PROPERTYPUT, rename, nullptr), S_OK);
  EXPECT_EQ(SourceNames(page.get()), (std::vector<std::string>{"earlier", "renamed"}));
  Variant count;
  // Renaming does not add or drop sources, so the count stays at 2.
  ASSERT_EQ(InvokeByName(disp.get(), "SourceCount", DISPATCH_PROPERTYGET, {}, &count), S_OK);
  EXPECT_EQ(count.lVal(), 2);
}

// A page of two sources named "A" and "a", each with a working table of "Time" and "Stage":
// "A" has a caption and no "UseData", "a" is not used.
struct SourcesFixture {
  // Created in the member initializer so the constructor body below can already add sources to it.
  ComPtr<IAnalysisData> page = NewPage();
  ComPtr<IDataSession> upper, lower;

  // Group numbers 2 and 5 make 5 the highest group; the names "A" and "a" differ only in case, so
  // every case-insensitive lookup on them has two matches.
  SourcesFixture() {
    upper =
        Session(Table({{"Time", "", "VariantDate", {1.0}}, {"Stage", "m", "DOUBLE", {2.0}}}).get());
    lower =
        Session(Table({{"Time", "", "VariantDate", {3.0}}, {"Stage", "m", "DOUBLE", {4.0}}}).get());
    Put(InfoOf(upper.get()).get(), "Caption", Variant("first"));
    Put(InfoOf(upper.get()).get(), "Group", Variant(LONG{2}));
    Put(InfoOf(lower.get()).get(), "UseData", Variant(false));
    Put(InfoOf(lower.get()).get(), "Group", Variant(LONG{5}));
    EXPECT_EQ(page->AddSource("A", AsDispatch(upper.get()).get()), S_OK);
    EXPECT_EQ(page->AddSource("a", AsDispatch(lower.get()).get()), S_OK);
  }
  // Lets each case write f->Member to call the page directly.
  IAnalysisData* operator->() const { return page.get(); }
  // The "Stage" column of the session's working table 0.
  ComPtr<ISampleColumn> StageOf(IDataSession* session) const {
    return RequireColumn(TableAt(session, 0).get(), "Stage");
  }
  ComPtr<IColumnFormat> StageFormat(IDataSession* session) const {
    ComPtr<IColumnFormat> format;
    // The result code is ignored, so the returned format stays null if the column has none.
    StageOf(session)->get_Format(format.put());
    return format;
  }
};

// Returns the display unit's name, or "" when the format has no display unit.
std::string DisplayUnit(IColumnFormat* format) {
  ComPtr<IUnit> unit;
  format->get_DisplayUnit(unit.put());
  std::string name;
  if (unit) unit->get_Name(&name);
  return name;
}

LONG Decimals(IColumnFormat* format) {
  // Starts at -1 so a get_Decimals that writes nothing shows up as -1.
  LONG d = -1;
  format->get_Decimals(&d);
  return d;
}

// Each case below runs on its own fresh fixture, so changes made by one case never reach the next.
TEST(AnalysisDataTest, SourceMembers) {
  struct Case {
    const char* what;
    std::function<void(SourcesFixture&)> check;
  };
  const Case cases[] = {
      {"by name: the first match, by index of name: the last",
       [](SourcesFixture& f) {
         ComPtr<IDispatch> found;
         // "A" also matches "a" when case is ignored; GetSourceSessionByName returns the first
         // match, which is upper.
         EXPECT_EQ(f->GetSourceSessionByName("A", found.put()), S_OK);
         EXPECT_EQ(QueryAs<IDataSession>(found.get()).get(), f.upper.get());
         // A name with no match still returns S_OK, with a null session.
         EXPECT_EQ(f->GetSourceSessionByName("b", found.put()), S_OK);
         EXPECT_FALSE(found);
         LONG index = 0;
         // SourceIndex answers the last match instead, so "A" gives 1, the position of "a".
         EXPECT_EQ(f->SourceIndex("A", &index), S_OK);
         EXPECT_EQ(index, 1);
         EXPECT_EQ(f->SourceIndex("B", &index), S_OK);
         EXPECT_EQ(index, -1);
       }},
      {"ResetSource empties the first match and keeps a copy of its information",
       [](SourcesFixture& f) {
         auto info = InfoOf(f.upper.get());
         // "a" first matches source 0 ("A"), so only upper loses its tables while lower keeps its
         // one table.
         EXPECT_EQ(f->ResetSource("a"), S_OK);
         EXPECT_EQ(TableCount(f.upper.get()), 0);
         EXPECT_EQ(TableCount(f.lower.get()), 1);
         auto copy = InfoOf(f.upper.get());
         // After the reset upper holds a different information object that still carries the
         // caption "first".
         EXPECT_NE(copy.get(), info.get());
         EXPECT_EQ(Peek(copy.get(), Variant("Caption")).bstrVal(), "first");
       }},
      {"out of range: empty answers, setters change nothing",
       [](SourcesFixture& f) {
         LONG group = 0;
         VARIANT_BOOL use = VARIANT_TRUE, deleted = VARIANT_TRUE;
         std::string name = "x", caption = "x", file = "x";
         ComPtr<IDispatch> object;
         // Only indexes 0 and 1 exist, so 5, -1 and 2 are all out of range: getters answer -1,
         // false, "" or null, and still return S_OK.
         EXPECT_EQ(f->get_GroupSource(5, &group), S_OK);
         EXPECT_EQ(group, -1);
         EXPECT_EQ(f->get_UseSource(5, &use), S_OK);
         EXPECT_EQ(use, VARIANT_FALSE);
         EXPECT_EQ(f->get_SourceName(-1, &name), S_OK);
         EXPECT_EQ(name, "");
         EXPECT_EQ(f->get_SourceCaption(2, &caption), S_OK);
         EXPECT_EQ(caption, "");
         EXPECT_EQ(f->get_SourceFileName(-3, &file), S_OK);
         EXPECT_EQ(file, "");
         EXPECT_EQ(f->get_SourceInfoCollection(2, object.put()), S_OK);
         EXPECT_FALSE(object);
         EXPECT_EQ(f->GetSourceSessionByIndex(-1, object.put()), S_OK);
         EXPECT_FALSE(object);
         // Out-of-range setters also return S_OK and change nothing, which the source list checked
         // below confirms.
         EXPECT_EQ(f->put_SourceName(5, "x"), S_OK);
         EXPECT_EQ(f->put_UseSource(-1, VARIANT_FALSE), S_OK);
         EXPECT_EQ(f->put_GroupSource(2, 9), S_OK);
         EXPECT_EQ(f->put_SourceCaption(2, "x"), S_OK);
         EXPECT_EQ(f->ProcessSourceData(2), S_OK);
         EXPECT_EQ(f->DeleteSourceByIndex(2, &deleted), S_OK);
         EXPECT_EQ(deleted, VARIANT_FALSE);
         EXPECT_EQ(SourceNames(f.page.get()), (std::vector<std::string>{"A", "a"}));
         // An index in range does delete: removing 0 leaves just "a".
         EXPECT_EQ(f->DeleteSourceByIndex(0, &deleted), S_OK);
         EXPECT_EQ(deleted, VARIANT_TRUE);
         EXPECT_EQ(SourceNames(f.page.get()), (std::vector<std::string>{"a"}));
       }},
      {"UseData: missing or non-zero is used; put writes -1 or 0",
       [](SourcesFixture& f) {
         VARIANT_BOOL use = VARIANT_FALSE;
         // Upper has no "UseData" item, so it counts as used; lower stores false.
         EXPECT_EQ(f->get_UseSource(0, &use), S_OK);
         EXPECT_EQ(use, VARIANT_TRUE);
         EXPECT_EQ(f->get_UseSource(1, &use), S_OK);
         EXPECT_EQ(use, VARIANT_FALSE);
         // Writing 1 stores VT_BOOL VARIANT_TRUE (-1), not the 1 that was passed.
         EXPECT_EQ(f->put_UseSource(1, static_cast<VARIANT_BOOL>(1)), S_OK);  // TRUE written as 1
         const Variant stored = Peek(InfoOf(f.lower.get()).get(), Variant("UseData"));
         EXPECT_EQ(stored.vt(), VT_BOOL);
         EXPECT_EQ(stored.boolVal(), VARIANT_TRUE);
         // Any non-zero number counts as used, so LONG 2 reads as true.
         Put(InfoOf(f.upper.get()).get(), "UseData", Variant(LONG{2}));
         EXPECT_EQ(f->get_UseSource(0, &use), S_OK);
         EXPECT_EQ(use, VARIANT_TRUE);
         // A text that does not convert to a boolean surfaces as DISP_E_TYPEMISMATCH from the
         // getter.
         Put(InfoOf(f.upper.get()).get(), "UseData", Variant("no"));
         EXPECT_EQ(f->get_UseSource(0, &use), DISP_E_TYPEMISMATCH);
       }},
      {"HighestGroupNumber, and the group a source without one gets",
       [](SourcesFixture& f) {
         LONG highest = 0, group = 0;
         // The fixture's groups are 2 and 5, so the highest is 5.
         EXPECT_EQ(f->get_HighestGroupNumber(&highest), S_OK);
         EXPECT_EQ(highest, 5);
         auto session = Session(nullptr);
         EXPECT_EQ(f->AddSource("new", AsDispatch(session.get()).get()), S_OK);
         EXPECT_EQ(f->get_GroupSource(2, &group), S_OK);
         // A source added without a "Group" gets one above the highest: 5 + 1 = 6.
         EXPECT_EQ(group, 6);
         for (auto& s : {f.upper, f.lower, session}) InfoOf(s.get())->Remove(Variant("Group"));
         EXPECT_EQ(f->get_HighestGroupNumber(&highest), S_OK);
         EXPECT_EQ(highest, -1);
         VARIANT_BOOL exists = VARIANT_TRUE;
         InfoOf(f.upper.get())->Exists(Variant("Group"), &exists);
         EXPECT_EQ(exists, VARIANT_FALSE);  // the query stored nothing
         EXPECT_EQ(f->get_GroupSource(0, &group), S_OK);
         // With no group left the highest is -1, and a source without a "Group" reads 0, one above
         // -1, just as 6 was one above 5.
         EXPECT_EQ(group, 0);
         // A page with no sources also answers -1.
         EXPECT_EQ(NewPage()->get_HighestGroupNumber(&highest), S_OK);
         EXPECT_EQ(highest, -1);
       }},
      {"information items and the TessaronInformation child",
       [](SourcesFixture& f) {
         std::string text;
         EXPECT_EQ(f->put_SourceFileName(1, "site.csv"), S_OK);
         EXPECT_EQ(f->get_SourceFileName(1, &text), S_OK);
         EXPECT_EQ(text, "site.csv");
         EXPECT_EQ(f->get_SourceCaption(0, &text), S_OK);
         EXPECT_EQ(text, "first");
         ComPtr<IDispatch> info, again;
         // Two reads return the same object: the "TessaronInformation" child of the source's
         // information collection.
         EXPECT_EQ(f->get_SourceInfoCollection(0, info.put()), S_OK);
         EXPECT_EQ(f->get_SourceInfoCollection(0, again.put()), S_OK);
         ASSERT_TRUE(info);
         EXPECT_EQ(info.get(), again.get());
         EXPECT_EQ(FindChild(InfoOf(f.upper.get()).get(), "TessaronInformation").get(),
                   QueryAs<ICollection>(info.get()).get());
         // The Results information collection can be swapped for any collection, and a read
         // returns that collection.
         auto replacement = Create<ICollection>(base::kClsidCollection);
         EXPECT_EQ(f->put_ResultsInfoCollection(AsDispatch(replacement.get()).get()), S_OK);
         EXPECT_EQ(f->get_ResultsInfoCollection(info.put()), S_OK);
         EXPECT_EQ(QueryAs<ICollection>(info.get()).get(), replacement.get());
         // A null collection is refused.
         EXPECT_EQ(f->put_SourceInfoCollection(0, nullptr), E_INVALIDARG);
       }},
      {"AddSource: the Settings child of a column is shared; a non-session adds nothing",
       [](SourcesFixture& f) {
         // Adding sources that have a "Stage" column creates a "Stage" child in Settings; each
         // source's Stage column then uses that one child as its properties.
         auto stage = FindChild(SettingsOf(f.page.get()).get(), "Stage");
         ASSERT_TRUE(stage);
         ComPtr<ICollection> p0, p1;
         f.StageOf(f.upper.get())->get_Properties(p0.put());
         f.StageOf(f.lower.get())->get_Properties(p1.put());
         EXPECT_EQ(p0.get(), stage.get());
         EXPECT_EQ(p1.get(), stage.get());
         auto table = Table({{"Stage", "m", "DOUBLE", {1.0}}});
         // A bare table is not a data session, so it is refused with E_POINTER, like null, and the
         // source count stays 2.
         EXPECT_EQ(f->AddSource("t", AsDispatch(table.get()).get()), E_POINTER);
         EXPECT_EQ(f->AddSource("n", nullptr), E_POINTER);
         EXPECT_EQ(SourceNames(f.page.get()).size(), 2u);
       }},
      {"Settings: display unit and decimals; Decimals defaults to 3; bad values are kept out",
       [](SourcesFixture& f) {
         // A new Settings collection whose "Stage" child sets only DisplayUnit; applying it
         // converts the column to "ft" and fills in the missing Decimals.
         auto settings = Create<ICollection>(base::kClsidCollection);
         auto stage = Child(settings.get(), "Stage");
         Put(stage.get(), "DisplayUnit", Variant("ft"));
         ASSERT_EQ(f->put_Settings(AsDispatch(settings.get()).get()), S_OK);
         EXPECT_EQ(DisplayUnit(f.StageFormat(f.upper.get()).get()), "ft");
         EXPECT_EQ(Decimals(f.StageFormat(f.upper.get()).get()), 3);
         // The default of 3 is written back into the Settings child.
         EXPECT_EQ(Peek(stage.get(), Variant("Decimals")).lVal(), 3);  // stored as read
         ComPtr<ICollection> properties;
         f.StageOf(f.lower.get())->get_Properties(properties.put());
         EXPECT_EQ(properties.get(), stage.get());
         // Empty, unconvertible or out-of-range values leave what the column had.
         for (const Variant& unit : {Variant(""), Variant("kg"), Variant("nonsense")}) {
           Put(stage.get(), "DisplayUnit", unit);
           // 40 decimals is out of range, so the 3 already set stays.
           Put(stage.get(), "Decimals", Variant(LONG{40}));
           ASSERT_EQ(f->put_Settings(AsDispatch(settings.get()).get()), S_OK);
           EXPECT_EQ(DisplayUnit(f.StageFormat(f.upper.get()).get()), "ft");
           EXPECT_EQ(Decimals(f.StageFormat(f.upper.get()).get()), 3);
         }
         // A Decimals that is not a number does not make put_Settings fail.
         Put(stage.get(), "Decimals", Variant("many"));
         ASSERT_EQ(f->put_Settings(AsDispatch(settings.get()).get()), S_OK);
         VARIANT_BOOL merged = VARIANT_FALSE;
         // The merge builds Results table 0, whose "Stage" column takes the display unit from
         // Settings.
         ASSERT_EQ(f->MergeData(&merged), S_OK);
         auto results = TableAt(ResultsOf(f.page.get()).get(), 0);
         ComPtr<IColumnFormat> format;
         RequireColumn(results.get(), "Stage")->get_Format(format.put());
         EXPECT_EQ(DisplayUnit(format.get()), "ft");
         // The format object fetched before this put is the one that changes, so Settings reach
         // Results' existing table too.
         Put(stage.get(), "Decimals", Variant(LONG{1}));
         ASSERT_EQ(f->put_Settings(AsDispatch(settings.get()).get()), S_OK);
         EXPECT_EQ(Decimals(format.get()), 1);  // Results' table too
       }},
      {"a new page takes Settings before it has any table",
       [](SourcesFixture&) {
         // Settings given to an empty page, and given again once a source without tables exists,
         // still succeed when there is no column to format.
         auto page = NewPage();
         auto settings = Create<ICollection>(base::kClsidCollection);
         Put(Child(settings.get(), "Stage").get(), "DisplayUnit", Variant("ft"));
         EXPECT_EQ(page->put_Settings(AsDispatch(settings.get()).get()), S_OK);
         EXPECT_EQ(page->AddSource("empty", AsDispatch(Session(nullptr).get()).get()), S_OK);
         EXPECT_EQ(page->put_Settings(AsDispatch(settings.get()).get()), S_OK);
       }},
      {"Settings and Results refuse objects of another kind and keep what they held",
       [](SourcesFixture& f) {
         auto settings = SettingsOf(f.page.get());
         auto results = ResultsOf(f.page.get());
         auto table = Table({{"Stage", "m", "DOUBLE", {1.0}}});
         // Both null and a bare table are refused by both setters, and the objects held before
         // stay in place.
         for (IDispatch* object :
              {static_cast<IDispatch*>(nullptr), AsDispatch(table.get()).get()}) {
           EXPECT_EQ(f->put_Settings(object), E_INVALIDARG);
           EXPECT_EQ(f->put_Results(object), E_INVALIDARG);
         }
         EXPECT_EQ(SettingsOf(f.page.get()).get(), settings.get());
         EXPECT_EQ(ResultsOf(f.page.get()).get(), results.get());
         // A source whose table has only "Stage" can still be added and merged.
         EXPECT_EQ(f->AddSource("b", AsDispatch(Session(table.get()).get()).get()), S_OK);
         VARIANT_BOOL merged = VARIANT_FALSE;
         EXPECT_EQ(f->MergeData(&merged), S_OK);
         auto other = Session(nullptr);
         // A data session is accepted as Results and becomes the object ResultsOf returns.
         EXPECT_EQ(f->put_Results(AsDispatch(other.get()).get()), S_OK);
         EXPECT_EQ(ResultsOf(f.page.get()).get(), other.get());
       }},
  };
  for (const Case& c : cases) {
    // Labels any failure with the case's description.
    SCOPED_TRACE(c.what);
    SourcesFixture f;
    ASSERT_TRUE(f.page);
    c.check(f);
  }
}

}  // namespace
}  // namespace tessaronlib
