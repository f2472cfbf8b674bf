// FlowAnalyzer created by class identifier from libstatvane.so, run on measurements tables
// built with the Base data model (libbase.so), both registered in the test's registry.
#include "statvane/flow_analyzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "base/type_library.h"
#include "com/registry.h"
#include "common/base_calls.h"
#include "kolmogorov_smirnov.h"
#include "kolmogorov_smirnov_arrays.h"
#include "prediction.h"
#include "rating_fit.h"
#include "reference_data.h"
#include "statvane/velocity_index.h"
#include "testing/all_near.h"
#include "testing/base_objects.h"

namespace statvane {
namespace {

namespace td = testenv::gaugings;

using base_calls::Peek;
using base_calls::TableAt;
using base_calls::TableCount;
using testenv::Column;
using testenv::Make;
using testenv::Values;

// Inputs for MakeMeasurements: the reference gaugings from td, which each test edits field by
// field before building a table.
struct Gaugings {
  std::vector<double> vx = td::kVelocityX;
  std::vector<double> vm = td::kMeanVelocity;
  std::vector<double> h = td::kStage;
  std::string velocity_unit = "m/s";  // storage units of the table
  std::string stage_unit = "m";
  // Compared with each column name in MakeMeasurements; a match leaves that column out of the
  // table.
  std::string omit;               // a required column left out
  std::vector<int> invalid_rows;  // rows whose MeanVelocity is invalid
};

// A measurements table of the gaugings, its values given in m/s and m.
ComPtr<ISampleTable> MakeMeasurements(const Gaugings& g) {
  // SampleNumber and TotalDischarge carry no values. The other three columns are stored in the
  // Gaugings units, while their vectors are read as m/s and m, so the feet tables hold the same
  // physical gaugings.
  const base_calls::ColumnValues all[] = {{{"SampleNumber", "", "LONG"}},
                                          {{"VelocityX", g.velocity_unit}, g.vx, "m/s"},
                                          {{"MeanVelocity", g.velocity_unit}, g.vm, "m/s"},
                                          {{"Stage", g.stage_unit}, g.h, "m"},
                                          {{"TotalDischarge", "cms"}}};
  std::vector<base_calls::ColumnValues> columns;
  for (const auto& c : all) {
    // Copies every column except the one named by g.omit, keeping the order of `all`.
    if (c.column.name != g.omit) columns.push_back(c);
  }
  auto table = base_calls::TableFromColumns(columns);
  // Rows are marked invalid only after the table is built. A failing put_Valid records a test
  // failure but the table is still returned.
  for (int row : g.invalid_rows) {
    EXPECT_EQ(Column(table.get(), "MeanVelocity")->put_Valid(row, VARIANT_FALSE), S_OK);
  }
  return table;
}

// On failure the test failure names the missing child, and the returned pointer is whatever
// get_Child left in it.
ComPtr<ICollection> ChildOf(ICollection* c, const std::string& name) {
  ComPtr<ICollection> child;
  EXPECT_EQ(c->get_Child(Variant(name), child.put()), S_OK) << name;
  return child;
}

// The analyzer writes its statistics under the table's Properties, in the "AnalysisResults" child.
ComPtr<ICollection> Results(ISampleTable* table) {
  ComPtr<ICollection> properties;
  EXPECT_EQ(table->get_Properties(properties.put()), S_OK);
  return ChildOf(properties.get(), "AnalysisResults");
}

double Number(ICollection* c, const std::string& name) {
  // Starts as NaN, so a key that is missing or fails to convert reads as NaN rather than as a
  // plausible 0.
  double d = std::nan("");
  EXPECT_EQ(VariantToDouble(Peek(c, Variant(name)), &d), S_OK) << name;
  return d;
}

// Reads entries by index 0 .. Count-1. Conversion results are not checked, so an entry that fails
// to convert stays 0.
std::vector<double> Numbers(ICollection* c) {
  LONG count = 0;
  c->get_Count(&count);
  std::vector<double> v;
  for (LONG i = 0; i < count; ++i) {
    double d = 0;
    VariantToDouble(Peek(c, Variant(i)), &d);
    v.push_back(d);
  }
  return v;
}

std::string NameOf(ISampleTable* table) {
  std::string name;
  table->get_Name(&name);
  return name;
}

// An analyzer with its two sessions, as the analysis run hands them over.
class FlowAnalyzerTest : public ::testing::Test {
 protected:
  // Each test gets a fresh analyzer with both sessions set. time_series_ is an empty sample table:
  // only its presence is checked.
  void SetUp() override {
    analyzer_ = Make<IFlowAnalyzer>(statvane::kClsidFlowAnalyzer);
    ASSERT_TRUE(analyzer_);
    measurements_session_ = Make<IDataSession>(base::kClsidDataSession);
    results_session_ = Make<IDataSession>(base::kClsidDataSession);
    time_series_ = Make<ISampleTable>(base::kClsidSampleTable);
    ASSERT_EQ(analyzer_->put_MeasurementsDataSession(measurements_session_.get()), S_OK);
    ASSERT_EQ(analyzer_->put_ResultsDataSession(results_session_.get()), S_OK);
  }

