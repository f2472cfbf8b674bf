// The collection's XML and INI files: exact round trips, hand-written files, and damaged
// files that must answer FALSE and leave the collection as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "base/collection.h"
#include "base/type_library.h"
#include "com/error_info.h"
#include "com/runtime.h"
#include "fs/failing_calls.h"
#include "testing/test_env.h"

namespace {

// EXPECT_TRUE records a failure but the test goes on, so a null pointer can still come back.
ComPtr<ICollection> NewCollection() {
  auto c = CreateComObject<ICollection>(base::kClsidCollection);
  EXPECT_TRUE(c);
  return c;
}

// GetOrAddChild fills `child` through put(), and Check sees the call's result.
ComPtr<ICollection> Child(ICollection* c, const std::string& name) {
  ComPtr<ICollection> child;
  Check<ICollection>(c->GetOrAddChild(name, child.put()));
  return child;
}

void Put(ICollection* c, const std::string& name, const Variant& v) {
  Check<ICollection>(c->Add(name, v));
}

// Values equal in type and content; NaN equals NaN and -0.0 differs from 0.0.
bool SameValue(const Variant& a, const Variant& b) {
  if (a.vt() != b.vt()) return false;
  // A date is a double too, so dates get the same NaN and sign rules as R8 values.
  if (a.vt() == VT_R8 || a.vt() == VT_DATE) {
    const double x = a.vt() == VT_R8 ? a.dblVal() : a.date();
    const double y = b.vt() == VT_R8 ? b.dblVal() : b.date();
    // NaN never compares equal under ==, so two NaNs count as the same value here.
    if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
    // -0.0 == 0.0 holds under ==, so the sign bit is compared as well.
    return x == y && std::signbit(x) == std::signbit(y);
  }
  // Every other type falls back to Variant's own equality.
  return a == b;
}

// Describes the first difference between two trees, or "" when they are identical.
std::string Difference(ICollection* a, ICollection* b, const std::string& path = "/") {
  LONG na = 0, nb = 0;
  a->get_Count(&na);
  b->get_Count(&nb);
  // Counts are compared first, so the loop below stays within both trees.
  if (na != nb) return path + ": " + std::to_string(na) + " vs " + std::to_string(nb) + " items";
  for (LONG i = 0; i < na; ++i) {
    // Positions are built from indices, e.g. "/3" for the fourth item of the root and "/3/0" for
    // the first item of that child.
    const std::string where = path + std::to_string(i);
    std::string name_a, name_b;
    a->get_Name(i, &name_a);
    b->get_Name(i, &name_b);
    if (name_a != name_b) return where + ": name \"" + name_a + "\" vs \"" + name_b + "\"";
    VARIANT_BOOL ca = VARIANT_FALSE, cb = VARIANT_FALSE;
    a->IsCollection(Variant(i), &ca);
    b->IsCollection(Variant(i), &cb);
    if (ca != cb) return where + ": child vs value";
    // A child on both sides is compared recursively and its first difference is returned; only
    // items that are values reach the value check.
    if (ca) {
      ComPtr<ICollection> child_a, child_b;
      a->get_Child(Variant(i), child_a.put());
      b->get_Child(Variant(i), child_b.put());
      const std::string d = Difference(child_a.get(), child_b.get(), where + "/");
      if (!d.empty()) return d;
      continue;
    }
    Variant va, vb;
    a->get_Item(Variant(i), &va);
    b->get_Item(Variant(i), &vb);
    // Only the two types are reported, since some values have no readable text.
    if (!SameValue(va, vb))
      return where + ": values differ (type " + std::to_string(va.vt()) + " vs " +
             std::to_string(vb.vt()) + ")";
  }
  return "";
}

// A tree with every value type, awkward names and texts, unnamed items, duplicate names,
// values after children, and nesting three deep.
ComPtr<ICollection> RichTree() {
  auto root = NewCollection();
  Put(root.get(), "Text", Variant("plain text"));
  Put(root.get(), "Awkward", Variant("  blanks, \"quotes\", <tags> & ; # = : [x] \\ \t tab"));
  Put(root.get(), "Lines", Variant("one\ntwo\r\nthree\rfour"));
  // The length 8 keeps the embedded NUL and the byte after it; built from a plain char pointer the
  // text would stop at the NUL.
  Put(root.get(), "Control", Variant(std::string("nul\0and\x01", 8)));
  Put(root.get(), "Bytes", Variant(std::string("\xFF\xFE not UTF-8")));
  Put(root.get(), "Unicode", Variant("Durchfluss m\xC2\xB3/s \xE2\x80\x94 \xF0\x9F\x8C\x8A"));
  Put(root.get(), "Empty text", Variant(""));
  Put(root.get(), "I2", Variant::I2(-32768));
  Put(root.get(), "I4", Variant::I4(std::numeric_limits<LONG>::min()));
  Put(root.get(), "UI1", Variant::UI1(255));
  Put(root.get(), "R8", Variant(0.1));
  Put(root.get(), "R8 big", Variant(-1.7976931348623157e308));
  Put(root.get(), "R8 tiny", Variant(4.9e-324));
  Put(root.get(), "R8 negative zero", Variant(-0.0));
  Put(root.get(), "R8 nan", Variant(std::numeric_limits<double>::quiet_NaN()));
  Put(root.get(), "R8 inf", Variant(-std::numeric_limits<double>::infinity()));
  Put(root.get(), "Date", Variant::Date(39288.6251157407));
  Put(root.get(), "True", Variant(true));
  Put(root.get(), "False", Variant(false));
  Put(root.get(), "Nothing", Variant());
  Put(root.get(), "Null", Variant::Null());
  // Two unnamed items in a row, so an empty name must be written and read back as such.
  Put(root.get(), "", Variant("unnamed"));
  Put(root.get(), "", Variant::I4(7));
  // Add appends, so the root now holds two items named "Text".
  Put(root.get(), "Text", Variant("same name again"));

  // The name holds "/", brackets and quotes, which the INI form also uses for section paths, so
  // none of them may be read as structure.
  auto level1 = Child(root.get(), "Level 1/with [odd] \"name\"");
  Put(level1.get(), "x", Variant(1.0));
  auto level2 = Child(level1.get(), "");
  Put(level2.get(), "", Variant("unnamed in unnamed"));
  // A name that begins like an index step, as in "[Columns/#1]", which must stay a name.
  auto level3 = Child(level2.get(), "#3");
  Put(level3.get(), "deepest", Variant::I2(3));
  // A child with no items at all.
  Child(level3.get(), "empty child");
  // Values after a nested child, so a load must return to the outer collection before adding them.
  Put(level2.get(), "after level 3", Variant(true));
  Put(level1.get(), "after level 2", Variant("tail"));

  // Two children of one name, and an unnamed child of the root.
  Put(Child(root.get(), "Dup").get(), "n", Variant::I4(1));
  // Built apart and added with AddChild, then renamed at the last index, so the root holds a
  // second child whose name differs from "Dup" only in case; names match ignoring case in the
  // streamed test, so GetOrAddChild("dup") is not relied on to add one.
  ComPtr<ICollection> dup2 = NewCollection();
  Check<ICollection>(dup2->Add("n", Variant::I4(2)));
  Check<ICollection>(root->AddChild(dup2.get()));
  LONG count = 0;
  root->get_Count(&count);
  Check<ICollection>(root->put_Name(count - 1, "dup"));
  // An unnamed child whose only key is "=", the INI separator between key and value.
  Put(Child(root.get(), "").get(), "=", Variant("key is an equals sign"));
  // A value after all the root's children.
  Put(root.get(), "Last", Variant::UI1(0));
  return root;
}

// Any nonzero value counts as true, not only VARIANT_TRUE.
bool Ok(VARIANT_BOOL b) { return b != VARIANT_FALSE; }

TEST(CollectionFilesTest, XmlRoundTripIsExact) {
  auto tree = RichTree();
  VARIANT_BOOL ok = VARIANT_FALSE;
  // SaveNamed stores under the settings folder of the app, and LoadNamed finds the file again from
  // the same two names.
  Check<ICollection>(tree->SaveNamed("Tessaron", "Tree.conf", &ok));
  ASSERT_TRUE(Ok(ok));

  auto named = NewCollection();
  Check<ICollection>(named->LoadNamed("Tessaron", "Tree.conf", &ok));
  ASSERT_TRUE(Ok(ok));
  EXPECT_EQ(Difference(tree.get(), named.get()), "");

  // The same file opened by its full path must give the same tree, which also shows where named
  // settings are kept.
  const std::string path = testenv::Root() + "/config/Tessaron/Tree.conf";
  ASSERT_TRUE(std::filesystem::exists(path)) << "settings live under XDG_CONFIG_HOME";
  auto by_path = NewCollection();
  Check<ICollection>(by_path->Load(path, &ok));
  ASSERT_TRUE(Ok(ok));
  EXPECT_EQ(Difference(tree.get(), by_path.get()), "");
}

TEST(CollectionFilesTest, IniRoundTripIsExact) {
  auto tree = RichTree();
  VARIANT_BOOL ok = VARIANT_FALSE;
  Check<ICollection>(tree->SaveIni("tree.ini", &ok));
  ASSERT_TRUE(Ok(ok));
  auto loaded = NewCollection();
  Check<ICollection>(loaded->LoadIni("tree.ini", &ok));
  // On failure the file's text is printed, to show which line the loader refused.
  ASSERT_TRUE(Ok(ok)) << testenv::ReadFile("tree.ini");
  EXPECT_EQ(Difference(tree.get(), loaded.get()), "") << testenv::ReadFile("tree.ini");

  // A first key that begins like a byte-order mark is still a key.
  auto bom = NewCollection();
  Put(bom.get(), "\xEF\xBB\xBFkey", Variant("v"));
  Check<ICollection>(bom->SaveIni("bom.ini", &ok));
  // `loaded` still holds the rich tree here; an empty difference afterwards shows that a load
  // replaces what the collection held instead of merging.
  Check<ICollection>(loaded->LoadIni("bom.ini", &ok));
  ASSERT_TRUE(Ok(ok));
  EXPECT_EQ(Difference(bom.get(), loaded.get()), "");
}

TEST(CollectionFilesTest, HandWrittenFilesLoad) {
  // Checks entity decoding, padding around a typed number, a comment, an unnamed collection and an
  // unnamed bool value.
  const std::string xml = testenv::WriteFile("hand.tqx", R"(<?xml version="1.0"?>
<!-- a measurement file -->
<collection>
  <value name="Instrument">Sensor &amp; Co</value>
  <value name="Decimals" type="i4"> 3 </value>
  <collection name="Measurements">
    <collection>
      <value name="Stage" type="r8">1.25</value>
      <value type="bool">true</value>
    </collection>
  </collection>
</collection>
)");
  // Checks a comment line, blanks around "=", a ":i4" type suffix and a quoted value that keeps
  // its blanks; "[Columns/1]" makes a child named "1", and "[Columns/#1]" addresses index 1 of
  // Columns, which equals its count of one item there, so a second, unnamed child is appended.
  const std::string ini = testenv::WriteFile("hand.ini", R"(; an import template
TemplateName = Default
Decimals:i4 = 3
[Columns]
[Columns/1]
FieldName=Stage
[Columns/#1]
FieldName=" padded "
)");
  // Both files share the Decimals check; the rest differs per format.
  for (const auto& [path, is_ini] : {std::pair{xml, false}, std::pair{ini, true}}) {
    auto c = NewCollection();
    VARIANT_BOOL ok = VARIANT_FALSE;
    Check<ICollection>(is_ini ? c->LoadIni(path, &ok) : c->Load(path, &ok));
    ASSERT_TRUE(Ok(ok)) << path;
    Variant v;
    Check<ICollection>(c->get_Item(Variant("Decimals"), &v));
    EXPECT_EQ(v, Variant::I4(3));
    if (!is_ini) {
      Check<ICollection>(c->get_Item(Variant("Instrument"), &v));
      EXPECT_EQ(v, Variant("Sensor & Co"));
      auto m = Child(Child(c.get(), "Measurements").get(), "");
      ComPtr<ICollection> first;
      // The first item of Measurements is the unnamed collection, found by index 0.
      Check<ICollection>(Child(c.get(), "Measurements")->get_Child(Variant(LONG{0}), first.put()));
      ASSERT_TRUE(first);
      Check<ICollection>(first->get_Item(Variant("Stage"), &v));
      EXPECT_EQ(v, Variant(1.25));
      // The bool has no name, so it is read by its index, 1, after Stage.
      Check<ICollection>(first->get_Item(Variant(LONG{1}), &v));
      EXPECT_EQ(v, Variant(true));
    } else {
      Check<ICollection>(c->get_Item(Variant("TemplateName"), &v));
      EXPECT_EQ(v, Variant("Default"));
      auto columns = Child(c.get(), "Columns");
      LONG n = 0;
      columns->get_Count(&n);
      // Two children: "1" from its header and the one appended by "#1".
      ASSERT_EQ(n, 2);
      ComPtr<ICollection> second;
      Check<ICollection>(columns->get_Child(Variant(LONG{1}), second.put()));
      Check<ICollection>(second->get_Item(Variant("FieldName"), &v));
      EXPECT_EQ(v, Variant(" padded "));
      Check<ICollection>(Child(columns.get(), "1")->get_Item(Variant("FieldName"), &v));
      EXPECT_EQ(v, Variant("Stage"));
    }
  }
}

// A collection holding one item, to show that failed loads leave it alone.
class FailedLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    target_ = NewCollection();
    // The one item every failed load must leave in place.
    Check<ICollection>(target_->put_Item(Variant("kept"), Variant::I4(42)));
  }
  // Besides the count and the value, a put and a remove must still work, so a failed load leaves
  // the object usable.
  void ExpectUnchangedAndUsable(const std::string& what) {
    LONG n = 0;
    target_->get_Count(&n);
    EXPECT_EQ(n, 1) << what;
    Variant v;
    target_->get_Item(Variant("kept"), &v);
    EXPECT_EQ(v, Variant::I4(42)) << what;
    Check<ICollection>(target_->put_Item(Variant("more"), Variant(1.0)));
    Check<ICollection>(target_->Remove(Variant("more")));
  }
  ComPtr<ICollection> target_;
};

