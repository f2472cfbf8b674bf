// The FlowAnalyzer COM class: validates and binds the measurements table, runs both rating
// fits, writes their results trees and marks the best method, then writes the prediction
// tables. The numerics live in statvane_core; this class moves data between them and the
// Base objects.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/collection.h"
#include "base/data_session.h"
#include "base/sample_table.h"
#include "base/units.h"
#include "column_statistics.h"
#include "com/object.h"
#include "common/error_record.h"
#include "fit_statistics.h"
#include "prediction.h"
#include "rating_fit.h"
#include "statvane/flow_analyzer.h"

namespace statvane {

// One bound column of the measurements table.
struct ColumnRecord {
  std::string name;
  std::string unit;  // the unit its values are taken in
  ComPtr<ISampleColumn> column;
  ComPtr<IDoubleArray> values;  // the column's values in `unit`, read and written in place
  ColumnStatistics statistics;  // of the valid values; for VelocityX, MeanVelocity, Stage
};

// The statistics kept for one results node ("BestFit", "Bootstrap", "StandardDev").
struct FitBlock {
  double mse = 0;
  double sst = 0;
  double r2 = 0;
  double adjusted_r2 = 0;
  double mallows_cp = 0;
  double observations_factor = 0;
  double kolmogorov_smirnov_factor = 0;
  double leverage_factor = 0;
};

class FlowAnalyzer : public DualObject<FlowAnalyzer, IFlowAnalyzer> {
 public:
  FlowAnalyzer() = default;

  HRESULT get_Error(std::string* sParam1, std::string* sParam2, std::string* sParam3,
                    std::string* pVal) override;
  HRESULT ComputeRegressions(IDispatch* pMeasurementsSampleTable, IDispatch* pTimeSeriesSampleTable,
                             VARIANT_BOOL* pbResult) override;
  HRESULT put_MeasurementsDataSession(IDispatch* session) override;
  HRESULT put_ResultsDataSession(IDispatch* session) override;

 private:
  // The run of ComputeRegressions; raises ComError when a Base call fails.
  bool Run();
  void SetError(std::string key, std::string param1 = {}, std::string param2 = {},
                std::string param3 = {});
  // Validates the inputs, empties both sessions and binds the columns.
  bool LoadTables();
  bool AddOutputColumn(const std::string& name, const std::string& unit, bool required);
  ColumnRecord* FindColumnRecord(const std::string& name);
  void ReleaseColumnRecords();
  // An independent copy of `table`: every row, the name, the properties, and per column its
  // properties, display unit and decimals.
  ComPtr<ISampleTable> CopyTableLayout(ISampleTable* table);

  // Fits both methods, chooses the best, writes the prediction tables.
  void RunRegressions(LONG n);
  void FitMethod(RatingMethod method);
  void WriteCoefficients(RatingMethod method, const std::vector<double>& parameters);
  void WriteFitStatistics(ICollection* node, const FitBlock& block, const FitStatistics& fit);
  void ChooseBestMethod(LONG n);
  // Writes the Residuals array back into the Residuals column (in m/s).
  void FlushResiduals();
  // The widened [min, max] of the valid values of `column` in `unit`; FALSE without column.
  bool ColumnRange(const ColumnRecord* record, const std::string& unit, double* min, double* max);

  // Prediction tables (prediction_tables.cpp).
  void WriteResultTables(double vx_min, double vx_max, double stage_min, double stage_max);
  // Fills the LinearRegression table: grid, fit and 80 % band; FALSE with < 2 coefficients.
  bool WritePredictionBands(ISampleTable* table, LONG row_size, ISampleTable* fitted,
                            ICollection* coefficients, const std::vector<double>& grid);
  // Fills the StageVelocityRegression table: one curve per stage level; FALSE with < 3
  // coefficients.
  bool WriteStageCurves(ISampleTable* table, LONG row_size, ICollection* coefficients,
                        const std::vector<double>& grid, const StageLevels& levels, double factor,
                        const std::string& unit_name);
  void CopyColumnSettings(ISampleTable* table, const std::string& column_name,
                          const ColumnRecord* record);
  // Display factor and unit name of the Stage column: those of its display unit, else of its
  // storage unit (factor 1 when a unit's factor is not above 0).
  void StageDisplayUnit(double* factor, std::string* name);
  RatingData Data();

  ErrorRecord error_;
  ComPtr<ISampleTable> time_series_;
  ComPtr<ISampleTable> measurements_;
  ComPtr<IDataSession> measurements_session_;
  ComPtr<IDataSession> results_session_;

  std::vector<std::unique_ptr<ColumnRecord>> records_;
  ColumnRecord* velocity_x_ = nullptr;
  ColumnRecord* mean_velocity_ = nullptr;
  ColumnRecord* stage_ = nullptr;
  ColumnRecord* total_discharge_ = nullptr;
  ColumnRecord* residuals_ = nullptr;
  ColumnRecord* leverage_ = nullptr;
  ColumnRecord* cooks_distance_ = nullptr;

  FitBlock best_fit_, bootstrap_, standard_dev_;
  double reference_mse_ = 0;
  SolverWorkspace workspace_;  // the work arrays of every fit, kept for the next
};

}  // namespace statvane