  // The HRESULT and the result flag are checked separately. Input errors still return S_OK and
  // report FALSE through `ok`.
  bool Run(ISampleTable* measurements) {
    VARIANT_BOOL ok = VARIANT_TRUE;
    EXPECT_EQ(analyzer_->ComputeRegressions(measurements, time_series_.get(), &ok), S_OK);
    return ok == VARIANT_TRUE;
  }

  // Only the first error parameter is used in these tests; the other two must stay empty. Pass
  // param1 to read it.
  std::string ErrorKey(std::string* param1 = nullptr) {
    std::string key, p1, p2, p3;
    EXPECT_EQ(analyzer_->get_Error(&p1, &p2, &p3, &key), S_OK);
    EXPECT_EQ(p2, "");
    EXPECT_EQ(p3, "");
    if (param1) *param1 = p1;
    return key;
  }

  // The BestMethod flags of the fitted copies, in session order.
  std::vector<double> BestMethodFlags() {
    // Session order is linear copy first, stage copy second. -1 marks the chosen method and 0 the
    // other.
    std::vector<double> flags;
    for (LONG i = 0; i < TableCount(measurements_session_.get()); ++i) {
      auto best = ChildOf(Results(TableAt(measurements_session_.get(), i).get()).get(), "BestFit");
      flags.push_back(Number(best.get(), "BestMethod"));
    }
    return flags;
  }

