// VelocityIndex: the four-model velocity-index rating of one sample table, with bootstrap
// spreads. Create it by kClsidVelocityIndex ("Statvane.VelocityIndex").
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/dispatch_table.h"
#include "com/guid.h"
#include "statvane/type_library.h"

struct IVelocityIndex : IDispatch {
  static constexpr IID kIid = MakeGuid("{4727C81C-3383-4630-BFF8-2D9479B495B7}");

  // dispid 1. The input sample table (a new empty one at construction); null when none.
  virtual HRESULT get_SampleTable(IDispatch** pVal) = 0;
  // dispid 1. Keeps the object as the sample table; one that is no sample table, or null,
  // leaves the property empty.
  virtual HRESULT put_SampleTable(IDispatch* table) = 0;
  // dispid 2. Runs the rating on the table's "VelocityX", "MeanVelocity" and "Stage" (m/s,
  // m/s, m; every row takes part) and answers TRUE when it reached its end: the settings then
  // hold "BestMethod", "IBoot", "Values" and "Methods", and the "Residuals" column the linear
  // residuals, all valid. The five columns it binds (with "TotalDischarge" and "Residuals")
  // are added when missing. FALSE with the error "VelocityIndexAnalysisNoDataFound" without
  // a table, "VelocityIndexAnalysisNoValidSamples" with fewer than two rows valid in all
  // three inputs (a column it had to add counts as invalid) or a value among them that is no
  // finite number; a failed run keeps the previous settings.
  virtual HRESULT Compute(VARIANT_BOOL* pbResult) = 0;
  // dispid 3. The settings collection that receives the results (the same object always).
  virtual HRESULT get_Settings(IDispatch** pVal) = 0;
  // dispid 4. The last error: key as the result, parameters 1 to 3 in the out parameters.
  virtual HRESULT get_Error(std::string* sParam1, std::string* sParam2, std::string* sParam3,
                            std::string* pVal) = 0;
};

const DispatchTable<IVelocityIndex>& GetDispatchTable(IVelocityIndex*);
