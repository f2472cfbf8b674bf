// VelocityIndex created by class identifier from libstatvane.so, run on sample tables of the
// Base data model (libbase.so), both registered in the test's registry.
#include "statvane/velocity_index.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "base/collection.h"
#include "base/sample_table.h"
#include "base/type_library.h"
#include "com/runtime.h"
#include "common/base_calls.h"
#include "reference_data.h"
#include "text/number.h"
#include "velocity_index_seed.h"
#include "velocity_models.h"
#include "velocity_test_tables.h"

namespace statvane {
namespace {

namespace td = testenv::gaugings;
using namespace base_calls;

// The three columns of the reference gaugings, in the order VelocityX, MeanVelocity, Stage that
// GaugingTable's initialiser takes.
td::GaugingTable ReferenceGaugings() { return {td::kVelocityX, td::kMeanVelocity, td::kStage}; }

// A table of the gaugings with the four input columns (discharge left at 0).
ComPtr<ISampleTable> MakeGaugings(const td::GaugingTable& g, bool with_stage = true) {
  // Columns go into the table in this order. TotalDischarge is given only a name and unit, and
  // with_stage false leaves Stage out so that Compute has to add it.
  std::vector<ColumnValues> columns = {{{"VelocityX", "m/s"}, g.velocity_x},
                                       {{"MeanVelocity", "m/s"}, g.mean_velocity}};
  if (with_stage) columns.push_back({{"Stage", "m"}, g.stage});
  columns.push_back({{"TotalDischarge", "cms"}});
  return TableFromColumns(columns);
}

void MarkInvalid(ISampleTable* table, const std::string& column, std::initializer_list<LONG> rows) {
  auto c = RequireColumn(table, column);
  // An ASSERT failure here returns from this helper only, so the calling test keeps running.
  for (LONG r : rows) ASSERT_EQ(c->put_Valid(r, VARIANT_FALSE), S_OK);
}

std::string TypeName(VARTYPE vt) {
  // Child collections come back as VT_DISPATCH and are shown as "node". Any other type is printed
  // by its number, so an unexpected type still shows up in a mismatch.
  switch (vt) {
    case VT_I4:
      return "I4";
    case VT_R8:
      return "R8";
    case VT_BSTR:
      return "BSTR";
    case VT_DISPATCH:
      return "node";
    default:
      return "type " + std::to_string(vt);
  }
}

// One line per item, "path type" and, with `values`, the exact value.
void Dump(ICollection* c, const std::string& path, bool values, std::string* out) {
  LONG count = 0;
  c->get_Count(&count);
  // Items are walked by index, so the dump keeps the collection's own order, which the tree test
  // compares along with keys and types.
  for (LONG i = 0; i < count; ++i) {
    std::string name;
    c->get_Name(i, &name);
    // Peek by index reads the item itself; its variant type picks both the label and which value
    // is printed.
    const Variant v = Peek(c, Variant(i));
    *out += path + name + " " + TypeName(v.vt());
    if (values && v.vt() == VT_R8) *out += " " + text::FormatShortest(v.dblVal());
    if (values && v.vt() == VT_I4) *out += " " + std::to_string(v.lVal());
    if (values && v.vt() == VT_BSTR) *out += " " + v.bstrVal();
    *out += "\n";
    // An item is descended into only when it is a dispatch value and FindChild also finds it by
    // name. Its name and a slash are added to the path, as in Methods/LinearRegression/.
    if (auto child = FindChild(c, name); child && v.vt() == VT_DISPATCH) {
      Dump(child.get(), path + name + "/", values, out);
    }
  }
}

std::string Dump(ICollection* c, bool values) {
  std::string out;
  Dump(c, "", values, &out);
  return out;
}

// Each segment before the last slash names a child node and the last names the item, so
// "Methods/LinearRegression/Coefficients/0" descends three levels and peeks item "0". A missing
// node or a non-R8 item records a failure and yields NaN, which fails any later EXPECT_NEAR.
double Number(ICollection* c, const std::string& path) {
  ComPtr<ICollection> node(c);
  std::string rest = path;
  for (std::size_t slash; (slash = rest.find('/')) != std::string::npos;) {
    node = FindChild(node.get(), rest.substr(0, slash));
    EXPECT_TRUE(node) << path;
    if (!node) return std::nan("");
    rest = rest.substr(slash + 1);
  }
  const Variant v = Peek(node.get(), Variant(rest));
  EXPECT_EQ(v.vt(), VT_R8) << path;
  return v.vt() == VT_R8 ? v.dblVal() : std::nan("");
}

class VelocityIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    index_ = CreateComObject<IVelocityIndex>(kClsidVelocityIndex);
    ASSERT_TRUE(index_);
    auto seed = QueryAs<IVelocityIndexSeed>(index_.get());
    ASSERT_TRUE(seed);
    // Fixing seed 4711 through the test hook makes every Compute in the fixture draw the same
    // bootstrap samples, which the repeat test relies on.
    ASSERT_EQ(seed->SetBootstrapSeed(4711), S_OK);
  }

