/*
 * Tests CollectionRef's editing calls, its binary form and the counted strings that form is built
 * from. The tree tests cover several things: that a written tree reads back with the same item
 * types, that the bytes match the layout pieced together with tree_bytes helpers, that hand-made
 * forms with odd but allowed bytes are accepted, and that damaged, truncated or too deeply nested
 * forms are refused. Bytes and Read wrap a test string as the span ReadTree consumes.
 */
#include "keslib/collection_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keslib/tree_bytes_test_util.h"

namespace KesLib {
namespace {

// The span points into `s` and copies nothing, so the string must outlive every read through it.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

using testenv::tree_bytes::Str;
using testenv::tree_bytes::U16;
using testenv::tree_bytes::U32;
using testenv::tree_bytes::Value;

// Only success is reported; how far the span advanced is dropped, which the tests that check for
// leftover bytes do not use.
bool Read(CollectionRef* tree, const std::string& bytes) {
  auto in = Bytes(bytes);
  return tree->ReadTree(&in);
}

TEST(CollectionRefTest, Operations) {
  CollectionRef tree;
  tree.SetValue("Depth", Variant(1.5));
  tree.SetValue("depth", Variant(2.5));  // same name ignoring case: replaced
  tree.SetValue("", Variant(LONG{7}));   // an empty name always appends
  tree.SetValue("", Variant(LONG{8}));
  ASSERT_EQ(tree.Count(), 3);
  EXPECT_EQ(tree.FindItem("DEPTH"), 0);
  EXPECT_EQ(tree.FindItem(""), -1);
  EXPECT_EQ(tree.FindItem("none"), -1);
  EXPECT_EQ(tree.GetValueAt(0), Variant(2.5));
  EXPECT_EQ(tree.GetValueAt(2), Variant(LONG{8}));
  EXPECT_TRUE(tree.GetValueAt(3).IsNull());
  EXPECT_TRUE(tree.GetValueAt(-1).IsNull());

  CollectionRef child;
  child.AppendValue(Variant("inner"));
  tree.InsertChild(1, "Points", child);
  tree.InsertChild(9, "Lost", child);  // outside: nothing
  ASSERT_EQ(tree.Count(), 4);
  EXPECT_EQ(tree.ItemAt(1).name, "Points");
  EXPECT_TRUE(tree.GetValueAt(1).IsNull());
  auto got = tree.GetChildAt(1);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->data().get(), child.data().get());  // shared, not copied
  EXPECT_EQ(child.data()->RefCount(), 3);            // child, the item, got
  EXPECT_FALSE(tree.GetChildAt(0));