TEST_F(FailedLoadTest, EveryTruncationOfAnXmlFileAnswersFalse) {
  auto tree = RichTree();
  VARIANT_BOOL ok = VARIANT_FALSE;
  Check<ICollection>(tree->SaveNamed("Tessaron", "Full.conf", &ok));
  ASSERT_TRUE(Ok(ok));
  const std::string full = testenv::ReadFile(testenv::Root() + "/config/Tessaron/Full.conf");
  // Prefixes run from empty up to the text just before the last '>', so none of them is the
  // complete document; a file ending in ">\n" loses both its last two bytes in the longest prefix.
  const std::size_t last = full.rfind('>');
  ASSERT_NE(last, std::string::npos);
  for (std::size_t len = 0; len <= last; ++len) {
    const std::string path = testenv::WriteFile("cut.conf", full.substr(0, len));
    Check<ICollection>(target_->Load(path, &ok));
    // ASSERT stops at the first prefix that loads, naming its length.
    ASSERT_FALSE(Ok(ok)) << "prefix of " << len << " bytes loaded";
  }
  ExpectUnchangedAndUsable("after truncated files");
}

TEST_F(FailedLoadTest, MalformedXmlAnswersFalse) {
  std::string deep;
  // With the outer root these are 71 nested collections, deeper than the loader accepts.
  for (int i = 0; i < 70; ++i) deep += "<collection>";
  for (int i = 0; i < 70; ++i) deep += "</collection>";
  const std::pair<const char*, std::string> cases[] = {
      {"empty file", ""},
      {"entity declaration",
       "<!DOCTYPE c [<!ENTITY e \"x\">]><collection><value>&e;</value></collection>"},
      {"unknown entity", "<collection><value>&nbsp;</value></collection>"},
      {"unknown element", "<collection><item/></collection>"},
      {"unknown attribute", "<collection><value size=\"1\"/></collection>"},
      {"unknown type", "<collection><value type=\"i8\">1</value></collection>"},
      {"i4 out of range", "<collection><value type=\"i4\">2147483648</value></collection>"},
      {"ui1 negative", "<collection><value type=\"ui1\">-1</value></collection>"},
      {"r8 with a comma", "<collection><value type=\"r8\">1,5</value></collection>"},
      {"bad bool", "<collection><value type=\"bool\">yes</value></collection>"},
      {"text between items", "<collection>loose<value/></collection>"},
      {"mismatched end", "<collection><value></collection></value>"},
      {"two roots", "<collection/><collection/>"},
      {"bad hex", "<collection><value encoding=\"hex\">4G</value></collection>"},
      {"odd hex", "<collection><value hexname=\"414\"/></collection>"},
      {"invalid character reference", "<collection><value>&#1;</value></collection>"},
      {"raw control character", std::string("<collection><value>\x02</value></collection>")},
      {"invalid UTF-8", "<collection><value>\xC3(</value></collection>"},
      {"unclosed comment", "<collection><!-- </collection>"},
      {"duplicate attribute", "<collection><value name=\"a\" name=\"b\"/></collection>"},
      {"too deep", "<collection>" + deep + "</collection>"},
  };
  for (const auto& [what, content] : cases) {
    const std::string path = testenv::WriteFile("bad.conf", content);
    // `ok` starts TRUE so that only a load that writes FALSE passes.
    VARIANT_BOOL ok = VARIANT_TRUE;
    Check<ICollection>(target_->Load(path, &ok));
    EXPECT_FALSE(Ok(ok)) << what;
  }
  VARIANT_BOOL ok = VARIANT_TRUE;
  // A missing file answers FALSE like a damaged one.
  Check<ICollection>(target_->Load("no such file.conf", &ok));
  EXPECT_FALSE(Ok(ok));
  ExpectUnchangedAndUsable("after malformed files");
}