  bool Run(IDispatch* table) {
    // put_SampleTable is expected to return S_OK even for a null pointer or for an object that is
    // no table, as the error test uses.
    EXPECT_EQ(index_->put_SampleTable(table), S_OK);
    VARIANT_BOOL ok = VARIANT_FALSE;
    // Compute returns S_OK on failure too, so only the flag tells success.
    EXPECT_EQ(index_->Compute(&ok), S_OK);
    return ok == VARIANT_TRUE;
  }

  ComPtr<ICollection> Settings() {
    ComPtr<IDispatch> settings;
    EXPECT_EQ(index_->get_Settings(settings.put()), S_OK);
    return QueryAs<ICollection>(settings.get());
  }

  std::string ErrorKey() {
    // The three parameters start as "x", so the check below fails unless get_Error overwrites
    // them; the keys these tests read carry no parameters.
    std::string key, p1 = "x", p2 = "x", p3 = "x";
    EXPECT_EQ(index_->get_Error(&p1, &p2, &p3, &key), S_OK);
    EXPECT_EQ(p1 + p2 + p3, "");
    return key;
  }

  ComPtr<IVelocityIndex> index_;
};

TEST_F(VelocityIndexTest, WritesTheSettingsTreeWithItsKeysTypesAndOrder) {
  ASSERT_TRUE(Run(MakeGaugings(ReferenceGaugings()).get()));
  auto settings = Settings();

  // The expected dump is built from kVelocityModels, ModelName and CoefficientCount. Coefficient
  // keys run 0 .. n-1 with n 2, 3, 7 and 7, and each of the three fit nodes holds six statistics
  // in a fixed order.
  std::string expected =
      "BestMethod I4\nIBoot I4\nValues node\n"
      "Values/BestFit node\nValues/BestFit/SumOfSquares R8\n"
      "Values/Bootstrap node\nValues/Bootstrap/SumOfSquares R8\n"
      "Values/CoeffStdDev node\nValues/CoeffStdDev/SumOfSquares R8\nMethods node\n";
  for (VelocityModel model : kVelocityModels) {
    const std::string m = "Methods/" + std::string(ModelName(model));
    expected += m + " node\n" + m + "/EquationString BSTR\n";
    for (const char* node : {"/Coefficients", "/CoeffStdDev"}) {
      expected += m + node + " node\n";
      for (int j = 0; j < CoefficientCount(model); ++j) {
        expected += m + node + "/" + std::to_string(j) + " R8\n";
      }
    }
    for (const char* node : {"/BestFit", "/Bootstrap", "/StandardDev"}) {
      expected += m + node + " node\n";
      for (const char* key : {"MeanSquareError", "AdjustedR2", "MallowsCp", "KendallsTau",
                              "ProbabilityofTau", "QualityScore"}) {
        expected += m + node + "/" + key + " R8\n";
      }
    }
  }
  EXPECT_EQ(Dump(settings.get(), false), expected);
  // IBoot is 0, and BestMethod is an index into the four models, 0 to 3.
  EXPECT_EQ(Peek(settings.get(), Variant("IBoot")).lVal(), 0);
  const LONG best = Peek(settings.get(), Variant("BestMethod")).lVal();
  EXPECT_GE(best, 0);
  EXPECT_LT(best, 4);

  // The single-segment fits are the flow analysis's (statsmodels OLS).
  const double linear0 = Number(settings.get(), "Methods/LinearRegression/Coefficients/0");
  const double linear1 = Number(settings.get(), "Methods/LinearRegression/Coefficients/1");
  EXPECT_NEAR(linear0, td::kLinearParameters[0], 1e-6);
  EXPECT_NEAR(linear1, td::kLinearParameters[1], 1e-6);
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(
        Number(settings.get(), "Methods/StageVelocityRegression/Coefficients/" + std::to_string(j)),
        td::kStageParameters[j], 1e-6);
  }
  EXPECT_NEAR(Number(settings.get(), "Methods/LinearRegression/BestFit/MeanSquareError"),
              td::kLinearMse, 1e-10);
  EXPECT_NEAR(Number(settings.get(), "Methods/StageVelocityRegression/BestFit/MeanSquareError"),
              td::kStageMse, 1e-10);
  // The equation text is rebuilt from the same coefficients with three decimals, so this checks
  // its layout rather than its rounding.
  EXPECT_EQ(
      Peek(FindChild(FindChild(settings.get(), "Methods").get(), "LinearRegression").get(),
           Variant("EquationString"))
          .bstrVal(),
      "Vm = " + text::FormatFixed(linear0, 3) + " + " + text::FormatFixed(linear1, 3) + "(Vi)");
  // Twelve valid rows over 0.21 .. 1.31 m/s: both factors of the score are 1.
  EXPECT_NEAR(Number(settings.get(), "Methods/LinearRegression/BestFit/QualityScore"),
              100 * td::kLinearAdjustedR2, 1e-6);
  // The spread of a coefficient is its bootstrap variance.
  EXPECT_GT(Number(settings.get(), "Methods/LinearRegression/CoeffStdDev/1"), 0);
  EXPECT_LT(Number(settings.get(), "Methods/LinearRegression/CoeffStdDev/1"), 0.01);
  // Values/BestFit/SumOfSquares is the centred total sum of squares: adjusted R2 is 1 - MSE (12 -
  // 1) / SST for twelve rows, so SST = 11 MSE / (1 - adjusted R2).
  EXPECT_NEAR(Number(settings.get(), "Values/BestFit/SumOfSquares"),
              11 * td::kLinearMse / (1 - td::kLinearAdjustedR2), 1e-9);
}

