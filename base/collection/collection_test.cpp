// Behaviour of Base::Collection through its interfaces, created by class id as callers do.
#include "base/collection.h"

#include <gtest/gtest.h>

#include "base/type_library.h"
#include "com/error_info.h"
#include "com/runtime.h"
#include "storage/storage.h"

namespace {

// EXPECT_TRUE only records a failure, so a null pointer is still returned and the calling test
// fails later on its first use.
ComPtr<ICollection> NewCollection() {
  auto c = CreateComObject<ICollection>(base::kClsidCollection);
  EXPECT_TRUE(c);
  return c;
}

LONG Count(ICollection* c) {
  // Starts at -1 so that a call which writes nothing shows as a count no collection has.
  LONG n = -1;
  Check<ICollection>(c->get_Count(&n));
  return n;
}

Variant Item(ICollection* c, const Variant& key) {
  Variant v;
  Check<ICollection>(c->get_Item(key, &v));
  return v;
}

std::string Name(ICollection* c, LONG i) {
  std::string s;
  Check<ICollection>(c->get_Name(i, &s));
  return s;
}

// Goes through GetOrAddChild, so a missing name creates the child; the tests use this both to
// build trees and to look children up.
ComPtr<ICollection> Child(ICollection* c, const std::string& name) {
  ComPtr<ICollection> child;
  Check<ICollection>(c->GetOrAddChild(name, child.put()));
  return child;
}

// Lookup by name adds the default when the name is absent; lookup by index never adds.
TEST(CollectionTest, GetValueAnswersTheDefaultAndAddsIt) {
  auto c = NewCollection();
  Variant v;
  ASSERT_EQ(c->GetValue(Variant("Decimals"), Variant(LONG{3}), &v), S_OK);
  EXPECT_EQ(v, Variant(LONG{3}));
  EXPECT_EQ(Count(c.get()), 1);
  EXPECT_EQ(Name(c.get(), 0), "Decimals");

  // Present now (names ignore ASCII case): the stored value wins over a new default.
  ASSERT_EQ(c->GetValue(Variant("DECIMALS"), Variant(LONG{7}), &v), S_OK);
  EXPECT_EQ(v, Variant(LONG{3}));
  EXPECT_EQ(Count(c.get()), 1);

  // By index a missing item answers the default and adds nothing.
  ASSERT_EQ(c->GetValue(Variant(LONG{5}), Variant("none"), &v), S_OK);
  EXPECT_EQ(v, Variant("none"));
  EXPECT_EQ(Count(c.get()), 1);
}

// After the five puts the items are a, "", "", b, since "A" matches "a" without regard to ASCII
// case; so index 3 is b, and index 4, equal to the count, is refused rather than appended.
TEST(CollectionTest, PutItemReplacesNamedValuesInPlaceAndAppendsForTheEmptyName) {
  auto c = NewCollection();
  Check<ICollection>(c->put_Item(Variant("a"), Variant(1.5)));
  Check<ICollection>(c->put_Item(Variant(""), Variant("first")));
  Check<ICollection>(c->put_Item(Variant(""), Variant("second")));
  Check<ICollection>(c->put_Item(Variant("b"), Variant(true)));
  Check<ICollection>(c->put_Item(Variant("A"), Variant(LONG{9})));  // replaces "a" in place
  ASSERT_EQ(Count(c.get()), 4);
  EXPECT_EQ(Name(c.get(), 0), "a");
  EXPECT_EQ(Item(c.get(), Variant(LONG{0})), Variant(LONG{9}));
  EXPECT_EQ(Item(c.get(), Variant(LONG{1})), Variant("first"));
  EXPECT_EQ(Item(c.get(), Variant(LONG{2})), Variant("second"));
  EXPECT_EQ(Name(c.get(), 2), "");

  // By index the value is replaced and the name kept; outside the items it is an error.
  Check<ICollection>(c->put_Item(Variant(LONG{3}), Variant("yes")));
  EXPECT_EQ(Item(c.get(), Variant("b")), Variant("yes"));
  EXPECT_THROW(Check<ICollection>(c->put_Item(Variant(LONG{4}), Variant(1.0))), ComError);

  // A missing item reads as empty without failing.
  Variant v(1.0);
  // A missing name answers S_FALSE and also clears the value passed in, which held 1.5 before the
  // call.
  EXPECT_EQ(c->get_Item(Variant("missing"), &v), S_FALSE);
  EXPECT_TRUE(v.IsEmpty());
}

TEST(CollectionTest, GetOrAddChildFindsByNameAndAppendsForTheEmptyName) {
  auto c = NewCollection();
  auto images = Child(c.get(), "Images");
  EXPECT_EQ(Child(c.get(), "images").get(), images.get());
  // Each empty name adds a new child, so the two calls give two distinct children and a count of
  // 2.
  auto first = Child(images.get(), "");
  auto second = Child(images.get(), "");
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(Count(images.get()), 2);

  ComPtr<ICollection> missing;
  EXPECT_EQ(c->get_Child(Variant("Nothing"), missing.put()), S_FALSE);
  EXPECT_FALSE(missing);

  // A value and a child may share a name: each kind of member finds its own.
  Check<ICollection>(c->put_Item(Variant("Images"), Variant(LONG{1})));
  EXPECT_EQ(Count(c.get()), 2);
  VARIANT_BOOL is_child = VARIANT_FALSE;
  Check<ICollection>(c->IsCollection(Variant(LONG{0}), &is_child));
  EXPECT_EQ(is_child, VARIANT_TRUE);
  EXPECT_EQ(Item(c.get(), Variant("Images")), Variant(LONG{1}));
  EXPECT_EQ(Child(c.get(), "Images").get(), images.get());
}

TEST(CollectionTest, PutrefChildAddsOrReplacesAndRemoveTakesItOut) {
  auto c = NewCollection();
  auto a = NewCollection();
  auto b = NewCollection();
  Check<ICollection>(c->putref_Child(Variant("Col"), a.get()));
  // The second call matches "Col" without regard to case, so it replaces the child in place,
  // keeping the first spelling of the name and a count of 1.
  Check<ICollection>(c->putref_Child(Variant("col"), b.get()));
  ASSERT_EQ(Count(c.get()), 1);
  ComPtr<ICollection> got;
  Check<ICollection>(c->get_Child(Variant("Col"), got.put()));
  EXPECT_EQ(got.get(), b.get());
  EXPECT_EQ(Name(c.get(), 0), "Col");

  EXPECT_EQ(c->Remove(Variant("COL")), S_OK);
  // Removing a name that is already gone answers S_FALSE, not a failure.
  EXPECT_EQ(c->Remove(Variant("COL")), S_FALSE);
  EXPECT_EQ(Count(c.get()), 0);

  // A collection never holds itself.
  EXPECT_THROW(Check<ICollection>(c->AddChild(c.get())), ComError);
  // A null child is refused, just as adding the collection to itself is.
  EXPECT_THROW(Check<ICollection>(c->putref_Child(Variant("x"), nullptr)), ComError);
}

TEST(CollectionTest, CloneCopiesEveryLevel) {
  auto c = NewCollection();
  auto deep = Child(Child(c.get(), "a").get(), "b");
  Check<ICollection>(deep->put_Item(Variant("v"), Variant(1.0)));

  ComPtr<ICollection> copy;
  Check<ICollection>(c->Clone(copy.put()));
  auto copy_deep = Child(Child(copy.get(), "a").get(), "b");
  // The copy holds new children at every level, not shared ones, so the changes made below reach
  // only the copy.
  ASSERT_NE(copy_deep.get(), deep.get());
  EXPECT_EQ(Item(copy_deep.get(), Variant("v")), Variant(1.0));

  Check<ICollection>(copy_deep->put_Item(Variant("v"), Variant(2.0)));
  Check<ICollection>(Child(copy.get(), "a")->put_Item(Variant("added"), Variant(LONG{1})));
  EXPECT_EQ(Item(deep.get(), Variant("v")), Variant(1.0));
  EXPECT_EQ(Count(Child(c.get(), "a").get()), 1);
}

TEST(CollectionTest, CycleMakesCloneFailInsteadOfRecursingForever) {
  auto a = NewCollection();
  auto b = NewCollection();
  Check<ICollection>(a->putref_Child(Variant("b"), b.get()));
  Check<ICollection>(b->putref_Child(Variant("a"), a.get()));
  ComPtr<ICollection> copy;
  // With a holding b and b holding a, Clone fails and throws rather than recursing without end,
  // and SaveIni reports failure through its out flag instead of through its result.
  EXPECT_THROW(Check<ICollection>(a->Clone(copy.put())), ComError);
  VARIANT_BOOL ok = VARIANT_TRUE;
  Check<ICollection>(a->SaveIni("cycle.ini", &ok));
  EXPECT_EQ(ok, VARIANT_FALSE);
  // The two hold each other, so b's reference to a has to go before either can be freed.
  Check<ICollection>(b->Remove(Variant("a")));  // break the cycle so both are freed
}

TEST(CollectionTest, DispatchCallsReachTheMembers) {
  auto c = NewCollection();
  ComPtr<IDispatch> d = c.As<IDispatch>();
  ASSERT_TRUE(d);
  Variant args[] = {Variant("Key"), Variant(2.5)};
  Variant result;
  // The lowercase name still reaches GetValue, whose default 2.5 is both the answer and the value
  // added, which is why Count then reads 1.
  ASSERT_EQ(InvokeByName(d.get(), "getvalue", DISPATCH_METHOD, args, &result), S_OK);
  EXPECT_EQ(result, Variant(2.5));
  ASSERT_EQ(InvokeByName(d.get(), "Count", DISPATCH_PROPERTYGET, {}, &result), S_OK);
  EXPECT_EQ(result, Variant(LONG{1}));
}

TEST(CollectionTest, StreamRoundTripAndDamagedStreamLeavesTheCollection) {
  auto c = NewCollection();
  Check<ICollection>(c->put_Item(Variant("Name"), Variant("gauge")));
  Check<ICollection>(Child(c.get(), "Sub")->put_Item(Variant(""), Variant::I2(-4)));

  auto persist = c.As<IPersistStream>();
  ASSERT_TRUE(persist);
  CLSID clsid{};
  ASSERT_EQ(c.As<IPersist>()->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, base::kClsidCollection);

  ComPtr<IStream> stm;
  ASSERT_EQ(CreateMemoryStream(stm.put()), S_OK);
  ASSERT_EQ(persist->Save(stm.get(), true), S_OK);
  std::uint64_t size = 0;
  // Seeking 0 from the current position after Save gives the number of bytes written, which is
  // kept to cut the stream short below.
  ASSERT_EQ(stm->Seek(0, STREAM_SEEK_CUR, &size), S_OK);

  auto loaded = NewCollection();
  ASSERT_EQ(stm->Seek(0, STREAM_SEEK_SET, nullptr), S_OK);
  ASSERT_EQ(loaded.As<IPersistStream>()->Load(stm.get()), S_OK);
  EXPECT_EQ(Item(loaded.get(), Variant("Name")), Variant("gauge"));
  EXPECT_EQ(Item(Child(loaded.get(), "Sub").get(), Variant(LONG{0})), Variant::I2(-4));

  // The same bytes cut short: the load fails and the target keeps what it had.
  ASSERT_EQ(stm->SetSize(size - 5), S_OK);
  ASSERT_EQ(stm->Seek(0, STREAM_SEEK_SET, nullptr), S_OK);
  auto target = NewCollection();
  Check<ICollection>(target->put_Item(Variant("kept"), Variant(LONG{1})));
  EXPECT_TRUE(FAILED(target.As<IPersistStream>()->Load(stm.get())));
  EXPECT_EQ(Count(target.get()), 1);
  EXPECT_EQ(Item(target.get(), Variant("kept")), Variant(LONG{1}));
}

}  // namespace
