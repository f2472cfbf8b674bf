// FlowData: fields, units, points and equations. The tables, checks and texts are in
// flow_data_tables.cpp, the settings and storage in flow_data_storage.cpp, the geo file in
// flow_data_geo_file.cpp.
#include "flowdata/flow_data_object.h"

#include "base/type_library.h"
#include "common/base_calls.h"
#include "flowdata/channel_geometry.h"

namespace tessaronlib {

using namespace base_calls;

namespace {

// Shared tail of the scalar getters. A null out pointer gives E_POINTER and writes nothing;
// otherwise the value is stored and S_OK returned.
HRESULT Out(double v, double* out) {
  if (!out) return E_POINTER;
  *out = v;
  return S_OK;
}

}  // namespace

FlowData::FlowData() : tracker_("TessaronLib.FlowData") {}

// Builds the settings collection, the unit manager and the unit "m" inside FlowDataBoundary. The
// current unit starts as that same unit with scale 1 and offset 0, and put_DistanceUnit later
// measures every other unit against metre_.
HRESULT FlowData::FinalConstruct() {
  return FlowDataBoundary([&] {
    settings_ = base_calls::Create<ICollection>(base::kClsidCollection);
    // geo_file_ starts as the settings' "GeoFile" child. WriteToGeoFile and ReadFromGeoFile
    // replace it later.
    geo_file_ = Child(settings_.get(), "GeoFile");
    unit_manager_ = base_calls::Create<IUnitManager>(base::kClsidUnitManager);
    metre_ = UnitNamed(unit_manager_.get(), "m");
    unit_ = metre_;
    scale_ = 1.0;
    offset_ = 0.0;
    return S_OK;
  });
}

// Replaces the whole record rather than merging into it, so get_Error returns only the four
// strings of the latest call.
void FlowData::SetError(std::string key, std::string param1, std::string param2,
                        std::string param3) {
  error_ = ErrorRecord{std::move(key), std::move(param1), std::move(param2), std::move(param3)};
}

// --- Section points ---

HRESULT FlowData::GetPoint(LONG index, const std::string&, double* x, double* y) {
  // Both outputs are checked before either is written. An index with no point then reads as (0, 0)
  // with S_OK rather than an error. The string argument is not used.
  if (!x || !y) return E_POINTER;
  const SectionPoint* p = Point(index);
  *x = p ? Shown(p->x) : 0.0;
  *y = p ? Shown(p->y) : 0.0;
  return S_OK;
}

// An index with no point is ignored and still returns S_OK; this method never creates a point,
// only InsertPoint does.
HRESULT FlowData::PutPoint(LONG index, const std::string&, double x, double y) {
  if (SectionPoint* p = Point(index)) *p = {Metres(x), Metres(y)};
  return S_OK;
}

HRESULT FlowData::get_PointCount(LONG* out) {
  if (!out) return E_POINTER;
  *out = static_cast<LONG>(fields_.points.size());
  return S_OK;
}

// A missing point reads as 0.0, as in GetPoint.
HRESULT FlowData::get_PointX(LONG index, double* out) {
  const SectionPoint* p = Point(index);
  return Out(p ? Shown(p->x) : 0.0, out);
}

HRESULT FlowData::put_PointX(LONG index, double value) {
  if (SectionPoint* p = Point(index)) p->x = Metres(value);
  return S_OK;
}

HRESULT FlowData::get_PointY(LONG index, double* out) {
  const SectionPoint* p = Point(index);
  return Out(p ? Shown(p->y) : 0.0, out);
}

HRESULT FlowData::put_PointY(LONG index, double value) {
  if (SectionPoint* p = Point(index)) p->y = Metres(value);
  return S_OK;
}

// A point passes when it exists and, past the first, lies strictly right of its predecessor. With
// x values 0, 2, 1.5, index 2 fails because 2 < 1.5 is false, and equal x values fail too. Index 0
// only has to exist.
HRESULT FlowData::IsPointOk(LONG index, VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  bool ok = false;
  if (index == 0 && HasPoint(0)) {
    ok = true;
  } else if (HasPoint(index) && index > 0) {
    ok = fields_.points[index - 1].x < fields_.points[index].x;
  }
  *result = ToVariantBool(ok);
  return S_OK;
}

// Inserting at an existing index duplicates that point in place, so points[index] and
// points[index+1] are equal until one is edited. An index that HasPoint rejects, other than a
// negative one, appends a default SectionPoint instead.
HRESULT FlowData::InsertPoint(LONG index) {
  auto& pts = fields_.points;
  if (index < 0) return S_OK;
  if (HasPoint(index)) {
    const SectionPoint copy = pts[index];
    pts.insert(pts.begin() + index, copy);
  } else {
    pts.push_back(SectionPoint{});
  }
  return S_OK;
}

HRESULT FlowData::DeletePoint(LONG index) {
  if (HasPoint(index)) fields_.points.erase(fields_.points.begin() + index);
  return S_OK;
}

// Each extent starts as 0..1, and that is what an unknown or absent geometry type returns. The
// regular shapes span from 0 to their width and height: a trapezoid with top 4 and depth 2 gives x
// 0..4 and y 0..2. An irregular section takes the extents of its points.
HRESULT FlowData::GetGeometryMinMax(double* x_min, double* x_max, double* y_min, double* y_max) {
  if (!x_min || !x_max || !y_min || !y_max) return E_POINTER;
  Extent x{0, 1}, y{0, 1};
  const ChannelDimensions& d = fields_.dims;
  switch (fields_.geometry_type) {
    case kGeometryIrregular:
      PointExtents(fields_.points, &x, &y);
      break;
    case kGeometryTrapezoid:
      x = {0, d.trapezoid_top}, y = {0, d.trapezoid_depth};
      break;
    case kGeometryRound:
      x = {0, d.round_diameter}, y = {0, d.round_diameter};
      break;
    case kGeometryEllipse:
      x = {0, d.ellipse_width}, y = {0, d.ellipse_height};
      break;
    default:
      break;
  }
  *x_min = x.min, *x_max = x.max, *y_min = y.min, *y_max = y.max;
  return S_OK;
}

// --- Stage limits, geometry and the flow equation ---

HRESULT FlowData::get_MinStage(double* out) { return Out(fields_.min_stage, out); }
// Stage limits are stored as given, with no Metres conversion and no check that min is below max.
// On a geo-file read, limits that are not a finite ascending range are replaced.
HRESULT FlowData::put_MinStage(double value) {
  fields_.min_stage = value;
  return S_OK;
}
HRESULT FlowData::get_MaxStage(double* out) { return Out(fields_.max_stage, out); }
HRESULT FlowData::put_MaxStage(double value) {
  fields_.max_stage = value;
  return S_OK;
}

HRESULT FlowData::get_GeometryType(LONG* out) {
  if (!out) return E_POINTER;
  *out = fields_.geometry_type;
  return S_OK;
}
// Any value is stored and nothing here checks it against the kGeometry constants.
// GetGeometryMinMax falls back to 0..1 for unknown types.
HRESULT FlowData::put_GeometryType(LONG value) {
  fields_.geometry_type = value;
  return S_OK;
}

// Each dimension getter pairs with a setter through Shown and Metres, so a length put in the
// current distance unit reads back in that unit. The stored field is what WriteSettings puts in
// the geo file.
HRESULT FlowData::get_RoundDiameter(double* out) {
  return Out(Shown(fields_.dims.round_diameter), out);
}
HRESULT FlowData::put_RoundDiameter(double value) {
  fields_.dims.round_diameter = Metres(value);
  return S_OK;
}
HRESULT FlowData::get_EllipseWidth(double* out) {
  return Out(Shown(fields_.dims.ellipse_width), out);
}
HRESULT FlowData::put_EllipseWidth(double value) {
  fields_.dims.ellipse_width = Metres(value);
  return S_OK;
}
HRESULT FlowData::get_EllipseHeight(double* out) {
  return Out(Shown(fields_.dims.ellipse_height), out);
}
HRESULT FlowData::put_EllipseHeight(double value) {
  fields_.dims.ellipse_height = Metres(value);
  return S_OK;
}
HRESULT FlowData::get_TrapezoidTop(double* out) {
  return Out(Shown(fields_.dims.trapezoid_top), out);
}
HRESULT FlowData::put_TrapezoidTop(double value) {
  fields_.dims.trapezoid_top = Metres(value);
  return S_OK;
}
HRESULT FlowData::get_TrapezoidBottom(double* out) {
  return Out(Shown(fields_.dims.trapezoid_bottom), out);
}
HRESULT FlowData::put_TrapezoidBottom(double value) {
  fields_.dims.trapezoid_bottom = Metres(value);
  return S_OK;
}
HRESULT FlowData::get_TrapezoidDepth(double* out) {
  return Out(Shown(fields_.dims.trapezoid_depth), out);
}
HRESULT FlowData::put_TrapezoidDepth(double value) {
  fields_.dims.trapezoid_depth = Metres(value);
  return S_OK;
}

// Only the type is reset: dimensions and points stay, so setting the type back brings the old
// shape back. The result is always true.
HRESULT FlowData::ResetGeometry(VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  fields_.geometry_type = kGeometryNone;
  *result = VARIANT_TRUE;
  return S_OK;
}

// Accepts every geometry without looking at it. A geo-file read does its own check through
// RefuseChannel.
HRESULT FlowData::IsGeometryOk(VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  *result = VARIANT_TRUE;
  return S_OK;
}

// Stores the three coefficients and marks the block with equation type 2. The sync char, byte
// count and the other flow fields keep their values.
HRESULT FlowData::PutFlowEquation(double velocity_scale, double offset, double level_scale) {
  fields_.flow.velocity_scale = velocity_scale;
  fields_.flow.offset = offset;
  fields_.flow.level_scale = level_scale;
  fields_.flow.equation_type = 2;
  return S_OK;
}

// --- Stage-area equations ---

HRESULT FlowData::get_EquationCount(LONG* out) {
  if (!out) return E_POINTER;
  *out = static_cast<LONG>(fields_.equations.size());
  return S_OK;
}

// Stage bounds go through Shown and Metres like lengths, but the type and the quadratic and power
// parameters below are stored as given.
HRESULT FlowData::get_EquationStageMin(LONG index, double* out) {
  const StageAreaEquation* eq = Equation(index);
  return Out(eq ? Shown(eq->stage_min) : 0.0, out);
}
HRESULT FlowData::put_EquationStageMin(LONG index, double value) {
  if (StageAreaEquation* eq = Equation(index)) eq->stage_min = Metres(value);
  return S_OK;
}
HRESULT FlowData::get_EquationStageMax(LONG index, double* out) {
  const StageAreaEquation* eq = Equation(index);
  return Out(eq ? Shown(eq->stage_max) : 0.0, out);
}
HRESULT FlowData::put_EquationStageMax(LONG index, double value) {
  if (StageAreaEquation* eq = Equation(index)) eq->stage_max = Metres(value);
  return S_OK;
}

// A missing equation reads as type 0.
HRESULT FlowData::get_EquationType(LONG index, BYTE* out) {
  if (!out) return E_POINTER;
  const StageAreaEquation* eq = Equation(index);
  *out = eq ? eq->type : 0;
  return S_OK;
}
HRESULT FlowData::put_EquationType(LONG index, BYTE value) {
  if (StageAreaEquation* eq = Equation(index)) eq->type = value;
  return S_OK;
}

// The comma expression assigns all three parameters only when the equation exists; otherwise
// nothing changes and S_OK is still returned.
HRESULT FlowData::PutQuadraticParameters(LONG index, double a, double b, double c) {
  if (StageAreaEquation* eq = Equation(index)) eq->a = a, eq->b = b, eq->c = c;
  return S_OK;
}
HRESULT FlowData::GetQuadraticParameters(LONG index, double* a, double* b, double* c) {
  if (!a || !b || !c) return E_POINTER;
  const StageAreaEquation* eq = Equation(index);
  *a = eq ? eq->a : 0.0;
  *b = eq ? eq->b : 0.0;
  *c = eq ? eq->c : 0.0;
  return S_OK;
}

HRESULT FlowData::PutPowerParameters(LONG index, double coeff, double offset, double power) {
  if (StageAreaEquation* eq = Equation(index)) {
    eq->coeff = coeff, eq->offset = offset, eq->power = power;
  }
  return S_OK;
}
HRESULT FlowData::GetPowerParameters(LONG index, double* coeff, double* offset, double* power) {
  if (!coeff || !offset || !power) return E_POINTER;
  const StageAreaEquation* eq = Equation(index);
  *coeff = eq ? eq->coeff : 0.0;
  *offset = eq ? eq->offset : 0.0;
  *power = eq ? eq->power : 0.0;
  return S_OK;
}

// The new default equation goes at the end, so its index is the old count.
HRESULT FlowData::AddStageAreaEquation() {
  fields_.equations.push_back(StageAreaEquation{});
  return S_OK;
}

// Out-of-range indexes are ignored. After an erase, every later equation moves down one index.
HRESULT FlowData::DeleteStageAreaEquation(LONG index) {
  if (HasEquation(index)) fields_.equations.erase(fields_.equations.begin() + index);
  return S_OK;
}

HRESULT FlowData::ResetEquations(VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  fields_.equations.clear();
  *result = VARIANT_TRUE;
  return S_OK;
}

// --- Distance unit and error record ---

HRESULT FlowData::get_DistanceUnit(std::string* out) {
  // Passes on whatever the current unit's get_Name returns, including a failure code.
  if (!out) return E_POINTER;
  return unit_->get_Name(out);
}

// Looks up the unit by name and takes the factors ConversionInto gives between metre_ and that
// unit. A zero scale throws ComError with E_INVALIDARG. The unit, scale and offset are replaced
// together only after the check, so a refused name changes none of them.
HRESULT FlowData::put_DistanceUnit(const std::string& name) {
  return FlowDataBoundary([&] {
    ComPtr<IUnit> unit = UnitNamed(unit_manager_.get(), name);
    const UnitFactors f = ConversionInto(metre_.get(), UnitName(unit.get()));
    if (!(f.scale != 0.0)) {
      throw ComError(E_INVALIDARG, IFlowData::kIid, "a distance unit of no size: " + name);
    }
    unit_ = unit;
    scale_ = f.scale;
    offset_ = f.offset;
    return S_OK;
  });
}

// The parameters come before the key here, unlike the order SetError takes. All four pointers are
// checked before any is written.
HRESULT FlowData::get_Error(std::string* param1, std::string* param2, std::string* param3,
                            std::string* key) {
  if (!param1 || !param2 || !param3 || !key) return E_POINTER;
  *param1 = error_.param1;
  *param2 = error_.param2;
  *param3 = error_.param3;
  *key = error_.key;
  return S_OK;
}

}  // namespace tessaronlib