TEST_F(VelocityIndexTest, FixedSeedGivesIdenticalTrees) {
  auto table = MakeGaugings(td::SlopeChangeAtStage(40));
  ASSERT_TRUE(Run(table.get()));
  // Two runs of one table under the fixed seed must give the same dump with values, bootstrap
  // statistics included.
  const std::string first = Dump(Settings().get(), true);
  ASSERT_TRUE(Run(table.get()));
  EXPECT_EQ(Dump(Settings().get(), true), first);
  // A change of slope at 1.8 m: a two-segment model is best.
  const LONG best = Peek(Settings().get(), Variant("BestMethod")).lVal();
  // 2 and 3 are the two two-segment models, and coefficient 6 of a two-segment model is its
  // breakpoint.
  EXPECT_TRUE(best == 2 || best == 3) << best;
  EXPECT_NEAR(Number(Settings().get(), "Methods/TwoStageRegression/Coefficients/6"), 1.8, 0.05);
}

TEST_F(VelocityIndexTest, ResidualsColumnHoldsTheLinearResidualsAllValid) {
  const auto g = ReferenceGaugings();
  auto with_column = MakeGaugings(g);
  ComPtr<ISampleColumn> added;
  ASSERT_EQ(with_column->AddColumn("Residuals", "ft/s", added.put()), S_OK);
  // One table already holds a Residuals column in ft/s with row 3 invalid and the other has none,
  // so the run must both reuse and add the column.
  MarkInvalid(with_column.get(), "Residuals", {3});
  auto without_column = MakeGaugings(g);
  for (ISampleTable* table : {with_column.get(), without_column.get()}) {
    ASSERT_TRUE(Run(table));
    const double c0 = Number(Settings().get(), "Methods/LinearRegression/Coefficients/0");
    const double c1 = Number(Settings().get(), "Methods/LinearRegression/Coefficients/1");
    // Reading back in m/s from a column kept in ft/s checks that residuals are stored through the
    // column's unit. Mask bit 1 must be set on every row, so row 3 is made valid again.
    const ColumnData residuals = ReadColumn(RequireColumn(table, "Residuals").get(), "m/s");
    ASSERT_EQ(residuals.values.size(), 12u);
    for (std::size_t i = 0; i < 12; ++i) {
      EXPECT_NEAR(residuals.values[i], g.mean_velocity[i] - (c0 + c1 * g.velocity_x[i]), 1e-12);
      EXPECT_TRUE(residuals.mask[i] & 1) << i;
    }
  }
}

