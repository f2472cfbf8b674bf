// A program written as a user of the installed libraries writes one: it includes only the
// libraries' interface headers, links only the shared platform library, and creates every
// object through the registry. It builds a stage-area table from a trapezoid, keeps a few
// settings in a collection, and rates twelve gaugings; it prints what it found and exits 0,
// or prints the failing step and exits 1.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/collection.h"
#include "base/data_session.h"
#include "base/sample_structure.h"
#include "base/sample_table.h"
#include "base/type_library.h"
#include "com/error_info.h"
#include "com/runtime.h"
#include "statvane/flow_analyzer.h"
#include "statvane/type_library.h"
#include "tessaronlib/flow_data.h"
#include "tessaronlib/type_library.h"

namespace {

// The object of class `clsid` as I, from the module the registry names.
template <class I>
ComPtr<I> New(const CLSID& clsid) {
  ComPtr<I> object;
  const HRESULT hr =
      CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::kIid, object.put_void());
  if (FAILED(hr)) throw std::runtime_error("cannot create " + GuidToString(clsid));
  return object;
}

ComPtr<ISampleColumn> ColumnOf(ISampleTable* table, const char* name) {
  ComPtr<ISampleColumn> column;
  Check<ISampleColumns>(QueryAs<ISampleColumns>(table)->get_Item(Variant(name), column.put()));
  // A null column becomes an exception naming the column, so callers never dereference null.
  if (!column) throw std::runtime_error(std::string("no column ") + name);
  return column;
}

// The item is converted to double, so an integer item such as Decimals 3 prints as 3 through %.0f.
double NumberAt(ICollection* c, const Variant& key) {
  Variant v;
  Check<ICollection>(c->get_Item(key, &v));
  double d = 0;
  Check<ICollection>(VariantToDouble(v, &d));
  return d;
}

void StageArea() {
  CLSID clsid{};
  // The ProgID is looked up in the registry and must map to the class ID the header declares, so a
  // registration under the wrong ProgID stops the run here.
  Check<IFlowData>(CLSIDFromProgID("TessaronLib.FlowData", &clsid));
  if (clsid != tessaronlib::kClsidFlowData) throw std::runtime_error("FlowData's ProgID");
  auto flow = New<IFlowData>(clsid);
  Check<IFlowData>(flow->put_GeometryType(1));  // a trapezoid
  Check<IFlowData>(flow->put_TrapezoidBottom(12.0));
  Check<IFlowData>(flow->put_TrapezoidTop(20.0));
  Check<IFlowData>(flow->put_TrapezoidDepth(4.0));
  ComPtr<IDispatch> table_object;
  // The table is built from the geometry set above: bottom 12, top 20, depth 4.
  Check<IFlowData>(flow->GetGeometryBasedSampleTable(table_object.put()));
  auto table = QueryAs<ISampleTable>(table_object.get());
  if (!table) throw std::runtime_error("no stage-area table");
  LONG rows = 0;
  Check<ISampleTable>(table->get_Count(&rows));
  Variant stage, area;
  // Row rows - 1 is the last row, and its stage is read in metres and its area in square feet, so
  // the columns convert units on read.
  Check<ISampleColumn>(ColumnOf(table.get(), "Stage")->get_ValueIn(rows - 1, "m", &stage));
  Check<ISampleColumn>(ColumnOf(table.get(), "Area")->get_ValueIn(rows - 1, "ft2", &area));
  std::printf("stage-area: %d rows, %.3f m at the top, %.1f ft2\n", static_cast<int>(rows),
              stage.dblVal(), area.dblVal());
}

void Settings() {
  auto settings = New<ICollection>(base::kClsidCollection);
  Check<ICollection>(settings->put_Item(Variant("Site"), Variant("Gauge 7")));
  ComPtr<ICollection> display;
  // Decimals is stored one level down, in the child collection Display, and is read back from
  // there at the end.
  Check<ICollection>(settings->GetOrAddChild("Display", display.put()));
  Check<ICollection>(display->put_Item(Variant("Decimals"), Variant(LONG{3})));
  Variant site;
  Check<ICollection>(settings->get_Item(Variant("Site"), &site));
  LONG count = 0;
  Check<ICollection>(settings->get_Count(&count));
  std::printf("settings: %d items, Site %s, Decimals %.0f\n", static_cast<int>(count),
              site.bstrVal().c_str(), NumberAt(display.get(), Variant("Decimals")));
}

