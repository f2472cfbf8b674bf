// rating_demo: rates a synthetic gauging site with the components built so far.
//
// A trapezoidal channel gives the stage-area table; thirty measurements of mean velocity
// are made up from a known rating (V = 0.05 + 0.92 Vx, plus a little noise) at stages
// across the channel; the analysis fits both ratings and reports the one it prefers. All
// objects are created through the registry by class id, as the program will create them.
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "base/type_library.h"
#include "common/base_calls.h"
#include "statvane/flow_analyzer.h"
#include "tessaronlib/flow_data.h"
#include "tessaronlib/type_library.h"

namespace {

using namespace base_calls;

double Number(ICollection* c, const char* key) {
  double d = 0;
  // Returns 0 unless the conversion sets d, e.g. for a missing key.
  VariantToDouble(Peek(c, Variant(key)), &d);
  return d;
}

int Run() {
  // The channel: 12 m wide at the bed, 20 m at the top, 4 m deep.
  auto flow = Create<IFlowData>(tessaronlib::kClsidFlowData);
  Check<IFlowData>(flow->put_GeometryType(1));
  Check<IFlowData>(flow->put_TrapezoidBottom(12.0));
  Check<IFlowData>(flow->put_TrapezoidTop(20.0));
  Check<IFlowData>(flow->put_TrapezoidDepth(4.0));
  std::string summary;
  Check<IFlowData>(flow->GetGeometrySummary(&summary));
  std::printf("Channel: %s\n", summary.c_str());

  ComPtr<IDispatch> area_dispatch;
  Check<IFlowData>(flow->GetGeometryBasedSampleTable(area_dispatch.put()));
  auto area_table = QueryAs<ISampleTable>(area_dispatch.get());
  // Without a table the flow data's error key is thrown, which main prints.
  if (!area_table) {
    std::string p1, p2, p3, key;
    flow->get_Error(&p1, &p2, &p3, &key);
    throw std::runtime_error("no stage-area table: " + key);
  }
  const ColumnData stage_column = ReadColumn(RequireColumn(area_table.get(), "Stage").get(), "m");
  const ColumnData area_column = ReadColumn(RequireColumn(area_table.get(), "Area").get(), "m2");
  // The spans view the vectors held by the ColumnData values, which stay alive to the end of Run.
  const std::span<const double> stages = stage_column.values, areas = area_column.values;
  std::printf("Stage-area table: %zu rows from %.3f m to %.3f m\n", stages.size(), stages.front(),
              stages.back());

  // Thirty measurements at stages across the channel.
  const int n = 30;
  // A fixed seed makes every run produce the same measurements.
  std::mt19937 random(20261215);
  std::uniform_real_distribution<double> vx_dist(0.2, 1.6), noise(-0.02, 0.02);
  std::vector<double> vx(n), stage(n), mean_v(n), q(n);
  for (int i = 0; i < n; ++i) {
    // Spreads the 30 samples evenly from the first to the last row. With 101 rows, i = 0 gives row
    // 0, i = 15 gives 15 * 100 / 29 = 51, and i = 29 gives row 100.
    const std::size_t row = static_cast<std::size_t>(i) * (stages.size() - 1) / (n - 1);
    stage[i] = stages[row];
    vx[i] = vx_dist(random);
    // Mean velocity follows the known rating plus noise within ±0.02 m/s.
    mean_v[i] = 0.05 + 0.92 * vx[i] + noise(random);
    // Discharge is mean velocity times the area at the sample's stage.
    q[i] = mean_v[i] * areas[row];
  }
  // The key column has no unit and is typed LONG; it is given no values, unlike the columns after
  // it.
  const ColumnSpec key{"SampleNumber", "", "LONG"};
  auto measurements = TableFromColumns({{key},
                                        {{"VelocityX", "m/s"}, vx},
                                        {{"MeanVelocity", "m/s"}, mean_v},
                                        {{"Stage", "m"}, stage},
                                        {{"TotalDischarge", "m^3/s"}, q}});
  // The series holds only index velocity and stage, without mean velocity or discharge.
  auto series = TableFromColumns({{key}, {{"VelocityX", "m/s"}, vx}, {{"Stage", "m"}, stage}});

  auto fitted = Create<IDataSession>(base::kClsidDataSession);
  auto results = Create<IDataSession>(base::kClsidDataSession);
  auto analyzer = Create<IFlowAnalyzer>(statvane::kClsidFlowAnalyzer);
  // Both target sessions are handed over before ComputeRegressions, which fills them: fitted
  // tables in one, prediction tables in the other.
  Check<IFlowAnalyzer>(analyzer->put_MeasurementsDataSession(fitted.get()));
  Check<IFlowAnalyzer>(analyzer->put_ResultsDataSession(results.get()));
  VARIANT_BOOL ok = VARIANT_FALSE;
  Check<IFlowAnalyzer>(analyzer->ComputeRegressions(measurements.get(), series.get(), &ok));
  // A call that returns S_OK can still report failure through ok; the error key and first
  // parameter explain it.
  if (!ok) {
    std::string p1, p2, p3, error_key;
    analyzer->get_Error(&p1, &p2, &p3, &error_key);
    std::printf("The analysis failed: %s %s\n", error_key.c_str(), p1.c_str());
    return 1;
  }

  for (LONG m = 0; m < TableCount(fitted.get()); ++m) {
    ComPtr<ISampleTable> table = TableAt(fitted.get(), m);
    std::string name;
    Check<ISampleTable>(table->get_Name(&name));
    ComPtr<ICollection> props;
    Check<ISampleTable>(table->get_Properties(props.put()));
    // The lookups use string keys directly, where rate_site wraps them in Variant.
    ComPtr<ICollection> tree = FindChild(props.get(), "AnalysisResults");
    ComPtr<ICollection> coefficients = FindChild(tree.get(), "Coefficients");
    ComPtr<ICollection> best = FindChild(tree.get(), "BestFit");
    std::printf("\n%s\n  coefficients:", name.c_str());
    for (LONG k = 0; k < ItemCount(coefficients.get()); ++k) {
      double d = 0;
      VariantToDouble(Peek(coefficients.get(), Variant(k)), &d);
      std::printf(" %.4f", d);
    }
    LONG flag = 0;
    VariantToLong(Peek(best.get(), Variant("BestMethod")), &flag);
    std::printf("\n  R2 %.4f, adjusted R2 %.4f, standard error %.4f m/s, Mallows Cp %.2f%s\n",
                Number(best.get(), "R2"), Number(best.get(), "AdjustedR2"),
                Number(best.get(), "StandardError"), Number(best.get(), "MallowsCp"),
                flag ? "  <- best method" : "");
  }
  // The number of prediction tables the analysis wrote into the results session.
  std::printf("\n%d prediction tables written.\n", static_cast<int>(TableCount(results.get())));
  return 0;
}

}  // namespace

int main() {
  CoInitialize();
  // rc stays 1 when Run throws.
  int rc = 1;
  try {
    rc = Run();
  } catch (const ComError& e) {
    std::fprintf(stderr, "rating_demo: %s\n", e.what());
    if (e.hr() == REGDB_E_CLASSNOTREG) {
      std::fprintf(stderr, "rating_demo: are the libraries registered? run scripts/setup\n");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rating_demo: %s\n", e.what());
  }
  CoUninitialize();
  return rc;
}