TEST_F(VelocityIndexTest, InvalidRowsTakePartInTheFits) {
  // Two rows valid in all three inputs pass the check; all five rows are fitted.
  const td::GaugingTable g{
      {0.2, 0.5, 0.9, 1.1, 1.4}, {0.3, 0.5, 1.0, 1.1, 1.5}, {1.0, 1.2, 1.6, 1.7, 2.1}};
  auto table = MakeGaugings(g);
  // Rows 1 and 2 become invalid in VelocityX and row 3 in Stage, leaving rows 0 and 4 valid in all
  // three inputs.
  MarkInvalid(table.get(), "VelocityX", {1, 2});
  MarkInvalid(table.get(), "Stage", {3});
  ASSERT_TRUE(Run(table.get()));
  // The least-squares slope over all five rows, Sxy / Sxx.
  const double mx = 4.1 / 5, my = 4.4 / 5;
  // The means mx and my cover all five rows, 4.1 / 5 = 0.82 and 4.4 / 5 = 0.88, so the slope
  // checked counts the invalid rows too.
  double sxy = 0, sxx = 0;
  for (std::size_t i = 0; i < 5; ++i) {
    sxy += (g.velocity_x[i] - mx) * (g.mean_velocity[i] - my);
    sxx += (g.velocity_x[i] - mx) * (g.velocity_x[i] - mx);
  }
  EXPECT_NEAR(Number(Settings().get(), "Methods/LinearRegression/Coefficients/1"), sxy / sxx, 1e-6);
  // The score counts the two valid rows, over their VelocityX range 0.2 .. 1.4 m/s.
  const double adjusted = Number(Settings().get(), "Methods/LinearRegression/BestFit/AdjustedR2");
  // The expected score takes 0.2 as the factor for two valid rows and 1.0 as that of the range 0.2
  // .. 1.4 m/s, where the reference table's twelve rows give 1 and 1.
  EXPECT_NEAR(Number(Settings().get(), "Methods/LinearRegression/BestFit/QualityScore"),
              100 * adjusted * 0.2 * 1.0, 1e-9);
}

