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

#include "base/collection.h"
#include "base/data_session.h"
#include "base/double_array.h"
#include "base/sample_structure.h"
#include "base/sample_table.h"
#include "base/type_library.h"
#include "com/error_info.h"
#include "com/runtime.h"
#include "statvane/flow_analyzer.h"
#include "tessaronlib/flow_data.h"
#include "tessaronlib/type_library.h"

namespace {

template <class I>
ComPtr<I> Create(const CLSID& clsid, const char* what) {
  ComPtr<I> p = CreateComObject<I>(clsid);
  if (!p)
    throw std::runtime_error(std::string("cannot create ") + what +
                             " (are the libraries registered? run scripts/setup)");
  return p;
}

// A table with the key "SampleNumber" and one "DOUBLE" column per name, `rows` rows of zeros.
ComPtr<ISampleTable> MakeTable(const std::vector<std::pair<std::string, std::string>>& columns,
                               LONG rows) {
  auto structure = Create<ISampleStructure>(base::kClsidSampleStructure, "a sample structure");
  Check<ISampleStructure>(structure->AddKeyColumn("SampleNumber", ""));
  for (const auto& [name, unit] : columns)
    Check<ISampleStructure>(structure->AddColumn(name, unit));
  auto table = Create<ISampleTable>(base::kClsidSampleTable, "a sample table");
  Check<ISampleTable>(table->SetStructure(structure.get(), "Samples"));
  ComPtr<ISampleLayout> layout;
  Check<ISampleTable>(table->get_Layout(layout.put()));
  LONG row_size = 0;
  Check<ISampleLayout>(layout->get_RowSize(&row_size));
  std::vector<unsigned char> zeros(static_cast<std::size_t>(row_size) * rows);
  Check<ISampleTable>(table->AddSamples(zeros.data(), static_cast<LONG>(zeros.size())));
  return table;
}

ComPtr<ISampleColumn> Column(ISampleTable* table, const char* name) {
  auto columns = QueryAs<ISampleColumns>(table);
  ComPtr<ISampleColumn> column;
  Check<ISampleColumns>(columns->get_Item(Variant(name), column.put()));
  if (!column) throw std::runtime_error(std::string("no column ") + name);
  return column;
}

std::vector<double> Values(ISampleTable* table, const char* name, const char* unit) {
  ComPtr<IDoubleArray> values;
  Check<ISampleColumn>(Column(table, name)->GetValues(unit, values.put()));
  LONG n = 0;
  double* data = nullptr;
  Check<IDoubleArray>(values->get_Count(&n));
  Check<IDoubleArray>(values->DataPtr(&data));
  return std::vector<double>(data, data + n);
}

void PutValues(ISampleTable* table, const char* name, const char* unit,
               const std::vector<double>& v) {
  auto values = Create<IDoubleArray>(base::kClsidDoubleArray, "a double array");
  Check<IDoubleArray>(values->Size(static_cast<LONG>(v.size())));
  double* data = nullptr;
  Check<IDoubleArray>(values->DataPtr(&data));
  std::copy(v.begin(), v.end(), data);
  Check<ISampleColumn>(Column(table, name)->PutValues(unit, values.get()));
}

double Number(ICollection* c, const char* key) {
  Variant v;
  Check<ICollection>(c->get_Item(Variant(key), &v));
  double d = 0;
  VariantToDouble(v, &d);
  return d;
}

int Run() {
  // The channel: 12 m wide at the bed, 20 m at the top, 4 m deep.
  auto flow = Create<IFlowData>(tessaronlib::kClsidFlowData, "FlowData");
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
  if (!area_table) {
    std::string p1, p2, p3, key;
    flow->get_Error(&p1, &p2, &p3, &key);
    throw std::runtime_error("no stage-area table: " + key);
  }
  const std::vector<double> stages = Values(area_table.get(), "Stage", "m");
  const std::vector<double> areas = Values(area_table.get(), "Area", "m2");
  std::printf("Stage-area table: %zu rows from %.3f m to %.3f m\n", stages.size(), stages.front(),
              stages.back());

  // Thirty measurements at stages across the channel.
  const LONG n = 30;
  std::mt19937 random(20261215);
  std::uniform_real_distribution<double> vx_dist(0.2, 1.6), noise(-0.02, 0.02);
  std::vector<double> vx(n), stage(n), mean_v(n), q(n);
  for (LONG i = 0; i < n; ++i) {
    const std::size_t row = static_cast<std::size_t>(i) * (stages.size() - 1) / (n - 1);
    stage[i] = stages[row];
    vx[i] = vx_dist(random);
    mean_v[i] = 0.05 + 0.92 * vx[i] + noise(random);
    q[i] = mean_v[i] * areas[row];
  }
  auto measurements = MakeTable(
      {{"VelocityX", "m/s"}, {"MeanVelocity", "m/s"}, {"Stage", "m"}, {"TotalDischarge", "m^3/s"}},
      n);
  PutValues(measurements.get(), "VelocityX", "m/s", vx);
  PutValues(measurements.get(), "MeanVelocity", "m/s", mean_v);
  PutValues(measurements.get(), "Stage", "m", stage);
  PutValues(measurements.get(), "TotalDischarge", "m^3/s", q);
  auto series = MakeTable({{"VelocityX", "m/s"}, {"Stage", "m"}}, n);
  PutValues(series.get(), "VelocityX", "m/s", vx);
  PutValues(series.get(), "Stage", "m", stage);

  auto fitted = Create<IDataSession>(base::kClsidDataSession, "a data session");
  auto results = Create<IDataSession>(base::kClsidDataSession, "a data session");
  auto analyzer = Create<IFlowAnalyzer>(statvane::kClsidFlowAnalyzer, "the FlowAnalyzer");
  Check<IFlowAnalyzer>(analyzer->put_MeasurementsDataSession(fitted.get()));
  Check<IFlowAnalyzer>(analyzer->put_ResultsDataSession(results.get()));
  VARIANT_BOOL ok = VARIANT_FALSE;
  Check<IFlowAnalyzer>(analyzer->ComputeRegressions(measurements.get(), series.get(), &ok));
  if (!ok) {
    std::string p1, p2, p3, key;
    analyzer->get_Error(&p1, &p2, &p3, &key);
    std::printf("The analysis failed: %s %s\n", key.c_str(), p1.c_str());
    return 1;
  }

  LONG methods = 0;
  Check<IDataSession>(fitted->get_Count(&methods));
  for (LONG m = 0; m < methods; ++m) {
    ComPtr<ISampleTable> table;
    Check<IDataSession>(fitted->get_Item(Variant(m), table.put()));
    std::string name;
    Check<ISampleTable>(table->get_Name(&name));
    ComPtr<ICollection> props, tree, coefficients, best;
    Check<ISampleTable>(table->get_Properties(props.put()));
    Check<ICollection>(props->get_Child(Variant("AnalysisResults"), tree.put()));
    Check<ICollection>(tree->get_Child(Variant("Coefficients"), coefficients.put()));
    Check<ICollection>(tree->get_Child(Variant("BestFit"), best.put()));
    LONG p = 0;
    Check<ICollection>(coefficients->get_Count(&p));
    std::printf("\n%s\n  coefficients:", name.c_str());
    for (LONG k = 0; k < p; ++k) {
      Variant c;
      Check<ICollection>(coefficients->get_Item(Variant(k), &c));
      double d = 0;
      VariantToDouble(c, &d);
      std::printf(" %.4f", d);
    }
    Variant chosen;
    Check<ICollection>(best->get_Item(Variant("BestMethod"), &chosen));
    LONG flag = 0;
    VariantToLong(chosen, &flag);
    std::printf("\n  R2 %.4f, adjusted R2 %.4f, standard error %.4f m/s, Mallows Cp %.2f%s\n",
                Number(best.get(), "R2"), Number(best.get(), "AdjustedR2"),
                Number(best.get(), "StandardError"), Number(best.get(), "MallowsCp"),
                flag ? "  <- best method" : "");
  }
  LONG predictions = 0;
  Check<IDataSession>(results->get_Count(&predictions));
  std::printf("\n%d prediction tables written.\n", static_cast<int>(predictions));
  return 0;
}

}  // namespace

int main() {
  CoInitialize();
  int rc = 1;
  try {
    rc = Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rating_demo: %s\n", e.what());
  }
  CoUninitialize();
  return rc;
}