TEST_F(FailedLoadTest, MalformedIniAnswersFalse) {
  std::string deep = "[";
  // Gives "[a/a/.../a]" with 70 components; the separator goes only between them.
  for (int i = 0; i < 70; ++i) deep += (i ? "/" : "") + std::string("a");
  deep += "]";
  const std::pair<const char*, std::string> cases[] = {
      {"unterminated header", "[Columns\n"},
      {"entry without '='", "Key\n"},
      {"unknown type", "Key:i8=1\n"},
      {"i2 out of range", "Key:i2=40000\n"},
      {"not a number", "Key:r8=abc\n"},
      {"empty with a value", "Key:empty=x\n"},
      {"unterminated quote", "Key=\"abc\n"},
      {"text after a quote", "Key=\"abc\" d\n"},
      {"bad escape", "Key=\"\\q\"\n"},
      {"short hex escape", "Key=\"\\x4\"\n"},
      {"index beyond the items", "[#2]\n"},
      {"index of a value", "v=1\n[#0]\n"},
      {"empty component", "[a//b]\n"},
      {"text after a header", "[a] x\n"},
      {"control character", std::string("Key=a\x01\n")},
      {"too deep", deep + "\n"},
  };
  for (const auto& [what, content] : cases) {
    // The leading "First=1" keeps every file non-empty and gives the root one item, so "[#2]" lies
    // beyond the items and "[#0]" names a value.
    const std::string path = testenv::WriteFile("bad.ini", "First=1\n" + content);
    VARIANT_BOOL ok = VARIANT_TRUE;
    Check<ICollection>(target_->LoadIni(path, &ok));
    EXPECT_FALSE(Ok(ok)) << what;
  }
  ExpectUnchangedAndUsable("after malformed INI files");
}