TEST_F(VelocityIndexTest, ReportsItsErrorsAndKeepsThePreviousResults) {
  // The object's own table has no rows: the five columns are added, and no row is valid.
  ComPtr<IDispatch> own;
  // get_SampleTable hands out the object's own empty table when none was put, and Compute on it
  // adds the five columns before finding no valid row.
  ASSERT_EQ(index_->get_SampleTable(own.put()), S_OK);
  // ok starts true, so the check shows that Compute wrote false.
  VARIANT_BOOL ok = VARIANT_TRUE;
  ASSERT_EQ(index_->Compute(&ok), S_OK);
  EXPECT_EQ(ok, VARIANT_FALSE);
  EXPECT_EQ(ErrorKey(), "VelocityIndexAnalysisNoValidSamples");
  auto own_table = QueryAs<ISampleTable>(own.get());
  EXPECT_EQ(ColumnCount(own_table.get()), 5);
  for (const char* name : {"VelocityX", "MeanVelocity", "Stage", "TotalDischarge", "Residuals"}) {
    EXPECT_TRUE(FindColumn(own_table.get(), name)) << name;
  }

  ASSERT_TRUE(Run(MakeGaugings(ReferenceGaugings()).get()));
  // The dump with values of a good run is kept, so each later failure can be shown to leave the
  // settings untouched.
  const std::string results = Dump(Settings().get(), true);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto one_valid = MakeGaugings(ReferenceGaugings());
  // Eleven of twelve MeanVelocity rows are invalid, which leaves one valid row and is still
  // rejected.
  MarkInvalid(one_valid.get(), "MeanVelocity", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  auto undefined_in_invalid_row = ReferenceGaugings();
  // The NaN sits in a row already marked invalid, yet the run still fails.
  undefined_in_invalid_row.mean_velocity[4] = nan;
  auto undefined = MakeGaugings(undefined_in_invalid_row);
  MarkInvalid(undefined.get(), "MeanVelocity", {4});
  auto infinite_row = ReferenceGaugings();
  // An infinite Stage in an otherwise valid row fails the check as well.
  infinite_row.stage[7] = std::numeric_limits<double>::infinity();
  auto infinite = MakeGaugings(infinite_row);
  // Without Stage the run adds the column, as checked after the loop, and still finds no valid
  // row.
  auto without_stage = MakeGaugings(ReferenceGaugings(), false);
  struct Case {
    const char* name;
    ISampleTable* table;
  };
  const Case cases[] = {
      {"one valid row", one_valid.get()},
      {"no number in an invalid row", undefined.get()},
      {"an infinite stage", infinite.get()},
      {"no Stage column", without_stage.get()},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Run(c.table)) << c.name;
    EXPECT_EQ(ErrorKey(), "VelocityIndexAnalysisNoValidSamples") << c.name;
    EXPECT_EQ(Dump(Settings().get(), true), results) << c.name;
  }
  EXPECT_TRUE(FindColumn(without_stage.get(), "Stage"));

  // No table, or an object that is no table.
  EXPECT_FALSE(Run(nullptr));
  // A null table gives NoDataFound and also clears the object's table, so get_SampleTable returns
  // null afterwards.
  EXPECT_EQ(ErrorKey(), "VelocityIndexAnalysisNoDataFound");
  ComPtr<IDispatch> table;
  EXPECT_EQ(index_->get_SampleTable(table.put()), S_OK);
  EXPECT_FALSE(table);
  // The settings collection is a dispatch object but no sample table, and it is rejected the same
  // way.
  EXPECT_FALSE(Run(Settings().get()));
  EXPECT_EQ(ErrorKey(), "VelocityIndexAnalysisNoDataFound");
  EXPECT_EQ(Dump(Settings().get(), true), results);

  // A later success keeps the error.
  ASSERT_TRUE(Run(MakeGaugings(ReferenceGaugings()).get()));
  // A later successful Compute does not clear the error key; it keeps the last failure.
  EXPECT_EQ(ErrorKey(), "VelocityIndexAnalysisNoDataFound");
}

}  // namespace
}  // namespace statvane
