// FlowAnalyzer: fits the linear and stage-velocity ratings to a table of discharge
// measurements, writes their statistics, marks the best method by Mallows' Cp and writes one
// prediction table per method. Create it by kClsidFlowAnalyzer ("Statvane.FlowAnalyzer").
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/dispatch_table.h"
#include "com/guid.h"
#include "statvane/type_library.h"

struct IFlowAnalyzer : IDispatch {
  static constexpr IID kIid = MakeGuid("{34EB2BB5-B7C3-4A3E-BFAB-2200F9F4268E}");

  // dispid 1. The last error: its message key as the result, its three parameters in the
  // out parameters; all empty until a run fails. A later successful run keeps it.
  virtual HRESULT get_Error(std::string* sParam1, std::string* sParam2, std::string* sParam3,
                            std::string* pVal) = 0;
  // dispid 4. Fits both methods to the measurements table (columns "VelocityX",
  // "MeanVelocity", "Stage", "TotalDischarge"; "Residuals", "LeverageStat" and "CooksD"
  // are added when missing) and fills the two sessions: one fitted copy of the table per
  // method in the measurements session, one prediction table per method in the results
  // session. The time-series table is required but does not change any result. TRUE only
  // when the run reached its end; else the error record says why. Fails (E_POINTER) when
  // no measurements session is set, and with the Base call's error when one fails.
  virtual HRESULT ComputeRegressions(IDispatch* pMeasurementsSampleTable,
                                     IDispatch* pTimeSeriesSampleTable, VARIANT_BOOL* pbResult) = 0;
  // dispid 5. The session that receives the fitted tables (kept as IDataSession; an object
  // without that interface, or null, leaves the property empty).
  virtual HRESULT put_MeasurementsDataSession(IDispatch* session) = 0;
  // dispid 6. The session that receives the prediction tables, kept the same way.
  virtual HRESULT put_ResultsDataSession(IDispatch* session) = 0;
};

const DispatchTable<IFlowAnalyzer>& GetDispatchTable(IFlowAnalyzer*);