TEST_F(FailedLoadTest, WhatIsNoCollectionFileIsRefusedAtOnce) {
  // A FIFO would block a reader until something writes to it; the load must refuse it without
  // opening it for reading.
  ASSERT_EQ(::mkfifo("fifo.ini", 0600), 0);
  std::filesystem::create_directory("folder.ini");
  // One byte beyond the bound, sparse: refused from its size, never read.
  std::filesystem::resize_file(testenv::WriteFile("huge.ini", ""), (std::uintmax_t{256} << 20) + 1);
  for (const std::string& path :
       {std::string("fifo.ini"), std::string("folder.ini"), testenv::Root() + "/huge.ini"}) {
    VARIANT_BOOL ok = VARIANT_TRUE;
    // Both formats are tried on each path, so both refuse it.
    Check<ICollection>(target_->LoadIni(path, &ok));
    EXPECT_FALSE(Ok(ok)) << path;
    Check<ICollection>(target_->Load(path, &ok));
    EXPECT_FALSE(Ok(ok)) << path;
  }
  ExpectUnchangedAndUsable("after files of other kinds");
}

// A sink that notes each item (index/count name: value, or the child's item count) and what
// the tree holds when the first comes; it fails at item `fail_at`.
struct NotingSink : ICollectionItemSink {
  // Answers only for IUnknown and the sink interface, and hands out itself.
  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (iid != IUnknown::kIid && iid != ICollectionItemSink::kIid) return E_NOINTERFACE;
    *out = this;
    return S_OK;
  }
  // A fixed count: the sink lives on the stack for the whole load and is never freed through
  // Release.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT TakeItem(LONG index, LONG count, const std::string& name, ICollection* child,
                   const Variant& value) override {
    // The snapshot at the first item records how the tree differs from the expected one at that
    // moment; "" means they match.
    if (index == 0 && tree) tree_at_first = Difference(tree, expected_tree);
    std::string text;
    if (child) {
      LONG n = 0;
      child->get_Count(&n);
      text = "child of " + std::to_string(n);
    } else {
      VariantToString(value, &text);
    }
    // Entries read like "0/3 x: 7", or "1/3 : child of 2" for a child with two items.
    noted.push_back(std::to_string(index) + "/" + std::to_string(count) + " " + name + ": " + text);
    // The default -1 never matches an index, so the sink then accepts every item.
    return index == fail_at ? E_FAIL : S_OK;
  }
  std::vector<std::string> noted;
  ICollection* tree = nullptr;
  ICollection* expected_tree = nullptr;
  // Stays "not called" when no first item arrives or no tree was given.
  std::string tree_at_first = "not called";
  LONG fail_at = -1;
};

