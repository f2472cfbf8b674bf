// IFlowData: the channel description of one rating (class FlowData, kClsidFlowData): stage
// limits, channel geometry, stage-area equations and the flow equation of geo files.
//
// Lengths are stored in metres. Members marked "(distance unit)" show and take values in
// the current distance unit (shown = scale × metres + offset); the others are metres or as
// stored. Indexes count from 0; out of range, getters answer 0 (or FALSE, null, empty) and
// setters change nothing. Booleans are VARIANT_BOOL (TRUE = -1). Failed checks and file
// operations record an error key with three parameters (get_Error); the record keeps the
// last error and is never cleared.
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/dispatch_table.h"
#include "storage/storage.h"
#include "tessaronlib/type_library.h"

struct IFlowData : IDispatch {
  static constexpr IID kIid = MakeGuid("{731848A6-4748-4968-97BF-E1A4875F8770}");

  // dispid 1. x and y of point `index` (distance unit); `unit` is not used.
  virtual HRESULT GetPoint(LONG index, const std::string& unit, double* x, double* y) = 0;
  // dispid 2. The number of section points.
  virtual HRESULT get_PointCount(LONG* out) = 0;
  // dispid 3. The extent of the geometry in metres: the points' for an irregular section with
  // points, 0 up to the dimensions for the regular shapes, else 0, 1, 0, 1.
  virtual HRESULT GetGeometryMinMax(double* x_min, double* x_max, double* y_min, double* y_max) = 0;
  // dispids 5, 6. The lowest and highest stage the rating accepts, metres (-1 when new).
  virtual HRESULT get_MinStage(double* out) = 0;
  virtual HRESULT put_MinStage(double value) = 0;
  virtual HRESULT get_MaxStage(double* out) = 0;
  virtual HRESULT put_MaxStage(double value) = 0;
  // dispid 7. Writes the geo file `path` (replacing it only once complete). FALSE with
  // "UnableToSaveFile" or "UnableToWriteFile"; FALSE without an error for an empty path.
  virtual HRESULT WriteToGeoFile(const std::string& path, VARIANT_BOOL* result) = 0;
  // dispid 8. Reads the geo file `path` into the geometry, equations and flow equation; the stage
  // limits return to the values last stored in the settings. FALSE with "UnableToOpenFile"
  // or "UnableToReadFile" (nothing changed); FALSE without an error for an empty path.
  virtual HRESULT ReadFromGeoFile(const std::string& path, VARIANT_BOOL* result) = 0;
  // dispid 9. FALSE, with "AllSectionPointsMustBeInOrder", when some point's x is less than the
  // previous point's.
  virtual HRESULT CheckPoints(VARIANT_BOOL* result) = 0;
  // dispid 10. TRUE for point 0 and for a point whose x exceeds the previous point's.
  virtual HRESULT IsPointOk(LONG index, VARIANT_BOOL* result) = 0;
  // dispid 11. Inserts a copy of point `index` before it; at or past the end appends (0, 0); a
  // negative index changes nothing.
  virtual HRESULT InsertPoint(LONG index) = 0;
  // dispid 12. Removes point `index`.
  virtual HRESULT DeletePoint(LONG index) = 0;
  // dispids 13, 14. x or y of point `index` (distance unit).
  virtual HRESULT get_PointX(LONG index, double* out) = 0;
  virtual HRESULT put_PointX(LONG index, double value) = 0;
  virtual HRESULT get_PointY(LONG index, double* out) = 0;
  virtual HRESULT put_PointY(LONG index, double value) = 0;
  // dispids 15, 16. The stage range of equation `index` (distance unit).
  virtual HRESULT get_EquationStageMin(LONG index, double* out) = 0;
  virtual HRESULT put_EquationStageMin(LONG index, double value) = 0;
  virtual HRESULT get_EquationStageMax(LONG index, double* out) = 0;
  virtual HRESULT put_EquationStageMax(LONG index, double value) = 0;
  // dispid 17. The type of equation `index`: 0 quadratic, 1 power (any value is stored).
  virtual HRESULT get_EquationType(LONG index, BYTE* out) = 0;
  virtual HRESULT put_EquationType(LONG index, BYTE value) = 0;
  // dispids 18, 19. Area = A·S² + B·S + C of equation `index` (as stored).
  virtual HRESULT PutQuadraticParameters(LONG index, double a, double b, double c) = 0;
  virtual HRESULT GetQuadraticParameters(LONG index, double* a, double* b, double* c) = 0;
  // dispids 20, 21. Area = ((S − offset)·coeff)^power of equation `index` (as stored).
  virtual HRESULT PutPowerParameters(LONG index, double coeff, double offset, double power) = 0;
  virtual HRESULT GetPowerParameters(LONG index, double* coeff, double* offset, double* power) = 0;
  // dispid 22. Appends an equation: 0..0, quadratic 1, 1, 0, power 1, 0, 1.
  virtual HRESULT AddStageAreaEquation() = 0;
  // dispid 23. Removes equation `index`.
  virtual HRESULT DeleteStageAreaEquation(LONG index) = 0;
  // dispid 24. The number of equations.
  virtual HRESULT get_EquationCount(LONG* out) = 0;
  // dispid 25. The equation as text, "Area = …" with three decimals; empty for an unknown type.
  virtual HRESULT get_EquationString(LONG index, std::string* out) = 0;
  // dispid 26. Checks equation `index`, recording the last failing key (parameter 1 its number
  // from 1): "EquationErrorMinMaxStage", "EquationErrorPowerCoefficient",
  // "EquationErrorPowerOffset", "EquationErrorPowerPower". TRUE out of range.
  virtual HRESULT StageAreaEquationOk(LONG index, VARIANT_BOOL* result) = 0;
  // dispid 27. Sorts the equations by their lower stage (equal ones keep their order; the new order
  // stays), checks each, then that each starts where the previous ends
  // ("EquationErrorContinuousStageLimits"). TRUE with no equations.
  virtual HRESULT AllStageAreaEquationsOk(VARIANT_BOOL* result) = 0;
  // dispid 28. A new sample table of "Stage" (m) and "Area" (m2) every 0.001 m over the geometry's
  // stage range (no rows when it has none); null when the geometry type is -1. A range of
  // more than 1 km (over 1,000,001 rows) is E_OUTOFMEMORY, without a table.
  virtual HRESULT GetGeometryBasedSampleTable(IDispatch** table) = 0;
  // dispid 29. -1 none, 0 irregular, 1 trapezoid, 2 round, 3 ellipse; any value is stored.
  virtual HRESULT get_GeometryType(LONG* out) = 0;
  virtual HRESULT put_GeometryType(LONG value) = 0;
  // dispids 30 to 35. Channel dimensions (distance unit).
  virtual HRESULT get_RoundDiameter(double* out) = 0;
  virtual HRESULT put_RoundDiameter(double value) = 0;
  virtual HRESULT get_EllipseWidth(double* out) = 0;
  virtual HRESULT put_EllipseWidth(double value) = 0;
  virtual HRESULT get_EllipseHeight(double* out) = 0;
  virtual HRESULT put_EllipseHeight(double value) = 0;
  virtual HRESULT get_TrapezoidTop(double* out) = 0;
  virtual HRESULT put_TrapezoidTop(double value) = 0;
  virtual HRESULT get_TrapezoidBottom(double* out) = 0;
  virtual HRESULT put_TrapezoidBottom(double value) = 0;
  virtual HRESULT get_TrapezoidDepth(double* out) = 0;
  virtual HRESULT put_TrapezoidDepth(double value) = 0;
  // dispid 36. As 28 from the equations (after AllStageAreaEquationsOk); null when there are none
  // or they fail the checks; E_OUTOFMEMORY beyond 1 km.
  virtual HRESULT GetEquationBasedSampleTable(IDispatch** table) = 0;
  // dispid 37. The settings collection (as the last store or load left it); put holds the given
  // collection (E_NOINTERFACE for another object, null is E_POINTER).
  virtual HRESULT get_Settings(IDispatch** out) = 0;
  virtual HRESULT put_Settings(IDispatch* settings) = 0;
  // dispid 38. Stores the fields into the settings and the settings as "Settings" in `storage`.
  // FALSE without a storage.
  virtual HRESULT Save(IStorage* storage, VARIANT_BOOL* result) = 0;
  // dispid 39. Loads the settings from "Settings" of `storage` and the fields from them. FALSE,
  // with nothing changed, without a storage or a loadable "Settings".
  virtual HRESULT Load(IStorage* storage, VARIANT_BOOL* result) = 0;
  // dispid 40. "Stage-Area Equations".
  virtual HRESULT GetStageAreaEquationSummary(std::string* out) = 0;
  // dispid 41. "Geometry: " and "Irregular", "Trapezoid", "Round", "Ellipse" or "None".
  virtual HRESULT GetGeometrySummary(std::string* out) = 0;
  // dispid 42. Removes every equation; TRUE.
  virtual HRESULT ResetEquations(VARIANT_BOOL* result) = 0;
  // dispid 43. Sets the geometry type to -1 (points and dimensions stay); TRUE.
  virtual HRESULT ResetGeometry(VARIANT_BOOL* result) = 0;
  // dispid 44. TRUE.
  virtual HRESULT IsGeometryOk(VARIANT_BOOL* result) = 0;
  // dispid 45. The error key of the last error and its three parameters; empty before any.
  virtual HRESULT get_Error(std::string* param1, std::string* param2, std::string* param3,
                            std::string* key) = 0;
  // dispid 46. Sets x and y of point `index` (distance unit); `unit` is not used.
  virtual HRESULT PutPoint(LONG index, const std::string& unit, double x, double y) = 0;
  // dispid 47. The distance unit's name; put makes the unit of that name current (values stored
  // stay; only what the converting members show changes). A name that does not convert
  // from "m" is E_INVALIDARG and changes nothing.
  virtual HRESULT get_DistanceUnit(std::string* out) = 0;
  virtual HRESULT put_DistanceUnit(const std::string& unit) = 0;
  // dispid 48. A new collection "Power1", "Power2", "Power3" (coeff, offset, power) of equation
  // `index`, null out of range; put reads them back (0.0 for a missing key).
  virtual HRESULT get_PowerParameters(LONG index, IDispatch** out) = 0;
  virtual HRESULT put_PowerParameters(LONG index, IDispatch* parameters) = 0;
  // dispid 49. As 48 with "Quad1", "Quad2", "Quad3" (A, B, C).
  virtual HRESULT get_QuadraticParameters(LONG index, IDispatch** out) = 0;
  virtual HRESULT put_QuadraticParameters(LONG index, IDispatch* parameters) = 0;
  // dispid 50. Replaces the points by the "X" and "Y" columns (in m) of a sample table, row by
  // row. FALSE, with the points kept, recording "NoPointColumnsFound" or "NoSamplesFound".
  virtual HRESULT PutIrregularSampleTable(IDispatch* table, VARIANT_BOOL* result) = 0;
  // dispid 51. Sets the flow equation's velocity scale, offset and level scale, and its type to 2.
  virtual HRESULT PutFlowEquation(double velocity_scale, double offset, double level_scale) = 0;
};

// The dispatch face of IFlowData, with the interface's fixed dispatch identifiers.
const DispatchTable<IFlowData>& GetDispatchTable(IFlowData*);
