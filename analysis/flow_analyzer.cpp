/*
 * Implements the FlowAnalyzer COM object. The dispatch table maps scripting names onto its four
 * members. ComputeRegressions runs Run inside ComBoundary, so a thrown ComError becomes a failed
 * HRESULT and releases the bound columns. Run binds and checks the measurement columns, then fits
 * each method in turn through FitMethod and WriteCoefficients, storing a copy of the table per
 * method in the measurements session. ChooseBestMethod then reads every stored table back to score
 * them and mark the best. Failures that are not exceptions leave a message key and parameters in
 * error_ for get_Error.
 */
#include "flow_analyzer_object.h"

#include <cmath>

#include "best_method.h"
#include "common/base_calls.h"

const DispatchTable<IFlowAnalyzer>& GetDispatchTable(IFlowAnalyzer*) {
  static const DispatchTable<IFlowAnalyzer> table{
      DispGet<&IFlowAnalyzer::get_Error>("Error", 1),
      DispMethod<&IFlowAnalyzer::ComputeRegressions>("ComputeRegressions", 4),
      DispPut<&IFlowAnalyzer::put_MeasurementsDataSession>("MeasurementsDataSession", 5),
      DispPut<&IFlowAnalyzer::put_ResultsDataSession>("ResultsDataSession", 6),
  };
  return table;
}