TEST(CollectionFilesTest, AStreamedLoadHandsTheItemsOfOneCollectionOn) {
  const std::string path = testenv::WriteFile("streamed.xml", R"(<collection>
  <value name="Before">1</value>
  <collection name="M"><value>not a child</value>
    <collection>
      <collection name="rows"><value name="x" type="i4">7</value>
        <collection><value name="a">1</value><value name="b">2</value></collection>
        <collection/>
      </collection>
      <collection name="ROWS"><collection/></collection>
    </collection>
  </collection>
  <value name="After">2</value>
</collection>)");
  // The tree the sink finds: every item but the rows, in place.
  const auto expected = NewCollection();
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(expected->Load(testenv::WriteFile(
                               "expected.xml",
                               "<collection><value name=\"Before\">1</value>"
                               "<collection name=\"M\"><value>not a child</value>"
                               "<collection><collection name=\"rows\"/>"
                               "<collection name=\"ROWS\"><collection/></collection></collection>"
                               "</collection><value name=\"After\">2</value></collection>"),
                           &ok),
            S_OK);
  ASSERT_TRUE(ok);
  // The streamed load is a second interface of the same collection, fetched with QueryAs.
  const auto streamed = [&](ICollection* c) {
    auto load = QueryAs<ICollectionStreamedLoad>(c);
    EXPECT_TRUE(load);
    return load;
  };

  const struct {
    const char* what;
    const char* items_of;
    std::vector<std::string> noted;
  } cases[] = {
      {"the first child of the name, ignoring case",
       "m/#1/Rows",
       {"0/3 x: 7", "1/3 : child of 2", "2/3 : child of 0"}},
      {"an index that is a value names nothing", "M/#0/rows", {}},
      {"a name without a child", "M/#1/none", {}},
  };
  for (const auto& c : cases) {
    auto tree = NewCollection();
    NotingSink sink;
    sink.tree = tree.get();
    sink.expected_tree = expected.get();
    ok = VARIANT_FALSE;
    ASSERT_EQ(streamed(tree.get())->LoadStreamed(path, c.items_of, &sink, &ok), S_OK) << c.what;
    EXPECT_TRUE(ok) << c.what;
    EXPECT_EQ(sink.noted, c.noted) << c.what;
    // Only when items were streamed are the snapshot and the final tree checked.
    if (!c.noted.empty()) {
      EXPECT_EQ(sink.tree_at_first, "") << c.what;
      EXPECT_EQ(Difference(tree.get(), expected.get()), "") << c.what;
    }
  }
  // Without a streamed collection the load is a Load.
  auto whole = NewCollection(), loaded = NewCollection();
  NotingSink none;
  // "none" names no child, so the sink gets nothing and the whole tree is kept as a plain Load
  // would keep it.
  ASSERT_EQ(streamed(whole.get())->LoadStreamed(path, "M/#1/none", &none, &ok), S_OK);
  ASSERT_EQ(loaded->Load(path, &ok), S_OK);
  EXPECT_EQ(Difference(whole.get(), loaded.get()), "");

  // A failing sink, a file damaged after the items and a path without steps load nothing:
  // the collection keeps what it held.
  const std::string damaged = testenv::WriteFile(
      "damaged.xml", R"(<collection><collection name="rows"><collection/></collection><value>)");
  const struct {
    const char* what;
    std::string path;
    const char* items_of;
    LONG fail_at;
    std::size_t noted;
  } failures[] = {
      {"the sink fails at its second item", path, "M/#1/rows", 1, 2},
      {"damage after the items", damaged, "rows", -1, 0},
      {"an empty step", path, "M//rows", -1, 0},
      {"no steps", path, "", -1, 0},
  };
  for (const auto& f : failures) {
    auto tree = NewCollection();
    Put(tree.get(), "kept", Variant("yes"));
    NotingSink sink;
    sink.fail_at = f.fail_at;
    // `ok` starts TRUE so that each failure must write FALSE.
    ok = VARIANT_TRUE;
    ASSERT_EQ(streamed(tree.get())->LoadStreamed(f.path, f.items_of, &sink, &ok), S_OK) << f.what;
    EXPECT_FALSE(ok) << f.what;
    EXPECT_EQ(sink.noted.size(), f.noted) << f.what;
    LONG count = 0;
    tree->get_Count(&count);
    // One item means "kept" survived and nothing from the file was added.
    EXPECT_EQ(count, 1) << f.what;
  }
}

