/*
 * Exposes the velocity-index rating as an automation object that takes a sample table and a
 * settings collection and produces a bootstrap rating. Compute wraps Run in ComBoundary. Run binds
 * five named columns of the table, adding any that are missing, and counts the rows valid in all
 * three inputs. It refuses a table with at most one valid row or with any non-finite input, then
 * runs BootstrapFit with a set seed or a clock seed. The result goes into the settings collection
 * under Values and Methods, and the linear residuals go back into the Residuals column.
 */
#include "velocity_index_object.h"

#include <algorithm>
#include <cmath>

#include "base/type_library.h"
#include "com/runtime.h"
#include "common/base_calls.h"

// Maps automation names and ids to the interface methods; SampleTable is both a getter and a
// setter under the same id 1.
const DispatchTable<IVelocityIndex>& GetDispatchTable(IVelocityIndex*) {
  static const DispatchTable<IVelocityIndex> table{
      DispGet<&IVelocityIndex::get_SampleTable>("SampleTable", 1),
      DispPut<&IVelocityIndex::put_SampleTable>("SampleTable", 1),
      DispMethod<&IVelocityIndex::Compute>("Compute", 2),
      DispGet<&IVelocityIndex::get_Settings>("Settings", 3),
      DispGet<&IVelocityIndex::get_Error>("Error", 4),
  };
  return table;
}