  tree.SetValueAt(1, Variant("flat"));  // replaces the value and drops the child
  EXPECT_FALSE(tree.GetChildAt(1));
  // The two references left belong to `child` and to `got`, which is still alive in this scope.
  EXPECT_EQ(child.data()->RefCount(), 2);
  tree.SetValueAt(tree.Count(), Variant(true));  // appends
  tree.SetValueAt(99, Variant(true));            // nothing
  // Four items plus the one appended at index Count; index 99 added nothing.
  EXPECT_EQ(tree.Count(), 5);
}

TEST(CollectionTreeFormatTest, RoundTrip) {
  CollectionRef tree;
  tree.SetValue("Nbytes", Variant::UI1(200));
  tree.SetValue("Short", Variant::I2(-12));
  tree.SetValue("ChannelType", Variant(LONG{-1}));
  tree.SetValue("Offset", Variant(0.1));
  tree.SetValue("Big", Variant(612345.678901234));
  tree.SetValue("Name", Variant("Gauge 3, left bank"));
  tree.SetValue("Flag", Variant(true));
  tree.SetValue("When", Variant::Date(45000.5));
  CollectionRef points, point;
  point.SetValue("x", Variant(-1.25e-7));
  points.AppendChild("", point);
  points.AppendChild("", point);
  tree.AppendChild("Points", points);
  tree.AppendChild("Equations", CollectionRef());

  std::string bytes;
  ASSERT_TRUE(tree.WriteTree(&bytes));
  CollectionRef back;
  // An item placed before reading shows whether ReadTree empties the tree first: the count check
  // below fails if it stays.
  back.SetValue("stale", Variant(1.0));
  auto in = Bytes(bytes);
  ASSERT_TRUE(back.ReadTree(&in));
  // The whole form was consumed, so the reader and writer agree on where the tree ends.
  EXPECT_TRUE(in.empty());
  ASSERT_EQ(back.Count(), tree.Count());
  for (std::int32_t i = 0; i < tree.Count(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back.ItemAt(i).name, tree.ItemAt(i).name);
    EXPECT_EQ(back.ItemAt(i).value.vt(), tree.ItemAt(i).value.vt());
    EXPECT_EQ(back.ItemAt(i).value, tree.ItemAt(i).value);
    EXPECT_EQ(static_cast<bool>(back.ItemAt(i).child), static_cast<bool>(tree.ItemAt(i).child));
  }
  // FindItem ignores ASCII case, so "points" finds the item named "Points".
  const auto back_points = back.GetChildAt(back.FindItem("points"));
  ASSERT_TRUE(back_points);
  ASSERT_EQ(back_points->Count(), 2);
  EXPECT_EQ(back_points->GetChildAt(1)->GetValueAt(0), Variant(-1.25e-7));
  // The empty "Equations" child comes back as a child with zero items, not as a value item.
  EXPECT_EQ(back.GetChildAt(back.Count() - 1)->Count(), 0);
}

TEST(CollectionTreeFormatTest, ByteLayout) {
  CollectionRef tree;
  tree.SetValue("Skipped", Variant());
  tree.SetValue("AlsoSkipped", Variant::Null());
  tree.SetValue("Offset", Variant(2.5));
  CollectionRef child;
  child.SetValue("x", Variant(LONG{3}));
  tree.AppendChild("C", child);
  std::string bytes;
  ASSERT_TRUE(tree.WriteTree(&bytes));
  // The count is 2 because the empty and null values are neither written nor counted. A value item
  // is its name, a zero hasChild byte, a 16-bit type and the value as a counted string. A child
  // item is its name, byte 1, the child's count and items, then a 16-bit zero and an empty string.
  const std::string expected = U32(2) + Value("Offset", 5, "2.5") + Str("C") + '\x01' + U32(1) +
                               Value("x", 3, "3") + U16(0) + Str("");
  EXPECT_EQ(bytes, expected);
}

TEST(CollectionTreeFormatTest, ReadsHandWrittenForms) {
  // Any non-zero hasChild byte means a child; a negative count reads as no items; the text
  // ends at its first NUL; the last byte of a string is its terminator whatever it holds.
  const std::string bytes = U32(4) + Value("Top", 5, "-0.125") + Str("Kid") + '\x07' +
                            U32(0xFFFFFFFF) + U16(0) + Str("") + U32(6) +
                            std::string("Cut\0xy", 6) + '\0' + U16(8) + U32(4) + "abcZ" + U32(0) +
                            '\0' + U16(17) + Str("255");
  CollectionRef tree;
  ASSERT_TRUE(Read(&tree, bytes));
  ASSERT_EQ(tree.Count(), 4);
  EXPECT_EQ(tree.GetValueAt(0), Variant(-0.125));
  ASSERT_TRUE(tree.GetChildAt(1));
  // hasChild 7 still makes a child, and the count 0xFFFFFFFF leaves it with no items.
  EXPECT_EQ(tree.GetChildAt(1)->Count(), 0);
  // The six name bytes "Cut\0xy" stop at their first NUL, so "xy" is dropped.
  EXPECT_EQ(tree.ItemAt(2).name, "Cut");
  // The length 4 covers "abcZ", and the Z stands in the terminator's place, which leaves "abc".
  EXPECT_EQ(tree.GetValueAt(2), Variant("abc"));
  // A zero length is read as an empty name, not as damage.
  EXPECT_EQ(tree.ItemAt(3).name, "");
  EXPECT_EQ(tree.GetValueAt(3), Variant::UI1(255));
}

TEST(CollectionTreeFormatTest, RefusesDamage) {
  CollectionRef sample;
  sample.SetValue("a", Variant(1.0));
  CollectionRef kid;
  kid.SetValue("b", Variant("text"));
  sample.AppendChild("k", kid);
  std::string valid;
  ASSERT_TRUE(sample.WriteTree(&valid));
  // Every truncation fails; none crashes.
  for (std::size_t n = 0; n < valid.size(); ++n) {
    CollectionRef tree;
    EXPECT_FALSE(Read(&tree, valid.substr(0, n))) << n;
  }
  const std::string damaged[] = {
      U32(0x7FFFFFFF),                           // count beyond the bytes
      U32(3) + Value("a", 5, "1"),               // fewer items than counted
      U32(1) + U32(0x7FFFFFF0) + "abc",          // name longer than the rest
      U32(1) + U32(0x80000000) + "abcdefghijk",  // negative length
      U32(1) + Value("a", 5, "one"),             // not a number
      U32(1) + Value("a", 5, "1,5"),             // not a number here
      U32(1) + Value("a", 9, "0"),               // no text form
      U32(1) + Value("a", 0x4005, "1"),          // unknown type
      U32(1) + Value("a", 3, "99999999999"),     // overflows its type
  };
  for (const std::string& bytes : damaged) {
    CollectionRef tree;
    EXPECT_FALSE(Read(&tree, bytes));
  }
}

// A chain of `depth` nested children below the root.
std::string Nested(int depth) {
  // For depth 2: U32(1) "n" 01, U32(1) "n" 01, then the innermost U32(0), then two trailers of
  // U16(0) and an empty string, one closing each child.
  std::string bytes;
  for (int i = 0; i < depth; ++i) bytes += U32(1) + Str("n") + '\x01';
  bytes += U32(0);
  for (int i = 0; i < depth; ++i) bytes += U16(0) + Str("");
  return bytes;
}

TEST(CollectionTreeFormatTest, NestingIsBounded) {
  CollectionRef tree;
  // Exactly kMaxTreeDepth levels still read; one more level fails.
  EXPECT_TRUE(Read(&tree, Nested(kMaxTreeDepth)));
  EXPECT_FALSE(Read(&tree, Nested(kMaxTreeDepth + 1)));
  EXPECT_FALSE(Read(&tree, Nested(100000)));

  // Writing is bounded the same way, so a tree that holds itself fails instead of recursing.
  CollectionRef deep;
  // `at` shares `deep`'s data, so appending through `at` grows `deep` itself.
  CollectionRef at = deep;
  for (int i = 0; i < kMaxTreeDepth + 1; ++i) {
    CollectionRef next;
    at.AppendChild("n", next);
    // `at` moves to the new empty child, so after the loop `deep` is kMaxTreeDepth + 1 levels
    // deep.
    at = next;
  }
  std::string out;
  EXPECT_FALSE(deep.WriteTree(&out));
  CollectionRef self;
  // The tree now holds a reference to itself through its own item, so its count cannot reach zero
  // while the cycle stands.
  self.AppendChild("me", self);
  out.clear();
  EXPECT_FALSE(self.WriteTree(&out));
  self.SetValueAt(0, Variant(1.0));  // break the cycle so the tree can go
}

TEST(CountedStringTest, Forms) {
  std::string out;
  WriteCountedString("", &out);
  // Empty text is written as length 1 followed by its NUL.
  EXPECT_EQ(out, std::string("\x01\0\0\0\0", 5));
  std::string text = "stale";
  const std::string zero = U32(0);
  auto in = Bytes(zero);
  // A zero length reads as empty text and replaces "stale".
  ASSERT_TRUE(ReadCountedString(&in, &text));
  EXPECT_EQ(text, "");
  // 3000 bytes needs two bytes of the 32-bit length, so the little-endian order is exercised.
  const std::string long_text(3000, 'q');
  out.clear();
  WriteCountedString(long_text, &out);
  in = Bytes(out);
  ASSERT_TRUE(ReadCountedString(&in, &text));
  EXPECT_EQ(text, long_text);
}

}  // namespace
}  // namespace KesLib