TEST(CollectionFilesTest, SavesKeepTheModeAndReplaceTheFileALinkNames) {
  auto c = NewCollection();
  Put(c.get(), "Key", Variant("first"));
  VARIANT_BOOL ok = VARIANT_FALSE;
  Check<ICollection>(c->SaveIni("private.ini", &ok));
  ASSERT_TRUE(Ok(ok));
  // A mode that differs from what a new file would get, so the check below shows the save kept it.
  ASSERT_EQ(::chmod("private.ini", 0600), 0);
  std::filesystem::create_symlink("private.ini", "link.ini");
  Check<ICollection>(c->put_Item(Variant("Key"), Variant("second")));
  // Saving through the link must replace the file it names and leave the link itself a link.
  Check<ICollection>(c->SaveIni("link.ini", &ok));
  ASSERT_TRUE(Ok(ok));
  EXPECT_TRUE(std::filesystem::is_symlink("link.ini"));
  // The exact text also shows the INI form of a plain string: key, "=", value, newline.
  EXPECT_EQ(testenv::ReadFile("private.ini"), "Key=second\n");
  EXPECT_EQ(std::filesystem::status("private.ini").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A save of what the file holds already leaves the file itself (a replacing write makes a
// new one); a changed tree replaces it.
TEST(CollectionFilesTest, ASaveOfTheSameTextLeavesTheFile) {
  auto c = NewCollection();
  Put(c.get(), "Key", Variant("first"));
  VARIANT_BOOL ok = VARIANT_FALSE;
  Check<ICollection>(c->SaveIni("same.ini", &ok));
  ASSERT_TRUE(Ok(ok));
  struct stat first {};
  ASSERT_EQ(::stat("same.ini", &first), 0);
  ok = VARIANT_FALSE;
  Check<ICollection>(c->SaveIni("same.ini", &ok));
  EXPECT_TRUE(Ok(ok));
  struct stat again {};
  ASSERT_EQ(::stat("same.ini", &again), 0);
  // The same inode means the file was not replaced.
  EXPECT_EQ(again.st_ino, first.st_ino);

  Check<ICollection>(c->put_Item(Variant("Key"), Variant("second")));
  Check<ICollection>(c->SaveIni("same.ini", &ok));
  ASSERT_TRUE(Ok(ok));
  struct stat changed {};
  ASSERT_EQ(::stat("same.ini", &changed), 0);
  // Changed text goes through the replacing write, so the name now points to a new inode.
  EXPECT_NE(changed.st_ino, first.st_ino);
  EXPECT_EQ(testenv::ReadFile("same.ini"), "Key=second\n");
}

TEST(CollectionFilesTest, ASaveLeavesOneWholeFileWhicheverCallFails) {
  std::filesystem::create_directory("faults");
  auto c = NewCollection();
  Put(c.get(), "Version", Variant("1.21"));
  // The helper gets the path, the text the file holds before the save, and a save that reports its
  // result.
  fs::testing::ExpectEachFailingCallLeavesOneWholeFile(
      "faults/settings.ini", "Version=1.20\n", [&] {
        VARIANT_BOOL ok = VARIANT_FALSE;
        Check<ICollection>(c->SaveIni("faults/settings.ini", &ok));
        return Ok(ok);
      });
}

TEST(CollectionFilesTest, FailedSaveLeavesTheOldFile) {
  std::filesystem::create_directory("save");
  auto good = NewCollection();
  Check<ICollection>(good->put_Item(Variant("Version"), Variant("1.21")));
  VARIANT_BOOL ok = VARIANT_FALSE;
  Check<ICollection>(good->SaveIni("save/settings.ini", &ok));
  ASSERT_TRUE(Ok(ok));
  const std::string before = testenv::ReadFile("save/settings.ini");

  // An object value other than a collection has no file form.
  auto holder = NewCollection();
  // The value is the good collection seen only as an IDispatch.
  Check<ICollection>(holder->put_Item(
      Variant("Object"), Variant(static_cast<IDispatch*>(good.As<IDispatch>().get()))));
  // The save fails as a whole; no partial file takes the old one's place.
  Check<ICollection>(holder->SaveIni("save/settings.ini", &ok));
  EXPECT_FALSE(Ok(ok));
  // A folder that does not exist makes the save fail too.
  Check<ICollection>(good->SaveIni("save/missing folder/settings.ini", &ok));
  EXPECT_FALSE(Ok(ok));
  EXPECT_EQ(testenv::ReadFile("save/settings.ini"), before);
  // One entry left in "save" means neither failed save left a temporary file there.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("save"),
                          std::filesystem::directory_iterator()),
            1)
      << "no temporary file is left behind";
}

TEST(CollectionFilesTest, SettingsNamesStayInsideTheSettingsFolder) {
  auto c = NewCollection();
  // `ok` starts TRUE so each refusal must write FALSE.
  VARIANT_BOOL ok = VARIANT_TRUE;
  // Parent steps, empty names and a backslash path are each refused for both saves and loads.
  for (const auto& [app, file] :
       {std::pair{"..", "x.conf"}, std::pair{"Tessaron", "../x.conf"}, std::pair{"", "x.conf"},
        std::pair{"Tessaron", ""}, std::pair{"Tessaron", "..\\x.conf"}}) {
    Check<ICollection>(c->SaveNamed(app, file, &ok));
    EXPECT_FALSE(Ok(ok)) << app << " " << file;
    Check<ICollection>(c->LoadNamed(app, file, &ok));
    EXPECT_FALSE(Ok(ok)) << app << " " << file;
  }
}

}  // namespace