namespace statvane {

using namespace base_calls;

namespace {

// The fit order is also the order of the tables in the measurements session, which
// ChooseBestMethod indexes.
constexpr RatingMethod kMethods[] = {RatingMethod::kLinear, RatingMethod::kStageVelocity};

std::span<const double> Values(const ColumnRecord* r) { return ArrayData(r->values.get()); }

}  // namespace

HRESULT FlowAnalyzer::get_Error(std::string* sParam1, std::string* sParam2, std::string* sParam3,
                                std::string* pVal) {
  // All four out pointers are checked before any is written.
  if (!sParam1 || !sParam2 || !sParam3 || !pVal) return E_POINTER;
  *pVal = error_.key;
  *sParam1 = error_.param1;
  *sParam2 = error_.param2;
  *sParam3 = error_.param3;
  return S_OK;
}

HRESULT FlowAnalyzer::put_MeasurementsDataSession(IDispatch* session) {
  // The sessions are only stored here. LoadTables later reports a missing results session as an
  // error and throws on a missing measurements session.
  measurements_session_ = QueryAs<IDataSession>(session);
  return S_OK;
}

HRESULT FlowAnalyzer::put_ResultsDataSession(IDispatch* session) {
  results_session_ = QueryAs<IDataSession>(session);
  return S_OK;
}

HRESULT FlowAnalyzer::ComputeRegressions(IDispatch* pMeasurementsSampleTable,
                                         IDispatch* pTimeSeriesSampleTable,
                                         VARIANT_BOOL* pbResult) {
  if (!pbResult) return E_POINTER;
  *pbResult = VARIANT_FALSE;
  measurements_ = QueryAs<ISampleTable>(pMeasurementsSampleTable);
  time_series_ = QueryAs<ISampleTable>(pTimeSeriesSampleTable);
  const HRESULT hr = ComBoundary(IFlowAnalyzer::kIid, "Statvane.FlowAnalyzer", [&] {
    *pbResult = ToVariantBool(Run());
    return S_OK;
  });
  // After a failure the records may point into a half-built state, so they are dropped.
  if (FAILED(hr)) ReleaseColumnRecords();
  return hr;
}

bool FlowAnalyzer::Run() {
  if (!LoadTables()) return false;
  const LONG n = RowCount(measurements_.get());
  // n counts every row of the table, masked or not, and at least three rows are required.
  if (n <= 2) {
    SetError("VelocityIndexAnalysisInsufficientSamples");
    ReleaseColumnRecords();
    return false;
  }
  for (ColumnRecord* r : {mean_velocity_, velocity_x_, stage_}) {
    // The mask restricts these statistics to valid values, unlike ComputeFitStatistics, which sums
    // over every row.
    r->statistics = DescriptiveStatistics(Values(r), ArrayMask(r->values.get()).data());
  }
  // This copy survives only when Run stops at a variance check below; RunRegressions empties the
  // session again before fitting.
  AddTable(measurements_session_.get(), CopyTableLayout(measurements_.get()).get());
  // Written as !(v > 0) so a NaN variance is rejected as well as a zero one.
  if (!(mean_velocity_->statistics.variance > 0)) {
    SetError("VelocityIndexAnalysisNoRatingIsPossible");
    ReleaseColumnRecords();
    return false;
  }
  if (!(velocity_x_->statistics.variance > 0)) {
    SetError("VelocityIndexAnalysisNoRatingIsMeaningful");
    ReleaseColumnRecords();
    return false;
  }
  RunRegressions(n);
  return true;
}

void FlowAnalyzer::SetError(std::string key, std::string param1, std::string param2,
                            std::string param3) {
  error_ = {std::move(key), std::move(param1), std::move(param2), std::move(param3)};
}

bool FlowAnalyzer::LoadTables() {
  // Cleared first so an early return below leaves no pointers from a previous run.
  velocity_x_ = mean_velocity_ = stage_ = total_discharge_ = nullptr;
  residuals_ = leverage_ = cooks_distance_ = nullptr;
  if (!time_series_) {
    SetError("VelocityIndexAnalysisNoTimeSeriesFound");
    return false;
  }
  if (!measurements_) {
    SetError("VelocityIndexAnalysisNoMeasurementsFound");
    return false;
  }
  if (!results_session_) {
    SetError("VelocityIndexAnalysisNoOutputDataFound");
    return false;
  }
  if (!measurements_session_) {
    throw ComError(E_POINTER, IFlowAnalyzer::kIid, "no measurements data session");
  }
  EmptySession(measurements_session_.get());
  EmptySession(results_session_.get());

  // The previous run's records are released before binding anew.
  ReleaseColumnRecords();
  // Short-circuits at the first missing required column. AddOutputColumn has then already set the
  // error and released the records.
  if (!AddOutputColumn("VelocityX", "m/s", true) || !AddOutputColumn("MeanVelocity", "m/s", true) ||
      !AddOutputColumn("Stage", "m", true) || !AddOutputColumn("TotalDischarge", "m^3/s", true)) {
    return false;
  }
  // These columns are optional: a missing one is created, so their results are not checked.
  AddOutputColumn("Residuals", "m/s", false);
  AddOutputColumn("LeverageStat", "", false);
  AddOutputColumn("CooksD", "", false);

  // Looked up only after every column is added. Each record is a separate heap object, so the
  // pointers stay valid while records_ grows.
  velocity_x_ = FindColumnRecord("VelocityX");
  mean_velocity_ = FindColumnRecord("MeanVelocity");
  stage_ = FindColumnRecord("Stage");
  total_discharge_ = FindColumnRecord("TotalDischarge");
  residuals_ = FindColumnRecord("Residuals");
  leverage_ = FindColumnRecord("LeverageStat");
  cooks_distance_ = FindColumnRecord("CooksD");

  // Residuals are shown in the unit of the velocities they are taken from.
  ComPtr<IColumnFormat> mv_format, residual_format;
  // Residuals take MeanVelocity's display unit so both show in the same unit.
  Check<ISampleColumn>(mean_velocity_->column->get_Format(mv_format.put()));
  Check<ISampleColumn>(residuals_->column->get_Format(residual_format.put()));
  ComPtr<IUnit> display;
  Check<IColumnFormat>(mv_format->get_DisplayUnit(display.put()));
  Check<IColumnFormat>(residual_format->putref_DisplayUnit(display.get()));
  return true;
}

bool FlowAnalyzer::AddOutputColumn(const std::string& name, const std::string& unit,
                                   bool required) {
  ComPtr<ISampleColumn> column = FindColumn(measurements_.get(), name);
  if (!column) {
    if (required) {
      SetError("VelocityIndexAnalysisNoDataFound", name);
      ReleaseColumnRecords();
      return false;
    }
    Check<ISampleTable>(measurements_->AddColumn(name, unit, column.put()));
    if (!column) throw ComError(E_FAIL, ISampleTable::kIid, "cannot add column " + name);
    const LONG rows = RowCount(measurements_.get());
    // A column created here gets a mask set over all its existing rows before its values are read.
    if (rows > 0) Check<ISampleColumn>(column->SetMaskRange(0, rows, 1, 254));
  }
  auto record = std::make_unique<ColumnRecord>();
  record->name = name;
  record->unit = unit;
  record->column = column;
  // The record keeps this array. Fits and writers change it in place and PutValues writes it back
  // to the column.
  Check<ISampleColumn>(column->GetValues(unit, record->values.put()));
  if (!record->values) throw ComError(E_FAIL, ISampleColumn::kIid, "no values for " + name);
  records_.push_back(std::move(record));
  return true;
}

ColumnRecord* FlowAnalyzer::FindColumnRecord(const std::string& name) {
  for (const auto& r : records_) {
    if (r->name == name) return r.get();
  }
  return nullptr;
}

void FlowAnalyzer::ReleaseColumnRecords() {
  velocity_x_ = mean_velocity_ = stage_ = total_discharge_ = nullptr;
  residuals_ = leverage_ = cooks_distance_ = nullptr;
  records_.clear();
}

ComPtr<ISampleTable> FlowAnalyzer::CopyTableLayout(ISampleTable* table) {
  ComPtr<ISampleTable> copy;
  Check<ISampleTable>(table->Clone(-1, copy.put()));
  const LONG columns = ColumnCount(table);
  for (LONG i = 0; i < columns; ++i) {
    // Formats are copied by column index, matching the source and the clone column for column.
    CopyColumnFormat(ColumnAt(table, i).get(), ColumnAt(copy.get(), i).get());
  }
  return copy;
}

RatingData FlowAnalyzer::Data() {
  return {Values(velocity_x_), Values(mean_velocity_), Values(stage_)};
}

void FlowAnalyzer::RunRegressions(LONG n) {
  EmptySession(measurements_session_.get());
  // Reset on every run, so ChooseBestMethod compares only against this run's fits.
  reference_mse_ = kInitialReferenceMse;
  for (RatingMethod method : kMethods) FitMethod(method);
  ChooseBestMethod(n);

  double vx_min = 0, vx_max = 0, stage_min = 0, stage_max = 0;
  ColumnRange(velocity_x_, "m/s", &vx_min, &vx_max);
  // The VelocityX range is pulled down to 0 when all values are positive, so the prediction grid
  // starts at zero velocity. Stage is not.
  if (vx_min > 0) vx_min = 0;
  ColumnRange(stage_, "m", &stage_min, &stage_max);
  WriteResultTables(vx_min, vx_max, stage_min, stage_max);
}

void FlowAnalyzer::FitMethod(RatingMethod method) {
  ComPtr<ICollection> properties;
  Check<ISampleTable>(measurements_->get_Properties(properties.put()));
  // Cleared so each stored table carries only this method's results tree.
  Check<ICollection>(properties->Clear());

  FlushResiduals();
  const RatingData data = Data();
  const std::vector<double> initial =
      InitialGuess(method, velocity_x_->statistics, mean_velocity_->statistics, stage_->statistics);
  // The fit writes its residuals into the record's array in place. WriteCoefficients reads them
  // back from the same array.
  const std::span<double> residuals = ArrayData(residuals_->values.get());
  const FitSummary fit =
      FitRatingModel(method, data, initial, residuals, SolverOptions::For(method), workspace_);

  WriteCoefficients(method, fit.parameters);
  FlushResiduals();
  Check<ISampleTable>(measurements_->put_Name(std::string(MethodName(method))));
  // Named after the method, then snapshotted, so the session ends with one table per method in
  // kMethods order.
  AddTable(measurements_session_.get(), CopyTableLayout(measurements_.get()).get());
}

void FlowAnalyzer::FlushResiduals() {
  Check<ISampleColumn>(residuals_->column->PutValues("m/s", residuals_->values.get()));
}

void FlowAnalyzer::WriteCoefficients(RatingMethod method, const std::vector<double>& parameters) {
  const RatingData data = Data();
  const std::span<const double> residuals = Values(residuals_);
  // Recomputed from the residuals over every row of the columns.
  const FitStatistics fit = ComputeFitStatistics(method, data, residuals);

  ComPtr<ICollection> properties;
  Check<ISampleTable>(measurements_->get_Properties(properties.put()));
  ComPtr<ICollection> results = Child(properties.get(), "AnalysisResults");
  ComPtr<ICollection> coefficients = Child(results.get(), "Coefficients");
  ComPtr<ICollection> spread = Child(results.get(), "CoeffStdDev");
  for (double p : parameters) Append(coefficients.get(), Variant(p));
  for (double s : fit.coefficient_std_errors) Append(spread.get(), Variant(s));

  // Leverage and Cook's distance go in whole; the arrays keep the columns' masks.
  std::span<double> leverage = ArrayData(leverage_->values.get());
  std::span<double> cooks = ArrayData(cooks_distance_->values.get());
  // The fit vectors hold one entry per residual, which is the row count of these arrays.
  std::copy(fit.leverage.begin(), fit.leverage.end(), leverage.begin());
  std::copy(fit.cooks_distance.begin(), fit.cooks_distance.end(), cooks.begin());
  Check<ISampleColumn>(leverage_->column->PutValues(leverage_->unit, leverage_->values.get()));
  Check<ISampleColumn>(
      cooks_distance_->column->PutValues(cooks_distance_->unit, cooks_distance_->values.get()));

  reference_mse_ = LowerReferenceMse(reference_mse_, fit.mse);

  best_fit_ = FitBlock{};
  // Mallows Cp is written as 0 here and replaced on each stored table by ChooseBestMethod once
  // every method's MSE is known.
  best_fit_.mse = fit.mse;
  best_fit_.sst = fit.sst;
  best_fit_.r2 = fit.r2;
  best_fit_.adjusted_r2 = fit.adjusted_r2;
  best_fit_.mallows_cp = 0;
  best_fit_.observations_factor = fit.observations_factor;
  best_fit_.kolmogorov_smirnov_factor = fit.kolmogorov_smirnov_factor;
  best_fit_.leverage_factor = fit.leverage_factor;

  WriteFitStatistics(Child(results.get(), "BestFit").get(), best_fit_, fit);
  WriteFitStatistics(Child(results.get(), "Bootstrap").get(), bootstrap_, fit);
  WriteFitStatistics(Child(results.get(), "StandardDev").get(), standard_dev_, fit);
}

void FlowAnalyzer::WriteFitStatistics(ICollection* node, const FitBlock& block,
                                      const FitStatistics& fit) {
  Put(node, "Observations", Variant::I4(fit.observations));
  Put(node, "DOF", Variant::I4(fit.dof));
  Put(node, "MeanSquareError", Variant::R8(block.mse));
  Put(node, "StandardError", Variant::R8(std::sqrt(block.mse)));
  Put(node, "R2", Variant::R8(block.r2));
  Put(node, "AdjustedR2", Variant::R8(block.adjusted_r2));
  Put(node, "MallowsCp", Variant::R8(block.mallows_cp));
  // Every table starts as not best. ChooseBestMethod later writes -1, the COM true value, on the
  // chosen one.
  Put(node, "BestMethod", Variant::I2(0));
  Put(node, "KendallsTau", Variant::R8(fit.kendall.tau));
  Put(node, "ProbabilityofTau", Variant::R8(0.5 * fit.kendall.probability));
  ComPtr<ICollection> quality = Child(node, "QualityScore");
  Put(quality.get(), "ObservationsCorr", Variant::R8(block.observations_factor));
  Put(quality.get(), "KolmogorovSmirnov", Variant::R8(block.kolmogorov_smirnov_factor));
  Put(quality.get(), "HighLeverage", Variant::R8(block.leverage_factor));
}

void FlowAnalyzer::ChooseBestMethod(LONG n) {
  LONG tables = 0;
  Check<IDataSession>(measurements_session_->get_Count(&tables));
  // With no stored tables there is nothing to score and no node to mark.
  if (tables <= 0) return;
  std::vector<ComPtr<ICollection>> best_fit_nodes;
  std::vector<MethodScore> scores;
  for (LONG i = 0; i < tables; ++i) {
    ComPtr<ISampleTable> table;
    Check<IDataSession>(measurements_session_->get_Item(Variant(i), table.put()));
    ComPtr<ICollection> properties;
    Check<ISampleTable>(table->get_Properties(properties.put()));
    ComPtr<ICollection> results = Child(properties.get(), "AnalysisResults");
    LONG parameters = 0;
    Check<ICollection>(Child(results.get(), "Coefficients")->get_Count(&parameters));
    ComPtr<ICollection> node = Child(results.get(), "BestFit");
    Variant mse_value;
    // MeanSquareError defaults to 1.0 when it is missing, and again when it does not convert to a
    // double.
    Check<ICollection>(node->GetValue(Variant("MeanSquareError"), Variant(1.0), &mse_value));
    double mse = 1.0;
    if (FAILED(VariantToDouble(mse_value, &mse))) mse = 1.0;
    scores.push_back({parameters, mse});
    best_fit_nodes.push_back(node);
  }
  // Scores and nodes are gathered in session order, so choice.best and choice.mallows_cp index
  // best_fit_nodes directly.
  const BestMethodChoice choice = statvane::ChooseBestMethod(scores, reference_mse_, n);
  for (std::size_t i = 0; i < best_fit_nodes.size(); ++i) {
    Put(best_fit_nodes[i].get(), "MallowsCp", Variant::R8(choice.mallows_cp[i]));
  }
  Put(best_fit_nodes[choice.best].get(), "BestMethod", Variant::I2(-1));
}

bool FlowAnalyzer::ColumnRange(const ColumnRecord* record, const std::string& unit, double* min,
                               double* max) {
  if (!record || !record->column) return false;
  ComPtr<IDoubleArray> values;
  Check<ISampleColumn>(record->column->GetValues(unit, values.put()));
  ComPtr<IDoubleArray2> values2 = values.As<IDoubleArray2>();
  if (!values2) throw ComError(E_NOINTERFACE, IDoubleArray2::kIid, "no range of values");
  Check<IDoubleArray2>(values2->GetMinMax(min, max));
  // Widens the range by 5 % of its span at each end. For example, [1, 3] becomes [0.9, 3.1].
  const double span = *max - *min;
  *min -= 0.05 * span;
  *max += 0.05 * span;
  return true;
}

}  // namespace statvane