namespace statvane {

using namespace base_calls;

namespace {

// The bound columns, in the order they are bound.
enum Column : std::size_t { kVelocityX, kMeanVelocity, kStage, kTotalDischarge, kResiduals };
struct ColumnSpec {
  const char* name;
  const char* unit;
};
// This array is indexed by Column and must keep the enum's order. Run fills records_ from it, so
// records_[kResiduals] is the Residuals column.
constexpr ColumnSpec kColumns[] = {{"VelocityX", "m/s"},
                                   {"MeanVelocity", "m/s"},
                                   {"Stage", "m"},
                                   {"TotalDischarge", "m^3/s"},
                                   {"Residuals", "m/s"}};

}  // namespace

// The default table and settings collection are created here. Run still reports no data for a null
// table_ and throws for a null settings_.
HRESULT VelocityIndex::FinalConstruct() {
  table_ = CreateComObject<ISampleTable>(base::kClsidSampleTable);
  settings_ = CreateComObject<ICollection>(base::kClsidCollection);
  return S_OK;
}

HRESULT VelocityIndex::get_SampleTable(IDispatch** pVal) {
  // The caller receives the table with an added reference; a null table yields null and S_OK.
  if (!pVal) return E_POINTER;
  *pVal = table_.get();
  if (*pVal) (*pVal)->AddRef();
  return S_OK;
}

HRESULT VelocityIndex::put_SampleTable(IDispatch* table) {
  // This replaces the table, and Run reports no data if table_ ends up null.
  table_ = QueryAs<ISampleTable>(table);
  return S_OK;
}

// *pbResult stays false unless Run returns true; ComBoundary produces the HRESULT that Compute
// returns.
HRESULT VelocityIndex::Compute(VARIANT_BOOL* pbResult) {
  if (!pbResult) return E_POINTER;
  *pbResult = VARIANT_FALSE;
  const HRESULT hr = ComBoundary(IVelocityIndex::kIid, "Statvane.VelocityIndex", [&] {
    *pbResult = ToVariantBool(Run());
    return S_OK;
  });
  // Records are released on every exit, so no column or value array stays bound between calls.
  ReleaseRecords();
  return hr;
}

HRESULT VelocityIndex::get_Settings(IDispatch** pVal) {
  if (!pVal) return E_POINTER;
  *pVal = settings_.get();
  if (*pVal) (*pVal)->AddRef();
  return S_OK;
}

HRESULT VelocityIndex::get_Error(std::string* sParam1, std::string* sParam2, std::string* sParam3,
                                 std::string* pVal) {
  if (!sParam1 || !sParam2 || !sParam3 || !pVal) return E_POINTER;
  *pVal = error_.key;
  *sParam1 = error_.param1;
  *sParam2 = error_.param2;
  *sParam3 = error_.param3;
  return S_OK;
}

// Fixes the seed for later runs; without it, each Run seeds from the clock and gives different
// bootstrap spreads.
HRESULT VelocityIndex::SetBootstrapSeed(ULONG seed) {
  seed_ = seed;
  return S_OK;
}

bool VelocityIndex::Run() {
  if (!table_) {
    SetError("VelocityIndexAnalysisNoDataFound");
    return false;
  }
  if (!settings_) throw ComError(E_POINTER, IVelocityIndex::kIid, "no settings collection");
  // Clears any records left over before binding afresh; Compute clears them again afterwards.
  ReleaseRecords();
  for (const ColumnSpec& c : kColumns) AddColumnRecord(c.name, c.unit);
  // Columns are looked up by name. A missing one is added with its unit and marked added, and
  // CountValidRows then treats it as holding no measurements.
  for (const auto& record : records_) {
    record->column = FindColumn(table_.get(), record->name);
    if (!record->column) {
      Check<ISampleTable>(table_->AddColumn(record->name, record->unit, record->column.put()));
      if (!record->column) {
        throw ComError(E_FAIL, ISampleTable::kIid, "cannot add column " + record->name);
      }
      record->added = true;
    }
    // Values are fetched in the record's own unit, so the fits see m/s and m.
    Check<ISampleColumn>(record->column->GetValues(record->unit, record->values.put()));
    if (!record->values) {
      throw ComError(E_FAIL, ISampleColumn::kIid, "no values for " + record->name);
    }
  }

  CountValidRows();
  // At most one valid row stops the run before any fitting.
  if (valid_count_ <= 1) {
    SetError("VelocityIndexAnalysisNoValidSamples");
    return false;
  }
  // Every row takes part in the fits, valid or not; none may hold a value that is no number.
  for (std::size_t r : {kVelocityX, kMeanVelocity, kStage}) {
    const auto values = Data(r);
    if (!std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); })) {
      SetError("VelocityIndexAnalysisNoValidSamples");
      return false;
    }
  }

  // A set seed repeats the run bit for bit.
  Random15 random(seed_ ? *seed_ : ClockSeed());
  const BootstrapResult result =
      BootstrapFit({Data(kVelocityX), Data(kMeanVelocity), Data(kStage)}, random);

  // Settings are cleared before writing, so only this run's entries remain.
  Check<ICollection>(settings_->Clear());
  Put(settings_.get(), "BestMethod", Variant::I4(result.best));
  Put(settings_.get(), "IBoot", Variant::I4(0));

  // The linear residuals, each a value of its row.
  const std::span<double> residuals = Data(kResiduals);
  // Residuals are stored model-major, so the first size() values are the linear model's block.
  std::copy_n(result.residuals.begin(), residuals.size(), residuals.begin());
  // Setting bit 0 of every mask byte marks each residual as valid, the same bit that
  // CountValidRows tests.
  for (BYTE& m : ArrayMask(records_[kResiduals]->values.get())) m |= 1;
  Check<ISampleColumn>(records_[kResiduals]->column->PutValues(records_[kResiduals]->unit,
                                                               records_[kResiduals]->values.get()));

  WriteResults(result);
  return true;
}

// The three parameters are cleared together with the key.
void VelocityIndex::SetError(std::string key) { error_ = {std::move(key), {}, {}, {}}; }

void VelocityIndex::AddColumnRecord(const std::string& name, const std::string& unit) {
  auto record = std::make_unique<VelocityIndexRecord>();
  record->name = name;
  record->unit = unit;
  records_.push_back(std::move(record));
}

void VelocityIndex::ReleaseRecords() { records_.clear(); }

std::span<double> VelocityIndex::Data(std::size_t record) const {
  return ArrayData(records_[record]->values.get());
}