void Rating() {
  // Twelve gaugings on the line Vm = 0.05 + 0.92 Vi, at stages from 1 to 3.2 m.
  const LONG n = 12;
  auto structure = New<ISampleStructure>(base::kClsidSampleStructure);
  Check<ISampleStructure>(structure->AddKeyColumn("SampleNumber", ""));
  for (const char* name : {"VelocityX", "MeanVelocity"}) {
    Check<ISampleStructure>(structure->AddColumn(name, "m/s"));
  }
  Check<ISampleStructure>(structure->AddColumn("Stage", "m"));
  Check<ISampleStructure>(structure->AddColumn("TotalDischarge", "m^3/s"));
  auto measurements = New<ISampleTable>(base::kClsidSampleTable);
  Check<ISampleTable>(measurements->SetStructure(structure.get(), "Samples"));
  LONG row_size = 0;
  Check<ISampleLayout>(QueryAs<ISampleLayout>(structure.get())->get_RowSize(&row_size));
  // The buffer holds n rows of zero bytes, added in one call; each column's values are then
  // written row by row below.
  std::vector<unsigned char> rows(static_cast<std::size_t>(row_size * n));
  Check<ISampleTable>(measurements->AddSamples(rows.data(), static_cast<LONG>(rows.size())));
  auto vx = ColumnOf(measurements.get(), "VelocityX");
  auto vm = ColumnOf(measurements.get(), "MeanVelocity");
  auto h = ColumnOf(measurements.get(), "Stage");
  for (LONG i = 0; i < n; ++i) {
    // Row i gets Vi = 0.2 + 0.1 i and Vm on the exact line; row 0 has Vi 0.2, Vm 0.234 and stage
    // 1.0, and row 11 has Vi 1.3, Vm 1.246 and stage 3.2.
    const double v = 0.2 + 0.1 * i;
    Check<ISampleColumn>(vx->put_Value(i, Variant(v)));
    Check<ISampleColumn>(vm->put_Value(i, Variant(0.05 + 0.92 * v)));
    Check<ISampleColumn>(h->put_Value(i, Variant(1.0 + 0.2 * i)));
  }

  auto fitted = New<IDataSession>(base::kClsidDataSession);
  auto predictions = New<IDataSession>(base::kClsidDataSession);
  auto analyzer = New<IFlowAnalyzer>(statvane::kClsidFlowAnalyzer);
  // The analyzer writes its fitted tables into one session and its prediction tables into the
  // other, and the counts of both are read once it is done.
  Check<IFlowAnalyzer>(analyzer->put_MeasurementsDataSession(fitted.get()));
  Check<IFlowAnalyzer>(analyzer->put_ResultsDataSession(predictions.get()));
  auto time_series = New<ISampleTable>(base::kClsidSampleTable);
  VARIANT_BOOL ok = VARIANT_FALSE;
  Check<IFlowAnalyzer>(analyzer->ComputeRegressions(measurements.get(), time_series.get(), &ok));
  // The analysis reports failure through ok rather than an HRESULT; of get_Error's answers, only
  // the key goes into the message.
  if (ok == VARIANT_FALSE) {
    std::string p1, p2, p3, key;
    analyzer->get_Error(&p1, &p2, &p3, &key);
    throw std::runtime_error("the analysis failed: " + key);
  }
  LONG fitted_count = 0, prediction_count = 0;
  Check<IDataSession>(fitted->get_Count(&fitted_count));
  Check<IDataSession>(predictions->get_Count(&prediction_count));
  ComPtr<ISampleTable> linear;
  // The first fitted table is read as the linear fit, and its coefficients at indexes 0 and 1 are
  // printed as intercept and slope.
  Check<IDataSession>(fitted->get_Item(Variant(LONG{0}), linear.put()));
  ComPtr<ICollection> properties, results, coefficients;
  Check<ISampleTable>(linear->get_Properties(properties.put()));
  Check<ICollection>(properties->get_Child(Variant("AnalysisResults"), results.put()));
  Check<ICollection>(results->get_Child(Variant("Coefficients"), coefficients.put()));
  std::printf("rating: %d fitted tables, %d prediction tables, Vm = %.4f + %.4f Vi\n",
              static_cast<int>(fitted_count), static_cast<int>(prediction_count),
              NumberAt(coefficients.get(), Variant(LONG{0})),
              NumberAt(coefficients.get(), Variant(LONG{1})));
}

}  // namespace

int main() {
  // COM must be initialized before any object is created. The first step that throws skips the
  // steps after it, and CoUninitialize runs either way.
  if (FAILED(CoInitialize())) return 1;
  int rc = 0;
  try {
    StageArea();
    Settings();
    Rating();
  } catch (const std::exception& e) {
    std::printf("failed: %s\n", e.what());
    rc = 1;
  }
  CoUninitialize();
  return rc;
}
