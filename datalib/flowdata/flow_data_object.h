// FlowData: the COM class behind IFlowData. The fields live in FlowDataFields; the members
// here convert units, check indexes and hand the numerical work to the core.
#pragma once

#include <string>

#include "base/collection.h"
#include "base/sample_table.h"
#include "base/units.h"
#include "com/error_info.h"
#include "com/object.h"
#include "common/object_tracker.h"
#include "flowdata/flow_data_fields.h"
#include "flowdata/stage_area_table.h"
#include "tessaronlib/flow_data.h"

namespace tessaronlib {

// The boundary of FlowData's members that call Base objects: runs `body` (which answers the
// member's HRESULT) and turns what it raises into the answer, with error information for
// IFlowData.
template <class Body>
HRESULT FlowDataBoundary(Body&& body) {
  // The interface id and source name passed here are what a caller finds in the error information
  // after a failed member. The storage test checks both after a call that is given something other
  // than a sample table.
  return ComBoundary(IFlowData::kIid, "TessaronLib.FlowData", std::forward<Body>(body));
}

// The members are defined across several source files and share one state. fields_ holds the
// values, settings_ is the root collection that Save writes fields_ into and Load replaces, and
// scale_ and offset_ convert between metres and the distance unit. Members that call Base objects
// run inside FlowDataBoundary, so a raised ComError becomes their HRESULT.
class FlowData : public DualObject<FlowData, IFlowData> {
 public:
  FlowData();
  // Creates the settings collection (with its "GeoFile" child) and the units; fails when
  // the Base library cannot make them.
  HRESULT FinalConstruct();

  HRESULT GetPoint(LONG index, const std::string& unit, double* x, double* y) override;
  HRESULT get_PointCount(LONG* out) override;
  HRESULT GetGeometryMinMax(double* x_min, double* x_max, double* y_min, double* y_max) override;
  HRESULT get_MinStage(double* out) override;
  HRESULT put_MinStage(double value) override;
  HRESULT get_MaxStage(double* out) override;
  HRESULT put_MaxStage(double value) override;
  HRESULT WriteToGeoFile(const std::string& path, VARIANT_BOOL* result) override;
  HRESULT ReadFromGeoFile(const std::string& path, VARIANT_BOOL* result) override;
  HRESULT CheckPoints(VARIANT_BOOL* result) override;
  HRESULT IsPointOk(LONG index, VARIANT_BOOL* result) override;
  HRESULT InsertPoint(LONG index) override;
  HRESULT DeletePoint(LONG index) override;
  HRESULT get_PointX(LONG index, double* out) override;
  HRESULT put_PointX(LONG index, double value) override;
  HRESULT get_PointY(LONG index, double* out) override;
  HRESULT put_PointY(LONG index, double value) override;
  HRESULT get_EquationStageMin(LONG index, double* out) override;
  HRESULT put_EquationStageMin(LONG index, double value) override;
  HRESULT get_EquationStageMax(LONG index, double* out) override;
  HRESULT put_EquationStageMax(LONG index, double value) override;
  HRESULT get_EquationType(LONG index, BYTE* out) override;
  HRESULT put_EquationType(LONG index, BYTE value) override;
  HRESULT PutQuadraticParameters(LONG index, double a, double b, double c) override;
  HRESULT GetQuadraticParameters(LONG index, double* a, double* b, double* c) override;
  HRESULT PutPowerParameters(LONG index, double coeff, double offset, double power) override;
  HRESULT GetPowerParameters(LONG index, double* coeff, double* offset, double* power) override;
  HRESULT AddStageAreaEquation() override;
  HRESULT DeleteStageAreaEquation(LONG index) override;
  HRESULT get_EquationCount(LONG* out) override;
  HRESULT get_EquationString(LONG index, std::string* out) override;
  HRESULT StageAreaEquationOk(LONG index, VARIANT_BOOL* result) override;
  HRESULT AllStageAreaEquationsOk(VARIANT_BOOL* result) override;
  HRESULT GetGeometryBasedSampleTable(IDispatch** table) override;
  HRESULT get_GeometryType(LONG* out) override;
  HRESULT put_GeometryType(LONG value) override;
  HRESULT get_RoundDiameter(double* out) override;
  HRESULT put_RoundDiameter(double value) override;
  HRESULT get_EllipseWidth(double* out) override;
  HRESULT put_EllipseWidth(double value) override;
  HRESULT get_EllipseHeight(double* out) override;
  HRESULT put_EllipseHeight(double value) override;
  HRESULT get_TrapezoidTop(double* out) override;
  HRESULT put_TrapezoidTop(double value) override;
  HRESULT get_TrapezoidBottom(double* out) override;
  HRESULT put_TrapezoidBottom(double value) override;
  HRESULT get_TrapezoidDepth(double* out) override;
  HRESULT put_TrapezoidDepth(double value) override;
  HRESULT GetEquationBasedSampleTable(IDispatch** table) override;
  // get_Settings hands out a new reference to the current root collection. put_Settings accepts
  // any object with ICollection and replaces the root without touching fields_.
  HRESULT get_Settings(IDispatch** out) override;
  HRESULT put_Settings(IDispatch* settings) override;
  // Both answer S_OK with *result false and change nothing when given no storage. Load does the
  // same when the storage holds no usable "Settings" object.
  HRESULT Save(IStorage* storage, VARIANT_BOOL* result) override;
  HRESULT Load(IStorage* storage, VARIANT_BOOL* result) override;
  HRESULT GetStageAreaEquationSummary(std::string* out) override;
  HRESULT GetGeometrySummary(std::string* out) override;
  HRESULT ResetEquations(VARIANT_BOOL* result) override;
  HRESULT ResetGeometry(VARIANT_BOOL* result) override;
  HRESULT IsGeometryOk(VARIANT_BOOL* result) override;
  HRESULT get_Error(std::string* param1, std::string* param2, std::string* param3,
                    std::string* key) override;
  HRESULT PutPoint(LONG index, const std::string& unit, double x, double y) override;
  HRESULT get_DistanceUnit(std::string* out) override;
  HRESULT put_DistanceUnit(const std::string& unit) override;
  // The parameter collections carry three values, under "Power1" to "Power3" or "Quad1" to
  // "Quad3". An index that names no equation answers S_OK: get gives a null collection and put
  // changes nothing.
  HRESULT get_PowerParameters(LONG index, IDispatch** out) override;
  HRESULT put_PowerParameters(LONG index, IDispatch* parameters) override;
  HRESULT get_QuadraticParameters(LONG index, IDispatch** out) override;
  HRESULT put_QuadraticParameters(LONG index, IDispatch* parameters) override;
  // Replaces every point with the table's X and Y columns, converted to metres. When either column
  // is missing, or the table has no rows, it records an error key instead and answers S_OK with
  // *result false.
  HRESULT PutIrregularSampleTable(IDispatch* table, VARIANT_BOOL* result) override;
  HRESULT PutFlowEquation(double velocity_scale, double offset, double level_scale) override;

