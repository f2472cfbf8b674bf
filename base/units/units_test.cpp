// Units by name and the conversions between them, through Base::UnitManager.
#include "base/units.h"

#include <gtest/gtest.h>

#include "base/type_library.h"
#include "com/error_info.h"
#include "com/runtime.h"
#include "testing/base_objects.h"
#include "testing/persisted_bytes.h"

namespace {

// Reaches units only through the unit manager created by class id, as callers do; Check turns a
// failing HRESULT into a thrown ComError, which the tests below expect.
class UnitsTest : public ::testing::Test {
 protected:
  ComPtr<IUnit> Unit(const std::string& name) {
    ComPtr<IUnit> unit;
    Check<IUnitManager>(manager_->get_Item(name, unit.put()));
    return unit;
  }
  // Converts `value` from one unit into another as callers do.
  double Convert(const std::string& from, const std::string& to, double value) {
    auto conversion = Unit(from).As<IUnitConversion>();
    EXPECT_TRUE(conversion);
    // Status starts at -1 and scale at 0 so that the checks see GetConversion write them.
    LONG status = -1;
    double scale = 0, offset = 0;
    Check<IUnitConversion>(conversion->GetConversion(to, &status, &scale, &offset));
    EXPECT_EQ(status, 0);
    return value * scale + offset;
  }
  ComPtr<IUnitManager> manager_ = CreateComObject<IUnitManager>(base::kClsidUnitManager);
};

TEST_F(UnitsTest, ConvertsBetweenUnitsOfOneQuantity) {
  ASSERT_TRUE(manager_);
  const double ft = 0.3048, ft3 = ft * ft * ft;
  struct Case {
    const char* from;
    const char* to;
    double value;
    double expected;
  };
  // Temperatures take the offset: degC to degF has scale (1/1)/(5/9) = 1.8 and offset 32 - 0 * 1.8
  // = 32, so 100 becomes 212 and -40 stays -40.
  const Case cases[] = {
      {"ft", "m", 1.0, 0.3048},           {"m", "ft", 0.3048, 1.0},
      {"m", "ft", 1.0, 1.0 / ft},         {"cm", "m", 250.0, 2.5},
      {"ft^3/s", "m^3/s", 1.0, ft3},      {"m^3/s", "ft^3/s", ft3, 1.0},
      {"cfs", "cms", 100.0, 100.0 * ft3}, {"ft3/s", "m3/s", 1.0, ft3},
      {"cms", "m^3/s", 12.5, 12.5},       {"m^3/s", "cms", 12.5, 12.5},
      {"ft2", "m2", 1.0, ft * ft},        {"ft/s", "cm/s", 1.0, 30.48},
      {"mm/s", "m/s", 1.0, 0.001},        {"degC", "degF", 100.0, 212.0},
      {"degC", "degF", -40.0, -40.0},     {"degF", "degC", 32.0, 0.0},
      {"F", "C", 212.0, 100.0},           {"C", "degC", 7.0, 7.0},
      {"min", "s", 2.0, 120.0},
  };
  for (const Case& c : cases) {
    // The tolerance is relative above 1 and absolute below it, so expected values of 0 and -40
    // must be within 1e-12.
    EXPECT_NEAR(Convert(c.from, c.to, c.value), c.expected, 1e-12 * std::max(1.0, c.expected))
        << c.from << " -> " << c.to;
  }
}

TEST_F(UnitsTest, CubicMetresPerSecondAliasesAreTheSameUnit) {
  for (const char* alias : {"cms", "m3/s"}) {
    auto conversion = Unit(alias).As<IUnitConversion>();
    LONG status = -1;
    // Offset starts at 1 so that equality with 0 proves GetConversion wrote it.
    double scale = 0, offset = 1;
    Check<IUnitConversion>(conversion->GetConversion("m^3/s", &status, &scale, &offset));
    EXPECT_EQ(scale, 1.0) << alias;
    EXPECT_EQ(offset, 0.0) << alias;
  }
  // Length scales are exact where the definition is: 1 ft is 0.3048 m.
  LONG status = -1;
  double scale = 0, offset = 0;
  Check<IUnitConversion>(
      Unit("ft").As<IUnitConversion>()->GetConversion("m", &status, &scale, &offset));
  // Exact equality holds because ft to m is computed from the integer ratio 3048 / 10000 divided
  // once, not from a product of doubles.
  EXPECT_EQ(scale, 0.3048);
}

TEST_F(UnitsTest, NamesAndFactors) {
  std::string name;
  Check<IUnit>(Unit("cms")->get_Name(&name));
  EXPECT_EQ(name, "cms");
  double factor = 0;
  Check<IUnit>(Unit("ft")->get_Factor(&factor));
  // Factor is size_den / size_num, 10000 / 3048 divided as doubles, so it is compared within a few
  // ulps rather than exactly.
  EXPECT_DOUBLE_EQ(factor, 1.0 / 0.3048);
  Check<IUnit>(Unit("m")->get_Factor(&factor));
  EXPECT_EQ(factor, 1.0);
}

TEST_F(UnitsTest, UnitsOfOtherQuantitiesDoNotConvert) {
  // Each pair fails: names are matched case-sensitively (m, M), an empty name and Pa are not in
  // the table, and different quantities never convert.
  const std::pair<const char*, const char*> cases[] = {
      {"m", "s"}, {"m", "m2"}, {"cfs", "ft/s"}, {"C", "m"}, {"m", "M"}, {"", "m"}, {"kg", "Pa"}};
  for (const auto& [from, to] : cases) {
    auto conversion = Unit(from).As<IUnitConversion>();
    ASSERT_TRUE(conversion) << from;
    LONG status = -1;
    double scale = 0, offset = 0;
    EXPECT_THROW(Check<IUnitConversion>(conversion->GetConversion(to, &status, &scale, &offset)),
                 ComError)
        << from << " -> " << to;
    // A failed conversion leaves status untouched.
    EXPECT_EQ(status, -1);
  }
  // A unit the table does not know still converts into itself.
  auto unknown = Unit("counts").As<IUnitConversion>();
  LONG status = -1;
  double scale = 0, offset = 1;
  // Identical names return the identity before the table is consulted.
  Check<IUnitConversion>(unknown->GetConversion("counts", &status, &scale, &offset));
  EXPECT_EQ(scale, 1.0);
  EXPECT_EQ(offset, 0.0);
}

// A column converts with the units' own scale and offset, to the bit, both ways.
TEST_F(UnitsTest, ColumnsConvertExactlyAsTheUnitsDo) {
  // An empty target means no conversion, so counts converts into itself both ways.
  const std::pair<const char*, const char*> pairs[] = {
      {"ft", "m"},      {"m", "ft"},      {"cfs", "cms"},    {"cms", "ft^3/s"},
      {"ft2", "m^2"},   {"ft/s", "cm/s"}, {"in", "mm"},      {"h", "min"},
      {"degF", "degC"}, {"degC", "F"},    {"m^3/s", "m3/s"}, {"counts", ""},
  };
  const std::vector<double> values = {0.0, 1.0, -3.25, 1e-7, 12345.678, 0.1};
  for (const auto& [from, to] : pairs) {
    SCOPED_TRACE(std::string(from) + " -> " + to);
    auto table = base_calls::TableFromColumns({{{"Level", from}, values}});
    auto column = base_calls::RequireColumn(table.get(), "Level");
    // The expected factors come from the units themselves, with an empty target replaced by the
    // source unit.
    const auto there = base_calls::ConversionInto(Unit(from).get(), *to ? to : from);
    const auto back = base_calls::ConversionInto(Unit(*to ? to : from).get(), from);
    // Reading with a unit converts the stored values into it; writing with that unit converts back
    // into the column's own unit, so both results must match the unit factors to the bit.
    const base_calls::ColumnData shown = base_calls::ReadColumn(column.get(), to);
    base_calls::WriteColumn(column.get(), values, {}, to);
    const base_calls::ColumnData stored = base_calls::ReadColumn(column.get());
    for (std::size_t i = 0; i < values.size(); ++i) {
      EXPECT_EQ(shown.values[i], values[i] * there.scale + there.offset) << values[i];
      EXPECT_EQ(stored.values[i], values[i] * back.scale + back.offset) << values[i];
    }
  }
}

// Looking a unit up leaves no error information behind: a stored display unit that no
// longer converts is dropped by the load, which succeeds without any.
TEST_F(UnitsTest, ADisplayUnitThatNoLongerConvertsIsDroppedSilently) {
  auto table = base_calls::MakeTable({{"Level", "m"}}, 2);
  Check<IColumnFormat>(QueryAs<IColumnFormat>(base_calls::RequireColumn(table.get(), "Level").get())
                           ->put_DisplayUnitName("ft"));
  std::string bytes = testenv::StreamBytes(table.get());
  // There is exactly one ft in the stream, so overwriting it with the two-byte kg changes only the
  // display unit and no length; kg is mass and cannot convert from the column's m.
  const std::size_t at = bytes.find("ft");
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(bytes.find("ft", at + 1), std::string::npos);
  bytes.replace(at, 2, "kg");
  auto loaded = testenv::Make<IPersistStream>(base::kClsidSampleTable);
  // Clears earlier error information so the check after Load sees only what Load left.
  DropErrorInfo();
  ASSERT_EQ(loaded->Load(testenv::StreamOf(bytes).get()), S_OK);
  EXPECT_FALSE(GetErrorInfo());
  auto level = testenv::Column(loaded.get(), "Level");
  ASSERT_TRUE(level);
  // The unconvertible display unit is gone, while both rows remain.
  EXPECT_EQ(testenv::DisplayUnitName(level.get()), "");
  EXPECT_EQ(base_calls::RowCount(QueryAs<ISampleTable>(loaded.get()).get()), 2);
}

}  // namespace