void VelocityIndex::CountValidRows() {
  valid_count_ = 0;
  // The sentinels leave max below min when no row is valid, which makes QualityScore's range
  // factor 0.
  velocity_x_min_ = 9999;
  velocity_x_max_ = -9999;
  // A column this run had to add holds no measurement: none of its rows is valid.
  for (std::size_t r : {kVelocityX, kMeanVelocity, kStage}) {
    if (records_[r]->added) return;
  }
  const auto vx = Data(kVelocityX);
  auto valid = [&](std::size_t r, std::size_t i) {
    const auto mask = ArrayMask(records_[r]->values.get());
    // A column without a mask counts every row as valid; otherwise bit 0 of that row's mask byte
    // decides.
    return mask.empty() || (mask[i] & 1) != 0;
  };
  for (std::size_t i = 0; i < vx.size(); ++i) {
    // A row is valid only when it is valid in all three inputs, and only valid rows set the
    // VelocityX range.
    if (!valid(kVelocityX, i) || !valid(kMeanVelocity, i) || !valid(kStage, i)) continue;
    ++valid_count_;
    if (vx[i] > velocity_x_max_) velocity_x_max_ = vx[i];
    if (vx[i] < velocity_x_min_) velocity_x_min_ = vx[i];
  }
}

void VelocityIndex::WriteResults(const BootstrapResult& result) {
  ComPtr<ICollection> values = Child(settings_.get(), "Values");
  // Slot 0 of each block becomes that block's SumOfSquares: the full-data SST, then its bootstrap
  // mean, then its bootstrap variance.
  const std::pair<const char*, std::size_t> sums[] = {
      {"BestFit", 0}, {"Bootstrap", kStatisticCount}, {"CoeffStdDev", 2 * kStatisticCount}};
  for (const auto& [name, position] : sums) {
    Put(Child(values.get(), name).get(), "SumOfSquares", Variant::R8(result.statistics[position]));
  }

  ComPtr<ICollection> methods = Child(settings_.get(), "Methods");
  for (VelocityModel model : kVelocityModels) {
    // Each model gets a node named by ModelName, holding its equation and its coefficients and
    // their bootstrap variances keyed "0", "1" and so on.
    ComPtr<ICollection> node = Child(methods.get(), std::string(ModelName(model)));
    const std::size_t first = CoefficientOffset(model);
    const auto count = static_cast<std::size_t>(CoefficientCount(model));
    const std::span<const double> coefficients(result.coefficients.data() + first, count);
    Put(node.get(), "EquationString", Variant(EquationText(model, coefficients)));
    ComPtr<ICollection> values_node = Child(node.get(), "Coefficients");
    ComPtr<ICollection> spread_node = Child(node.get(), "CoeffStdDev");
    for (std::size_t j = 0; j < count; ++j) {
      Put(values_node.get(), std::to_string(j), Variant::R8(coefficients[j]));
    }
    for (std::size_t j = 0; j < count; ++j) {
      // The bootstrap variance of the same coefficient sits kCoefficientCount slots further on.
      Put(spread_node.get(), std::to_string(j),
          Variant::R8(result.coefficients[kCoefficientCount + first + j]));
    }
    WriteMethodStatistics(node.get(), result, model);
  }
}

void VelocityIndex::WriteMethodStatistics(ICollection* node, const BootstrapResult& result,
                                          VelocityModel model) {
  // WriteFitStatistics reads five consecutive slots from here as MSE, adjusted R2, Cp, tau and
  // tau's probability.
  const std::size_t first = StatisticIndex(model, Statistic::kMeanSquareError);
  const std::pair<const char*, std::size_t> blocks[] = {
      {"BestFit", 0}, {"Bootstrap", kStatisticCount}, {"StandardDev", 2 * kStatisticCount}};
  for (const auto& [name, offset] : blocks) {
    // The same model offset is used in every block: full data, bootstrap mean and bootstrap
    // variance.
    WriteFitStatistics(Child(node, name).get(), result.statistics.data() + offset + first);
  }
}

void VelocityIndex::WriteFitStatistics(ICollection* node, const double* f) {
  Put(node, "MeanSquareError", Variant::R8(f[0]));
  Put(node, "AdjustedR2", Variant::R8(f[1]));
  Put(node, "MallowsCp", Variant::R8(f[2]));
  Put(node, "KendallsTau", Variant::R8(f[3]));
  Put(node, "ProbabilityofTau", Variant::R8(f[4]));
  // The score is computed from each block's own f[1], so the Bootstrap and StandardDev nodes get
  // scores built from the mean and the variance of adjusted R2.
  Put(node, "QualityScore",
      Variant::R8(QualityScore(f[1], valid_count_, velocity_x_min_, velocity_x_max_)));
}

}  // namespace statvane