 private:
  // Metres into the distance unit and back.
  double Shown(double metres) const { return scale_ * metres + offset_; }
  // This is the inverse of Shown, so it needs scale_ to be nonzero. With scale_ 2 and offset_ 1,
  // Shown(3) gives 7 and Metres(7) gives 3.
  double Metres(double shown) const { return (shown - offset_) / scale_; }
  // Valid indexes run from 0 to size minus 1. With three points, 2 passes, while 3 and -1 fail.
  bool HasPoint(LONG i) const { return i >= 0 && i < static_cast<LONG>(fields_.points.size()); }
  bool HasEquation(LONG i) const {
    return i >= 0 && i < static_cast<LONG>(fields_.equations.size());
  }
  // Null for an index HasPoint rejects. The pointer goes stale once the vector is resized or
  // replaced, as Load and PutIrregularSampleTable do.
  SectionPoint* Point(LONG i) { return HasPoint(i) ? &fields_.points[i] : nullptr; }
  // The same rule holds for equations: null when out of range, and stale after the equation vector
  // changes.
  StageAreaEquation* Equation(LONG i) { return HasEquation(i) ? &fields_.equations[i] : nullptr; }
  // Records an error key with up to three parameters. The shown members use "NoPointColumnsFound"
  // and "NoSamplesFound" and still answer S_OK afterwards.
  void SetError(std::string key, std::string param1 = {}, std::string param2 = {},
                std::string param3 = {});
  // Sorts the equations and checks them as a list; a fault is recorded as the error.
  bool EquationsOk();
  // The three values of a parameter collection: get builds one, put reads one.
  HRESULT GetParameters(LONG index, const char* const names[3], bool power, IDispatch** out);
  // `power` selects coeff, offset and power, otherwise a, b and c, paired in order with `names`.
  HRESULT PutParameters(LONG index, const char* const names[3], bool power, IDispatch* parameters);

  ObjectTracker tracker_;
  // Load builds a full copy and assigns it here only after reading has succeeded.
  FlowDataFields fields_;
  ComPtr<ICollection> settings_;
  ComPtr<ICollection> geo_file_;  // the "GeoFile" child the fields are stored into
  ErrorRecord error_;
  ComPtr<IUnitManager> unit_manager_;
  ComPtr<IUnit> metre_;
  ComPtr<IUnit> unit_;
  // With 1 and 0, Shown and Metres are the identity.
  double scale_ = 1.0;
  double offset_ = 0.0;
};

}  // namespace tessaronlib
