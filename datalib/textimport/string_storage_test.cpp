/*
 * Tests StringStorage through its interface and by dispatch. Writes to positions outside the list
 * do nothing and reads there come back empty. Setting Size replaces the whole list, and a Size
 * above the bound is refused without touching the list.
 */
#include "tessaronlib/string_storage.h"

#include <gtest/gtest.h>

#include "textimport/textimport_test_util.h"

namespace tessaronlib {
namespace {

// Reads the whole list back through get_Size and get_String, so each check sees what an interface
// caller would.
std::vector<std::string> Entries(IStringStorage* s) {
  LONG n = 0;
  EXPECT_EQ(s->get_Size(&n), S_OK);
  std::vector<std::string> out(static_cast<std::size_t>(n));
  for (LONG i = 0; i < n; ++i) s->get_String(i, &out[static_cast<std::size_t>(i)]);
  return out;
}

TEST(StringStorageTest, IndexedList) {
  auto s = testing::Make<IStringStorage>(kClsidStringStorage);
  EXPECT_EQ(Entries(s.get()), std::vector<std::string>{});
  ASSERT_EQ(s->put_Size(3), S_OK);
  EXPECT_EQ(Entries(s.get()), (std::vector<std::string>{"", "", ""}));
  ASSERT_EQ(s->put_String(1, "b"), S_OK);
  ASSERT_EQ(s->put_String(5, "x"), S_OK);  // outside: nothing
  ASSERT_EQ(s->put_String(-1, "x"), S_OK);
  EXPECT_EQ(Entries(s.get()), (std::vector<std::string>{"", "b", ""}));
  std::string text = "stale";
  // An out-of-range read overwrites the output with an empty string instead of leaving "stale".
  ASSERT_EQ(s->get_String(-1, &text), S_OK);
  EXPECT_EQ(text, "");
  ASSERT_EQ(s->put_Size(2), S_OK);  // empties first
  ASSERT_EQ(s->AddString("c"), S_OK);
  EXPECT_EQ(Entries(s.get()), (std::vector<std::string>{"", "", "c"}));
  // Zero and negative sizes both leave an empty list.
  for (LONG empty : {0, -4}) {
    ASSERT_EQ(s->put_Size(2), S_OK);
    ASSERT_EQ(s->put_Size(empty), S_OK);
    EXPECT_EQ(Entries(s.get()), std::vector<std::string>{}) << empty;
  }
}

TEST(StringStorageTest, AHugeSizeIsRefusedAndKeepsTheList) {
  auto s = testing::Make<IStringStorage>(kClsidStringStorage);
  s->AddString("kept");
  // One past kMaxSize and the largest LONG are both refused with E_OUTOFMEMORY.
  for (LONG huge : {IStringStorage::kMaxSize + 1, std::numeric_limits<LONG>::max()}) {
    EXPECT_EQ(s->put_Size(huge), E_OUTOFMEMORY) << huge;
    EXPECT_EQ(Entries(s.get()), std::vector<std::string>{"kept"});
  }
  // Called by name, as a page does.
  auto disp = QueryAs<IDispatch>(s.get());
  std::vector<Variant> size = {Variant(LONG{2})};
  ASSERT_EQ(InvokeByName(disp.get(), "Size", DISPATCH_PROPERTYPUT, size, nullptr), S_OK);
  std::vector<Variant> put = {Variant(LONG{1}), Variant("two")};
  ASSERT_EQ(InvokeByName(disp.get(), "String", DISPATCH_PROPERTYPUT, put, nullptr), S_OK);
  std::vector<Variant> add = {Variant("three")};
  // DISPID 3 is AddString, called here by number.
  ASSERT_EQ(disp->Invoke(3, DISPATCH_METHOD, add, nullptr), S_OK);
  std::vector<Variant> at = {Variant(LONG{2})};
  Variant result;
  // DISPID 2 as a property get takes the position and returns that entry.
  ASSERT_EQ(disp->Invoke(2, DISPATCH_PROPERTYGET, at, &result), S_OK);
  EXPECT_EQ(result, Variant("three"));
  EXPECT_EQ(Entries(s.get()), (std::vector<std::string>{"", "two", "three"}));
}

}  // namespace
}  // namespace tessaronlib