  ComPtr<IFlowAnalyzer> analyzer_;
  ComPtr<IDataSession> measurements_session_;
  ComPtr<IDataSession> results_session_;
  ComPtr<ISampleTable> time_series_;
};

// Runs the default gaugings with display units set on Stage (ft) and MeanVelocity (ft/s), then
// checks each fitted copy's coefficients, statistics and per-row columns, the Mallows Cp choice,
// and both prediction tables.
TEST_F(FlowAnalyzerTest, FitsBothMethodsAndFillsBothSessions) {
  auto measurements = MakeMeasurements({});
  ASSERT_EQ(
      Column(measurements.get(), Variant("Stage")).As<IColumnFormat>()->put_DisplayUnitName("ft"),
      S_OK);
  ASSERT_EQ(Column(measurements.get(), Variant("MeanVelocity"))
                .As<IColumnFormat>()
                ->put_DisplayUnitName("ft/s"),
            S_OK);
  // The display units set above change how Residuals are shown and which stage levels the curves
  // use; the stored values stay in m/s and m.
  ASSERT_TRUE(Run(measurements.get()));

  // The measurements table is left as the last method's: its name and output columns, the
  // residuals shown like the velocities.
  EXPECT_EQ(NameOf(measurements.get()), "StageVelocityRegression");
  // Residuals take the display unit of MeanVelocity, here ft/s.
  EXPECT_EQ(testenv::DisplayUnitName(Column(measurements.get(), "Residuals").get()), "ft/s");
  // One fitted copy per method, linear before stage-velocity, each named after its method.
  ASSERT_EQ(TableCount(measurements_session_.get()), 2);
  auto linear = TableAt(measurements_session_.get(), 0);
  auto stage = TableAt(measurements_session_.get(), 1);
  EXPECT_EQ(NameOf(linear.get()), "LinearRegression");
  EXPECT_EQ(NameOf(stage.get()), "StageVelocityRegression");

  // Expectations for one method. The stage model's coefficients get a looser tolerance (1e-5) than
  // the linear ones (1e-7).
  struct Expected {
    ISampleTable* table;
    const std::vector<double>* parameters;
    const std::vector<double>* std_errors;
    double mse, r2, adjusted_r2, tau, probability_of_tau;
    const std::vector<double>* cooks;
    double parameter_tolerance;
  };
  const Expected expected[] = {
      {linear.get(), &td::kLinearParameters, &td::kLinearStdErrors, td::kLinearMse, td::kLinearR2,
       td::kLinearAdjustedR2, td::kLinearResidualTau, td::kLinearProbabilityOfTau,
       &td::kLinearCooksDistance, 1e-7},
      {stage.get(), &td::kStageParameters, &td::kStageStdErrors, td::kStageMse, td::kStageR2,
       td::kStageAdjustedR2, td::kStageResidualTau, td::kStageProbabilityOfTau,
       &td::kStageCooksDistance, 1e-5},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(NameOf(e.table));
    auto results = Results(e.table);
    const std::vector<double> coefficients = Numbers(ChildOf(results.get(), "Coefficients").get());
    const std::vector<double> spread = Numbers(ChildOf(results.get(), "CoeffStdDev").get());
    ASSERT_EQ(coefficients.size(), e.parameters->size());
    ASSERT_EQ(spread.size(), e.parameters->size());
    for (std::size_t j = 0; j < coefficients.size(); ++j) {
      EXPECT_NEAR(coefficients[j], (*e.parameters)[j], e.parameter_tolerance);
      // The standard errors are compared to within 0.1 % of their reference values.
      EXPECT_NEAR(spread[j], (*e.std_errors)[j], 1e-3 * (*e.std_errors)[j]);
    }
    auto best = ChildOf(results.get(), "BestFit");
    // Solver tolerance: the MSE sits within ftol of the least-squares optimum.
    EXPECT_NEAR(Number(best.get(), "MeanSquareError"), e.mse, 1e-10);
    // StandardError must be the square root of the MSE.
    EXPECT_NEAR(Number(best.get(), "StandardError"), std::sqrt(e.mse), 1e-8);
    EXPECT_NEAR(Number(best.get(), "R2"), e.r2, 1e-8);
    EXPECT_NEAR(Number(best.get(), "AdjustedR2"), e.adjusted_r2, 1e-8);
    EXPECT_NEAR(Number(best.get(), "KendallsTau"), e.tau, 1e-12);
    EXPECT_NEAR(Number(best.get(), "ProbabilityofTau"), e.probability_of_tau, 1e-12);
    const std::vector<double> leverage = Values(e.table, Variant("LeverageStat"));
    const std::vector<double> cooks = Values(e.table, Variant("CooksD"));
    // Each copy keeps the residuals of its own method, in m/s.
    const std::vector<double> residuals = Values(e.table, Variant("Residuals"), "m/s");
    // The method is inferred from the coefficient count: 2 for linear, 3 for stage-velocity.
    // Residuals are then recomputed from the stored coefficients, so this checks that the copy is
    // consistent with its own fit.
    const RatingMethod method =
        coefficients.size() == 2 ? RatingMethod::kLinear : RatingMethod::kStageVelocity;
    std::vector<double> expected_residuals;
    for (std::size_t i = 0; i < td::kMeanVelocity.size(); ++i) {
      expected_residuals.push_back(td::kMeanVelocity[i] -
                                   Predict(method, coefficients, td::kVelocityX[i], td::kStage[i]));
    }
    EXPECT_TRUE(testenv::AllNear(residuals, expected_residuals, 1e-12));
    // Both copies are checked against the single td::kLeverage table.
    EXPECT_TRUE(testenv::AllNear(leverage, td::kLeverage, 1e-12));
    EXPECT_TRUE(testenv::AllNear(cooks, *e.cooks, 1e-9, 1e-4));
  }

  // Mallows Cp against the lower MSE (the stage model's): Cp = p' for it.
  auto linear_best = ChildOf(Results(linear.get()).get(), "BestFit");
  // Cp = SSE / reference - n + 2p with n = 12. Linear: 10·MSE/ref - 12 + 4 = 10·(MSE - ref)/ref +
  // 2. Stage: 9·ref/ref - 12 + 6 = 3.
  auto stage_best = ChildOf(Results(stage.get()).get(), "BestFit");
  const double reference = Number(stage_best.get(), "MeanSquareError");
  EXPECT_EQ(Number(stage_best.get(), "MallowsCp"), 3);
  EXPECT_NEAR(Number(linear_best.get(), "MallowsCp"),
              10 * (Number(linear_best.get(), "MeanSquareError") - reference) / reference + 2,
              1e-9);
  // The same linear Cp, computed from the tabulated MSEs, with a looser tolerance.
  EXPECT_NEAR(Number(linear_best.get(), "MallowsCp"), 10 * (td::kLinearMse / td::kStageMse - 1) + 2,
              1e-5);
  // The stage model, which has the lower MSE and so the lower Cp, is the chosen one.
  EXPECT_EQ(BestMethodFlags(), (std::vector<double>{0, -1}));

  // Prediction tables, in method order.
  ASSERT_EQ(TableCount(results_session_.get()), 2);
  // Prediction tables come in the same method order as the fitted copies.
  auto band = TableAt(results_session_.get(), 0);
  auto curves = TableAt(results_session_.get(), 1);
  EXPECT_EQ(NameOf(band.get()), "LinearRegression");
  EXPECT_EQ(NameOf(curves.get()), "StageVelocityRegression");
  // VelocityX 0.21 .. 1.31 widened by 5 % and lowered to 0.
  const std::size_t rows = GridRowCount(0, 1.31 + 0.055);
  LONG band_rows = 0;
  band->get_Count(&band_rows);
  EXPECT_EQ(band_rows, static_cast<LONG>(rows));
  LONG band_columns = 0;
  QueryAs<ISampleColumns>(band.get())->get_Count(&band_columns);
  // VelocityX, MeanVelocity, PredictionLower and PredictionUpper.
  EXPECT_EQ(band_columns, 4);
  const auto x = Values(band.get(), Variant("VelocityX"), "m/s");
  const auto fitted = Values(band.get(), Variant("MeanVelocity"), "m/s");
  const auto lower = Values(band.get(), Variant("PredictionLower"), "m/s");
  const auto upper = Values(band.get(), Variant("PredictionUpper"), "m/s");
  ASSERT_EQ(x.size(), rows);
  // x[0] = 0 and x[100] = 0.5 together imply a grid step of 0.005 m/s.
  EXPECT_EQ(x[0], 0);
  EXPECT_NEAR(x[100], 0.5, 1e-12);
  // Checks rows 0 and 100, that is x = 0 and x = 0.5, against the reference band.
  for (std::size_t k = 0; k < 2; ++k) {
    const std::size_t row = k * 100;
    EXPECT_NEAR(fitted[row], td::kLinearBand[k][0], 1e-6);
    EXPECT_NEAR(lower[row], td::kLinearBand[k][1], 1e-6);
    EXPECT_NEAR(upper[row], td::kLinearBand[k][2], 1e-6);
  }
  // Starts TRUE, so reading FALSE proves the call wrote the option.
  VARIANT_BOOL option = VARIANT_TRUE;
  Column(band.get(), Variant("PredictionLower"))->get_BoolOption(&option);
  EXPECT_EQ(option, VARIANT_FALSE);

  // Stage 1.20 .. 2.52 m widened to 1.134 .. 2.586 m = 3.72 .. 8.48 ft: levels 2 to 10 ft.
  LONG first = -1;
  // MeanVelocity sits at index 3, after the three leading columns. Each stage level adds one curve
  // column from there on.
  QueryAs<ISampleColumns>(curves.get())->IndexOf("MeanVelocity", &first);
  LONG curve_columns = 0;
  QueryAs<ISampleColumns>(curves.get())->get_Count(&curve_columns);
  EXPECT_EQ(first, 3);
  // The stage span 2.52 - 1.20 = 1.32 is widened by 0.066 at each end. Whole even feet from 2 to
  // 10 cover 3.72 .. 8.48 ft, giving five levels.
  ASSERT_EQ(curve_columns, 3 + 5);
  const auto stage_coefficients =
      Numbers(ChildOf(Results(stage.get()).get(), "Coefficients").get());
  for (int j = 0; j < 5; ++j) {
    auto column = Column(curves.get(), Variant(first + j));
    std::string caption;
    column->get_Caption(&caption);
    // j = 0 .. 4 gives 2, 4, 6, 8 and 10 ft, and captions such as "2.00 ft".
    const double feet = 2.0 * (j + 1);
    EXPECT_EQ(caption, std::to_string(static_cast<int>(feet)) + ".00 ft");
    const auto y = Values(curves.get(), Variant(first + j), "m/s");
    // Converts feet to metres because the coefficients were fitted in m and m/s.
    const double h = feet * 0.3048;
    EXPECT_NEAR(
        y[100],
        stage_coefficients[0] + x[100] * (stage_coefficients[1] + stage_coefficients[2] * h), 1e-9);
  }
  // Reuses `option`, which is FALSE from the band check, so TRUE here proves this call wrote it.
  Column(curves.get(), Variant("PredictionUpper"))->get_BoolOption(&option);
  EXPECT_EQ(option, VARIANT_TRUE);
}

// Checks the layout of the linear copy's results: node names and order, each key's variant type,
// and the values shared or zeroed between nodes.
TEST_F(FlowAnalyzerTest, ResultsTreeHasItsKeysTypesAndOrder) {
  ASSERT_TRUE(Run(MakeMeasurements({}).get()));
  auto results = Results(TableAt(measurements_session_.get(), 0).get());
  const char* nodes[] = {"Coefficients", "CoeffStdDev", "BestFit", "Bootstrap", "StandardDev"};
  LONG count = 0;
  results->get_Count(&count);
  ASSERT_EQ(count, 5);
  for (LONG i = 0; i < 5; ++i) {
    std::string name;
    results->get_Name(i, &name);
    EXPECT_EQ(name, nodes[i]);
  }
  struct Key {
    const char* name;
    VARTYPE type;
  };
  // The eleven keys, in the order every statistics node must list them, with the VARTYPE each must
  // hold.
  const Key keys[] = {{"Observations", VT_I4},
                      {"DOF", VT_I4},
                      {"MeanSquareError", VT_R8},
                      {"StandardError", VT_R8},
                      {"R2", VT_R8},
                      {"AdjustedR2", VT_R8},
                      {"MallowsCp", VT_R8},
                      {"BestMethod", VT_I2},
                      {"KendallsTau", VT_R8},
                      {"ProbabilityofTau", VT_R8},
                      {"QualityScore", VT_DISPATCH}};
  auto best = ChildOf(results.get(), "BestFit");
  for (const char* node_name : {"BestFit", "Bootstrap", "StandardDev"}) {
    SCOPED_TRACE(node_name);
    auto node = ChildOf(results.get(), node_name);
    node->get_Count(&count);
    ASSERT_EQ(count, 11);
    for (LONG i = 0; i < 11; ++i) {
      std::string name;
      node->get_Name(i, &name);
      EXPECT_EQ(name, keys[i].name);
      EXPECT_EQ(Peek(node.get(), Variant(i)).vt(), keys[i].type) << name;
    }
    // The default table has 12 gaugings; the linear model's 2 parameters leave 10 degrees of
    // freedom.
    EXPECT_EQ(Peek(node.get(), Variant("Observations")).lVal(), 12);
    EXPECT_EQ(Peek(node.get(), Variant("DOF")).lVal(), 10);
    // The tau values are the same in all three nodes. In Bootstrap and StandardDev every other
    // statistic, and each of the three quality scores, is 0.
    EXPECT_EQ(Number(node.get(), "KendallsTau"), Number(best.get(), "KendallsTau"));
    EXPECT_EQ(Number(node.get(), "ProbabilityofTau"), Number(best.get(), "ProbabilityofTau"));
    auto quality = ChildOf(node.get(), "QualityScore");
    quality->get_Count(&count);
    EXPECT_EQ(count, 3);
    if (std::string(node_name) != "BestFit") {
      for (const char* zero :
           {"MeanSquareError", "StandardError", "R2", "AdjustedR2", "MallowsCp", "BestMethod"}) {
        EXPECT_EQ(Number(node.get(), zero), 0) << zero;
      }
      EXPECT_EQ(Numbers(quality.get()), (std::vector<double>{0, 0, 0}));
    }
  }
  auto quality = ChildOf(best.get(), "QualityScore");
  // Traced: exp(-1) ≈ 0.3679 and 0.9 × 0.3679 ≈ 0.3311, so ObservationsCorr ≈ 0.6689.
  EXPECT_NEAR(Number(quality.get(), "ObservationsCorr"), 1 - 0.9 * std::exp(-10.0 / 10), 1e-15);
  EXPECT_EQ(Number(quality.get(), "KolmogorovSmirnov"), 1.0);
  EXPECT_EQ(Number(quality.get(), "HighLeverage"), 1.0);
}

TEST_F(FlowAnalyzerTest, StatisticsUseTheRowsTheFitUses) {
  // A 13th gauging marked invalid still takes part in the fit, so the mean, Sxx and SST
  // include it too (statsmodels OLS over all 13 rows).
  Gaugings g;
  // Adds a 13th gauging; row index 12 is the one marked invalid.
  g.vx.push_back(0.60);
  g.h.push_back(1.50);
  g.vm.push_back(0.90);
  g.invalid_rows = {12};
  ASSERT_TRUE(Run(MakeMeasurements(g).get()));
  auto linear = TableAt(measurements_session_.get(), 0);
  auto results = Results(linear.get());
  const auto coefficients = Numbers(ChildOf(results.get(), "Coefficients").get());
  EXPECT_NEAR(coefficients[0], 0.0742214, 1e-6);
  EXPECT_NEAR(coefficients[1], 0.9734591, 1e-6);
  auto best = ChildOf(results.get(), "BestFit");
  // Observations counts the invalid row too: 13, not 12.
  EXPECT_EQ(Peek(best.get(), Variant("Observations")).lVal(), 13);
  EXPECT_NEAR(Number(best.get(), "MeanSquareError"), 0.0064109799278653035, 1e-9);
  EXPECT_NEAR(Number(best.get(), "R2"), 0.9495620575431202, 1e-7);
  EXPECT_NEAR(Number(best.get(), "AdjustedR2"), 0.9449767900470402, 1e-7);
  // Row 12 still receives its leverage and Cook's distance.
  EXPECT_NEAR(Values(linear.get(), Variant("LeverageStat"))[12], 0.09699452051786057, 1e-12);
  EXPECT_NEAR(Values(linear.get(), Variant("CooksD"))[12], 0.5419716968330303, 1e-5);
}

// With Vm equal to Vx, the linear fit is exact: MSE 0, R2 1, and Cp equal to its parameter count,
// 2.
TEST_F(FlowAnalyzerTest, ExactDataChoosesOneMethod) {
  // Vm = Vi exactly: the linear fit starts on the line and its MSE is exactly 0, so Mallows
  // Cp has no reference; the lowest MSE wins.
  Gaugings g;
  g.vm = g.vx;
  ASSERT_TRUE(Run(MakeMeasurements(g).get()));
  auto linear_best =
      ChildOf(Results(TableAt(measurements_session_.get(), 0).get()).get(), "BestFit");
  EXPECT_EQ(Number(linear_best.get(), "MeanSquareError"), 0);
  EXPECT_EQ(Number(linear_best.get(), "R2"), 1);
  EXPECT_EQ(Number(linear_best.get(), "MallowsCp"), 2);
  // The zero-MSE linear method is marked -1 instead of the stage method.
  EXPECT_EQ(BestMethodFlags(), (std::vector<double>{-1, 0}));
}

TEST_F(FlowAnalyzerTest, UndefinedValuesInAnInvalidRowStillChooseOneMethod) {
  // An invalid row holding no number makes every residual sum, and so every MSE, undefined;
  // no MSE becomes the reference and one method is still marked.
  Gaugings g;
  // The NaN is written to row 4, which is then marked invalid; the run must still succeed.
  g.vm[4] = std::nan("");
  g.invalid_rows = {4};
  ASSERT_TRUE(Run(MakeMeasurements(g).get()));
  auto linear_best =
      ChildOf(Results(TableAt(measurements_session_.get(), 0).get()).get(), "BestFit");
  EXPECT_TRUE(std::isnan(Number(linear_best.get(), "MeanSquareError")));
  EXPECT_EQ(BestMethodFlags(), (std::vector<double>{-1, 0}));
  // Both prediction tables are still written.
  EXPECT_EQ(TableCount(results_session_.get()), 2);
}

TEST_F(FlowAnalyzerTest, RangesAreTakenInMetresAndMetresPerSecond) {
  // The same gaugings stored in feet: the fit, the grid and the stage range are the same as
  // in metric storage.
  ASSERT_TRUE(Run(MakeMeasurements({}).get()));
  // The metric run supplies the reference curves and the stage coefficients used for both tables
  // below.
  auto metric = TableAt(results_session_.get(), 1);
  const auto coefficients = Numbers(
      ChildOf(Results(TableAt(measurements_session_.get(), 1).get()).get(), "Coefficients").get());
  Gaugings feet;
  feet.velocity_unit = "ft/s";
  feet.stage_unit = "ft";
  // A second analyzer with its own sessions, so the feet run's tables do not mix with the metric
  // run's.
  auto other = Make<IFlowAnalyzer>(statvane::kClsidFlowAnalyzer);
  auto ms = Make<IDataSession>(base::kClsidDataSession);
  auto rs = Make<IDataSession>(base::kClsidDataSession);
  other->put_MeasurementsDataSession(ms.get());
  other->put_ResultsDataSession(rs.get());
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(other->ComputeRegressions(MakeMeasurements(feet).get(), time_series_.get(), &ok), S_OK);
  ASSERT_EQ(ok, VARIANT_TRUE);
  auto imperial = TableAt(rs.get(), 1);
  LONG metric_rows = 0, imperial_rows = 0, metric_columns = 0, imperial_columns = 0;
  metric->get_Count(&metric_rows);
  imperial->get_Count(&imperial_rows);
  QueryAs<ISampleColumns>(metric.get())->get_Count(&metric_columns);
  QueryAs<ISampleColumns>(imperial.get())->get_Count(&imperial_columns);
  EXPECT_EQ(imperial_rows, metric_rows);
  // No display unit on Stage: the levels are counted in its storage unit. In metres
  // 1.134 .. 2.586 m gives 1, 2, 3 m; in feet 3.72 .. 8.48 ft gives 2, 4, 6, 8, 10 ft.
  ASSERT_EQ(metric_columns, 3 + 3);
  ASSERT_EQ(imperial_columns, 3 + 5);
  const auto x = Values(imperial.get(), Variant("VelocityX"), "m/s");
  ASSERT_GT(x.size(), 50u);
  struct Level {
    ISampleTable* table;
    LONG column;
    const char* caption;
    double stage_m;
  };
  // Column 3 holds the first level and column 3 + k the k-th after it: metric columns 3 and 5 are
  // 1 m and 3 m, imperial columns 3 and 7 are 2 ft and 10 ft.
  const Level levels[] = {{metric.get(), 3, "1.00 m", 1.0},
                          {metric.get(), 5, "3.00 m", 3.0},
                          {imperial.get(), 3, "2.00 ft", 2 * 0.3048},
                          {imperial.get(), 7, "10.00 ft", 10 * 0.3048}};
  for (const Level& l : levels) {
    std::string caption;
    Column(l.table, Variant(l.column))->get_Caption(&caption);
    EXPECT_EQ(caption, l.caption);
    const auto y = Values(l.table, Variant(l.column), "m/s");
    // The metric coefficients predict the imperial curves too, which shows the feet run fitted the
    // same model.
    EXPECT_NEAR(y[50], coefficients[0] + x[50] * (coefficients[1] + coefficients[2] * l.stage_m),
                1e-6)
        << l.caption;
  }
}

TEST_F(FlowAnalyzerTest, ReportsEveryInputError) {
  // Leaves out each required column in turn. The missing column's name comes back as the first
  // error parameter.
  for (const char* omit : {"VelocityX", "MeanVelocity", "Stage", "TotalDischarge"}) {
    Gaugings g;
    g.omit = omit;
    auto table = MakeMeasurements(g);
    EXPECT_FALSE(Run(table.get())) << omit;
    std::string param;
    EXPECT_EQ(ErrorKey(&param), "VelocityIndexAnalysisNoDataFound");
    EXPECT_EQ(param, omit);
    EXPECT_EQ(TableCount(measurements_session_.get()), 0);
    // Residuals is still absent, so the column check runs before the optional columns are added.
    EXPECT_FALSE(Column(table.get(), Variant("Residuals"))) << "optional columns come later";
  }

  // Two gaugings: fewer than the analyzer accepts.
  Gaugings two;
  two.vx.resize(2);
  two.vm.resize(2);
  two.h.resize(2);
  auto small = MakeMeasurements(two);
  EXPECT_FALSE(Run(small.get()));
  EXPECT_EQ(ErrorKey(), "VelocityIndexAnalysisInsufficientSamples");
  EXPECT_EQ(TableCount(measurements_session_.get()), 0);
  EXPECT_EQ(TableCount(results_session_.get()), 0);
  // CooksD exists afterwards, so the optional columns are added before the sample count is
  // checked. Neither session receives a table.
  EXPECT_TRUE(Column(small.get(), Variant("CooksD")));

  // A table with no rows gives the same key as two rows.
  Gaugings empty;
  empty.vx.clear();
  empty.vm.clear();
  empty.h.clear();
  EXPECT_FALSE(Run(MakeMeasurements(empty).get()));
  EXPECT_EQ(ErrorKey(), "VelocityIndexAnalysisInsufficientSamples");

  // A constant MeanVelocity gets past the sample check, and one fitted copy is written before the
  // error is reported.
  Gaugings flat_vm;
  flat_vm.vm.assign(12, 0.5);
  EXPECT_FALSE(Run(MakeMeasurements(flat_vm).get()));
  EXPECT_EQ(ErrorKey(), "VelocityIndexAnalysisNoRatingIsPossible");
  ASSERT_EQ(TableCount(measurements_session_.get()), 1);

  // A constant VelocityX gives a different key. The measurements session again holds one table and
  // the results session none.
  Gaugings flat_vx;
  flat_vx.vx.assign(12, 0.7);
  EXPECT_FALSE(Run(MakeMeasurements(flat_vx).get()));
  EXPECT_EQ(ErrorKey(), "VelocityIndexAnalysisNoRatingIsMeaningful");
  EXPECT_EQ(TableCount(measurements_session_.get()), 1);
  EXPECT_EQ(TableCount(results_session_.get()), 0);
}

// Missing inputs are reported through the error record with S_OK, not through the HRESULT.
TEST_F(FlowAnalyzerTest, MissingTablesAndSessions) {
  auto measurements = MakeMeasurements({});
  VARIANT_BOOL ok = VARIANT_TRUE;
  EXPECT_EQ(analyzer_->ComputeRegressions(measurements.get(), nullptr, &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_FALSE);
  EXPECT_EQ(ErrorKey(), "VelocityIndexAnalysisNoTimeSeriesFound");
  EXPECT_EQ(analyzer_->ComputeRegressions(nullptr, time_series_.get(), &ok), S_OK);
  EXPECT_EQ(ErrorKey(), "VelocityIndexAnalysisNoMeasurementsFound");
  // Something that is no sample table counts as none.
  EXPECT_EQ(analyzer_->ComputeRegressions(measurements_session_.get(), time_series_.get(), &ok),
            S_OK);
  EXPECT_EQ(ErrorKey(), "VelocityIndexAnalysisNoMeasurementsFound");

  // A bare analyzer has no sessions; the call still returns S_OK and reports the missing output.
  auto bare = Make<IFlowAnalyzer>(statvane::kClsidFlowAnalyzer);
  EXPECT_EQ(bare->ComputeRegressions(measurements.get(), time_series_.get(), &ok), S_OK);
  std::string key, p1, p2, p3;
  bare->get_Error(&p1, &p2, &p3, &key);
  EXPECT_EQ(key, "VelocityIndexAnalysisNoOutputDataFound");
  // A results session alone: the measurements session is missing, which fails the call.
  bare->put_ResultsDataSession(results_session_.get());
  // A sample table is not a data session, so the measurements property stays empty. The call then
  // fails with E_POINTER, even though a results session is set.
  bare->put_MeasurementsDataSession(time_series_.get());  // no data session: left empty
  EXPECT_EQ(bare->ComputeRegressions(measurements.get(), time_series_.get(), &ok), E_POINTER);
  EXPECT_EQ(ok, VARIANT_FALSE);
}

// A failing run followed by two successful runs on the same table.
TEST_F(FlowAnalyzerTest, SecondRunGivesTheSameTablesAndKeepsTheOldError) {
  Gaugings flat;
  flat.vm.assign(12, 0.5);
  EXPECT_FALSE(Run(MakeMeasurements(flat).get()));
  auto measurements = MakeMeasurements({});
  ASSERT_TRUE(Run(measurements.get()));
  const auto first = Numbers(
      ChildOf(Results(TableAt(measurements_session_.get(), 1).get()).get(), "Coefficients").get());
  // The second run replaces the session contents rather than adding to them: the counts stay at 2.
  ASSERT_TRUE(Run(measurements.get()));
  EXPECT_EQ(TableCount(measurements_session_.get()), 2);
  EXPECT_EQ(TableCount(results_session_.get()), 2);
  const auto second = Numbers(
      ChildOf(Results(TableAt(measurements_session_.get(), 1).get()).get(), "Coefficients").get());
  ASSERT_EQ(second.size(), 3u);
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(second[j], first[j], 1e-9);
  // The successful runs leave the first run's error key in place.
  EXPECT_EQ(ErrorKey(), "VelocityIndexAnalysisNoRatingIsPossible");
}

TEST_F(FlowAnalyzerTest, ThreeGaugingsAndEqualStages) {
  // Three rows: the stage model has no degrees of freedom, Kendall's n is 2.
  Gaugings three;
  // Three rows with one stage value. The stage model's three parameters use up every degree of
  // freedom.
  three.vx = {0.2, 0.5, 0.9};
  three.vm = {0.3, 0.5, 1.0};
  three.h = {1.0, 1.0, 1.0};  // no stage span either
  ASSERT_TRUE(Run(MakeMeasurements(three).get()));
  auto stage_best =
      ChildOf(Results(TableAt(measurements_session_.get(), 1).get()).get(), "BestFit");
  // The test expects exactly 100 as this model's MSE when DOF is 0.
  EXPECT_EQ(Number(stage_best.get(), "MeanSquareError"), 100);
  EXPECT_EQ(Peek(stage_best.get(), Variant("DOF")).lVal(), 0);
  EXPECT_FALSE(std::isnan(Number(stage_best.get(), "ProbabilityofTau")));
  const auto coefficients = Numbers(
      ChildOf(Results(TableAt(measurements_session_.get(), 1).get()).get(), "Coefficients").get());
  for (double c : coefficients) EXPECT_TRUE(std::isfinite(c));
  auto flags = BestMethodFlags();
  // Exactly one of the two methods is marked -1.
  EXPECT_EQ(std::count(flags.begin(), flags.end(), -1.0), 1);
  // One stage level for a stage range without span.
  auto curves = TableAt(results_session_.get(), 1);
  LONG columns = 0;
  QueryAs<ISampleColumns>(curves.get())->get_Count(&columns);
  // Three leading columns plus one curve, since the stage range has no span.
  EXPECT_EQ(columns, 4);
}

// The overload taking Base arrays must give the same statistic as the one taking vectors, over all
// four values of each array.
TEST(KolmogorovSmirnovArraysTest, ReadsEveryValueOfBothArrays) {
  const std::vector<double> va = {1, 2, 3, 4}, vb = {5, 6, 7, 8};
  auto a = base_calls::MakeArray(va);
  auto b = base_calls::MakeArray(vb);
  EXPECT_DOUBLE_EQ(KolmogorovSmirnovTest(a.get(), b.get()), KolmogorovSmirnovTest(va, vb));
}

// Both the plain and the ".1" ProgIDs resolve to each class identity.
TEST(StatvaneModuleTest, ClassesAreRegisteredWithTheirIdentities) {
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID("Statvane.FlowAnalyzer", &clsid), S_OK);
  EXPECT_EQ(clsid, statvane::kClsidFlowAnalyzer);
  ASSERT_EQ(CLSIDFromProgID("Statvane.FlowAnalyzer.1", &clsid), S_OK);
  EXPECT_EQ(clsid, statvane::kClsidFlowAnalyzer);
  ASSERT_EQ(CLSIDFromProgID("Statvane.VelocityIndex", &clsid), S_OK);
  EXPECT_EQ(clsid, statvane::kClsidVelocityIndex);
  ASSERT_EQ(CLSIDFromProgID("Statvane.VelocityIndex.1", &clsid), S_OK);
  EXPECT_EQ(clsid, statvane::kClsidVelocityIndex);
  std::string name;
  EXPECT_EQ(registry::GetValue("TypeLib\\{97236AE2-ED03-46F6-BC5F-E4C0D9A011C3}\\1.0", "", &name),
            S_OK);
  EXPECT_EQ(name, "Statvane");
  std::string threading;
  // The analyzer's in-process server entry is registered with the Apartment threading model.
  registry::GetValue("CLSID\\" + GuidToString(statvane::kClsidFlowAnalyzer) + "\\InprocServer32",
                     "ThreadingModel", &threading);
  EXPECT_EQ(threading, "Apartment");
}

TEST(StatvaneModuleTest, DispatchIdentifiers) {
  auto analyzer = Make<IFlowAnalyzer>(statvane::kClsidFlowAnalyzer);
  auto index = Make<IVelocityIndex>(statvane::kClsidVelocityIndex);
  ASSERT_TRUE(analyzer && index);
  struct Case {
    IDispatch* object;
    const char* name;
    DISPID id;
  };
  // Dispatch identifiers that the header documents for IFlowAnalyzer, plus the ones expected from
  // the velocity index.
  const Case cases[] = {{analyzer.get(), "Error", 1},
                        {analyzer.get(), "ComputeRegressions", 4},
                        {analyzer.get(), "MeasurementsDataSession", 5},
                        {analyzer.get(), "ResultsDataSession", 6},
                        {index.get(), "SampleTable", 1},
                        {index.get(), "Compute", 2},
                        {index.get(), "Settings", 3},
                        {index.get(), "Error", 4}};
  for (const Case& c : cases) {
    DISPID id = 0;
    EXPECT_EQ(c.object->GetIDsOfNames(c.name, &id), S_OK) << c.name;
    EXPECT_EQ(id, c.id) << c.name;
  }
  // Error through dispatch: the key as the result, the parameters written back.
  std::vector<Variant> args(3);
  Variant result;
  ASSERT_EQ(analyzer->Invoke(1, DISPATCH_PROPERTYGET, args, &result), S_OK);
  EXPECT_EQ(result.vt(), VT_BSTR);
  EXPECT_EQ(args[0].vt(), VT_BSTR);
  // VelocityIndex holds a sample table and settings from the start; Compute through dispatch
  // answers FALSE for that table without rows.
  ComPtr<IDispatch> table, settings;
  EXPECT_EQ(index->get_SampleTable(table.put()), S_OK);
  EXPECT_TRUE(QueryAs<ISampleTable>(table.get()));
  EXPECT_EQ(index->get_Settings(settings.put()), S_OK);
  EXPECT_TRUE(QueryAs<ICollection>(settings.get()));
  std::vector<Variant> none;
  ASSERT_EQ(index->Invoke(2, DISPATCH_METHOD, none, &result), S_OK);
  EXPECT_EQ(result.vt(), VT_BOOL);
  EXPECT_EQ(result.boolVal(), VARIANT_FALSE);
}

}  // namespace
}  // namespace statvane
