/*
 * GoogleTest cases that run the base_calls wrappers against real Base objects. They cover tables
 * built and read through columns with unit conversion, TableFromColumns with given and missing
 * values, failures raised with their HRESULT, interface and description, and collection lookup and
 * storage. The last case checks that ComBoundary turns a member's exceptions into HRESULTs with
 * error information.
 */
#include "common/base_calls.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

#include "base/type_library.h"

namespace {

using namespace base_calls;

TEST(BaseCallsTest, TableFromNamedColumnsReadsAndWritesWholeColumns) {
  auto table =
      MakeTable({{"SampleNumber", "", "LONG"}, {"Time", "", "VariantDate"}, {"Stage", "m"}}, 3);
  EXPECT_EQ(RowCount(table.get()), 3);
  EXPECT_EQ(ColumnCount(table.get()), 3);
  // The lowercase name finds the column "Stage", so column lookup here ignores case.
  auto stage = RequireColumn(table.get(), "stage");
  const std::vector<double> feet = {10.0, 20.0, 30.0};
  const std::vector<BYTE> mask = {1, 0, 1};
  // The values are written in feet and read back in the column's metres: 10 ft gives 3.048 m and
  // 30 ft gives 9.144 m, and the mask, including its 0, comes back unchanged.
  WriteColumn(stage.get(), feet, mask, "ft");
  const ColumnData metres = ReadColumn(stage.get());
  ASSERT_EQ(metres.values.size(), 3u);
  EXPECT_NEAR(metres.values[0], 3.048, 1e-12);
  EXPECT_NEAR(metres.values[2], 9.144, 1e-12);
  EXPECT_EQ(std::vector<BYTE>(metres.mask.begin(), metres.mask.end()), mask);
  EXPECT_EQ(ColumnName(ColumnAt(table.get(), 2).get()), "Stage");
  EXPECT_FALSE(FindColumn(table.get(), "Area"));
}

TEST(BaseCallsTest, TableFromColumnsTakesValuesInTheirUnitAndLeavesTheRestZero) {
  // Area has no values, so rows are added plainly; it reads as zeros, all marked valid.
  auto table = TableFromColumns({{{"SampleNumber", "", "LONG"}, {1, 2, 3}},
                                 {{"Stage", "m"}, {10.0, 20.0, 30.0}, "ft"},
                                 {{"Area", "m2"}}});
  ASSERT_EQ(RowCount(table.get()), 3);
  const ColumnData stage = ReadColumn(RequireColumn(table.get(), "Stage").get());
  EXPECT_EQ(std::vector<double>(stage.values.begin(), stage.values.end()),
            (std::vector<double>{10 * 0.3048, 20 * 0.3048, 30 * 0.3048}));
  const ColumnData area = ReadColumn(RequireColumn(table.get(), "Area").get());
  EXPECT_EQ(std::vector<double>(area.values.begin(), area.values.end()),
            (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(std::vector<BYTE>(area.mask.begin(), area.mask.end()), (std::vector<BYTE>{1, 1, 1}));
  // A row is 4 + 8 + 8 bytes: one call takes the rows of 2^31 - 1 bytes.
  EXPECT_EQ(MaxAddRows(table.get()), std::numeric_limits<LONG>::max() / 20);
  // Columns of one and two values cannot share a row count.
  EXPECT_THROW(TableFromColumns({{{"Stage", "m"}, {1.0}}, {{"Area", "m2"}, {1.0, 2.0}}}), ComError);
}

TEST(BaseCallsTest, FailuresRaiseWithTheInterfaceAndWhatWentWrong) {
  auto table = MakeTable({{"Stage", "m"}}, 2);
  try {
    RequireColumn(table.get(), "Area");
    FAIL() << "no exception";
  } catch (const ComError& e) {
    EXPECT_EQ(e.hr(), E_INVALIDARG);
    EXPECT_EQ(e.iid(), ISampleColumns::kIid);
    EXPECT_NE(e.description().find("Area"), std::string::npos);
  }
  // A write of the wrong size is the Base call's own refusal, raised.
  EXPECT_THROW(WriteColumn(RequireColumn(table.get(), "Stage").get(), std::vector<double>{1.0}),
               ComError);
  // More rows than one call can take: refused before anything is allocated or added.
  try {
    // LONG max rows of 8 bytes each exceed the per-call limit many times over, so the call is
    // refused and the table keeps its 2 rows.
    AddRows(table.get(), std::numeric_limits<LONG>::max());
    FAIL() << "no exception";
  } catch (const ComError& e) {
    EXPECT_EQ(e.hr(), E_OUTOFMEMORY);
  }
  EXPECT_EQ(RowCount(table.get()), 2);
  EXPECT_THROW(Require<ISampleTable>(nullptr), ComError);
  // Units of two quantities do not convert.
  auto units = Create<IUnitManager>(base::kClsidUnitManager);
  EXPECT_EQ(ConversionInto(UnitNamed(units.get(), "ft").get(), "m").scale, 0.3048);
  try {
    ConversionInto(UnitNamed(units.get(), "m").get(), "s");
    FAIL() << "no exception";
  } catch (const ComError& e) {
    EXPECT_EQ(e.hr(), E_INVALIDARG);
    EXPECT_EQ(e.iid(), IUnitConversion::kIid);
  }
}

TEST(BaseCallsTest, CollectionsFindCreateAndStore) {
  auto c = Create<ICollection>(base::kClsidCollection);
  EXPECT_FALSE(FindChild(c.get(), "Columns"));
  auto columns = Child(c.get(), "Columns");
  // Asking with another case returns the same child object rather than adding one.
  EXPECT_EQ(Child(c.get(), "columns").get(), columns.get());
  Put(c.get(), "Caption", Variant("x"));
  // An empty name adds a second, unnamed child.
  auto second = Child(c.get(), "");
  EXPECT_EQ(FindChild(c.get(), Variant(LONG{0})).get(), columns.get());
  // Two children plus the Caption value make three items.
  EXPECT_EQ(ItemCount(c.get()), 3);
  const auto children = Children(c.get());
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0].get(), columns.get());
  EXPECT_EQ(children[1].get(), second.get());
  Put(columns.get(), "Decimals", Variant(LONG{2}));
  Put(columns.get(), "Decimals", Variant(LONG{3}));
  EXPECT_EQ(Peek(columns.get(), Variant("Decimals")).lVal(), 3);
  EXPECT_EQ(Get(columns.get(), "UserName", Variant("x")).bstrVal(), "x");
  EXPECT_EQ(Peek(columns.get(), Variant("UserName")).bstrVal(), "x");  // stored by Get
  EXPECT_EQ(Peek(columns.get(), Variant("Missing")).vt(), VT_EMPTY);
}

TEST(ComBoundaryTest, WhatIsRaisedBecomesTheMembersAnswerWithErrorInformation) {
  struct Case {
    std::function<HRESULT()> body;
    HRESULT hr;
    std::string description;
  };
  // S_FALSE passes through with no error information. A ComError keeps its HRESULT and text,
  // std::bad_alloc becomes E_OUTOFMEMORY, and any other std::exception becomes E_FAIL with its
  // message.
  const Case cases[] = {
      {[] { return S_FALSE; }, S_FALSE, ""},
      {[]() -> HRESULT { throw ComError(E_INVALIDARG, ICollection::kIid, "bad key"); },
       E_INVALIDARG, "bad key"},
      {[]() -> HRESULT { throw std::bad_alloc(); }, E_OUTOFMEMORY, "out of memory"},
      {[]() -> HRESULT { throw std::runtime_error("broken"); }, E_FAIL, "broken"},
  };
  for (const Case& c : cases) {
    // Clears any error information left by the previous case, so GetErrorInfo sees only this
    // body's.
    DropErrorInfo();
    EXPECT_EQ(ComBoundary(ISampleTable::kIid, "Test.Object", c.body), c.hr);
    const auto info = GetErrorInfo();
    if (c.description.empty()) {
      EXPECT_FALSE(info);
      continue;
    }
    ASSERT_TRUE(info);
    EXPECT_EQ(info->iid, ISampleTable::kIid);
    EXPECT_EQ(info->source, "Test.Object");
    EXPECT_EQ(info->description, c.description);
  }
}

}  // namespace
