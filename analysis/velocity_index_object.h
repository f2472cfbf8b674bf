// The VelocityIndex COM class: binds the columns of its sample table, checks the rows, runs
// the four-model bootstrap (statvane_core) and writes its results into the settings tree and
// the Residuals column.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/collection.h"
#include "base/sample_table.h"
#include "com/object.h"
#include "common/error_record.h"
#include "statvane/velocity_index.h"
#include "velocity_bootstrap.h"
#include "velocity_index_seed.h"

namespace statvane {

// One bound column of the sample table.
struct VelocityIndexRecord {
  std::string name;
  std::string unit;  // the unit its values are taken in
  ComPtr<ISampleColumn> column;
  ComPtr<IDoubleArray> values;  // the column's values in `unit`, with their mask
  bool added = false;           // the column was missing and this run added it
};

class VelocityIndex : public DualObject<VelocityIndex, IVelocityIndex, IVelocityIndexSeed> {
 public:
  // Creates the empty sample table and the settings collection; a creation that fails
  // leaves that member null.
  HRESULT FinalConstruct();

  HRESULT get_SampleTable(IDispatch** pVal) override;
  HRESULT put_SampleTable(IDispatch* table) override;
  HRESULT Compute(VARIANT_BOOL* pbResult) override;
  HRESULT get_Settings(IDispatch** pVal) override;
  HRESULT get_Error(std::string* sParam1, std::string* sParam2, std::string* sParam3,
                    std::string* pVal) override;

  HRESULT SetBootstrapSeed(ULONG seed) override;

 private:
  // The run of Compute; raises ComError when a Base call fails.
  bool Run();
  void SetError(std::string key);
  void AddColumnRecord(const std::string& name, const std::string& unit);
  void ReleaseRecords();
  // The record's values, one per row.
  std::span<double> Data(std::size_t record) const;
  // Counts the rows valid in VelocityX, MeanVelocity and Stage and their VelocityX range.
  void CountValidRows();
  // The "Values" and "Methods" nodes of the settings.
  void WriteResults(const BootstrapResult& result);
  // "BestFit", "Bootstrap" and "StandardDev" of one model.
  void WriteMethodStatistics(ICollection* node, const BootstrapResult& result, VelocityModel model);
  // The five statistics from `first` and the quality score of its AdjustedR2.
  void WriteFitStatistics(ICollection* node, const double* first);

  ComPtr<ISampleTable> table_;
  ComPtr<ICollection> settings_;
  ErrorRecord error_;
  std::vector<std::unique_ptr<VelocityIndexRecord>> records_;
  std::size_t valid_count_ = 0;
  double velocity_x_min_ = 9999;
  double velocity_x_max_ = -9999;
  std::optional<std::uint32_t> seed_;
};

}  // namespace statvane
