/*
 * Maps FlowDataFields to and from a tree of Base collections. WriteSettings puts the stage limits
 * at the root, and puts every other field, the point list and the equation list under the
 * "GeoFile" child. ReadSettings reads the same keys back through Read, with a fixed default for
 * each key. Writing goes through PutAll, which puts name-value pairs in array order. Both lists
 * are children made of unnamed entries, emptied before each write so that a repeated save replaces
 * them. Points that fail IsPresentPoint are skipped in both directions.
 */
#include "flowdata/flow_data_object.h"

#include <string>

#include "common/base_calls.h"
#include "flowdata/flow_data_settings.h"

namespace tessaronlib {

using namespace base_calls;

namespace {

// Reads `name` with its read default (stored when missing) and converts it to the field's
// type; a stored value that does not convert reads as the default.
template <class T>
void Read(ICollection* c, const char* name, T default_value, T* out) {
  // The default Variant and the target type are picked at compile time from T. Any T other than
  // double, int32 or uint8 fails the static_assert.
  Variant def;
  VARTYPE vt;
  if constexpr (std::is_same_v<T, double>) {
    def = Variant(default_value), vt = VT_R8;
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    def = Variant(LONG{default_value}), vt = VT_I4;
  } else {
    static_assert(std::is_same_v<T, std::uint8_t>);
    def = Variant::UI1(default_value), vt = VT_UI1;
  }
  Variant converted;
  // Get answers the stored value or the default, and VariantChangeType converts it. A stored
  // string "0.75" read as a double gives 0.75, while a string that does not parse ends at
  // default_value.
  if (FAILED(VariantChangeType(&converted, Get(c, name, def), vt))) {
    *out = default_value;
  } else if constexpr (std::is_same_v<T, double>) {
    *out = converted.dblVal();
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    *out = converted.lVal();
  } else {
    *out = converted.bVal();
  }
}

// Each named value into `c`, in order.
void PutAll(ICollection* c, std::span<const std::pair<const char*, Variant>> values) {
  // On a first write, the array order becomes the item order in the collection, which the layout
  // test checks. Later writes replace items in place.
  for (const auto& [name, value] : values) Put(c, name, value);
}

// The child `name` of `parent` (added when missing), emptied.
ComPtr<ICollection> EmptiedChild(ICollection* parent, const char* name) {
  ComPtr<ICollection> child = Child(parent, name);
  // Check raises ComError if Clear fails, so a list is never refilled on top of its old entries.
  Check<ICollection>(child->Clear());
  return child;
}

void WriteEquations(ICollection* geo, const std::vector<StageAreaEquation>& equations) {
  ComPtr<ICollection> list = EmptiedChild(geo, "Equations");
  for (const StageAreaEquation& eq : equations) {
    // The stage limits are written as held and the type as VT_UI1. The other six values are VT_R8.
    const std::pair<const char*, Variant> values[] = {{"MinStageInMeters", Variant(eq.stage_min)},
                                                      {"MaxStageInMeters", Variant(eq.stage_max)},
                                                      {"EquationType", Variant::UI1(eq.type)},
                                                      {"QuadX2", Variant(eq.a)},
                                                      {"QuadX", Variant(eq.b)},
                                                      {"QuadC", Variant(eq.c)},
                                                      {"PowerCoeff", Variant(eq.coeff)},
                                                      {"PowerOffset", Variant(eq.offset)},
                                                      {"PowerPower", Variant(eq.power)}};
    // Child with an empty name adds a new unnamed child on each call, as the layout test's three
    // unnamed point entries show. The entries therefore follow the vector's order.
    PutAll(Child(list.get(), "").get(), values);
  }
}

// Child adds an empty "Equations" when it is missing, which gives no equations. The defaults
// differ by value: an entry holding only "QuadC" 2 reads as type 0, a 1, b 1, c 2, coeff 1, offset
// 0 and power 1.
std::vector<StageAreaEquation> ReadEquations(ICollection* geo) {
  std::vector<StageAreaEquation> equations;
  for (const ComPtr<ICollection>& e : Children(Child(geo, "Equations").get())) {
    StageAreaEquation eq;
    Read(e.get(), "MinStageInMeters", 0.0, &eq.stage_min);
    Read(e.get(), "MaxStageInMeters", 0.0, &eq.stage_max);
    Read(e.get(), "EquationType", std::uint8_t{0}, &eq.type);
    Read(e.get(), "QuadX2", 1.0, &eq.a);
    Read(e.get(), "QuadX", 1.0, &eq.b);
    Read(e.get(), "QuadC", 0.0, &eq.c);
    Read(e.get(), "PowerCoeff", 1.0, &eq.coeff);
    Read(e.get(), "PowerOffset", 0.0, &eq.offset);
    Read(e.get(), "PowerPower", 1.0, &eq.power);
    equations.push_back(eq);
  }
  return equations;
}

}  // namespace

void WritePointList(ICollection* geo_file, const std::vector<SectionPoint>& points) {
  ComPtr<ICollection> list = EmptiedChild(geo_file, "Points");
  for (const SectionPoint& p : points) {
    // Points that IsPresentPoint rejects are skipped, so there can be fewer stored entries than
    // points, and later points shift down.
    if (!IsPresentPoint(p)) continue;
    const std::pair<const char*, Variant> values[] = {{"x", Variant(p.x)}, {"y", Variant(p.y)}};
    PutAll(Child(list.get(), "").get(), values);
  }
}

std::vector<SectionPoint> ReadPointList(ICollection* geo_file) {
  std::vector<SectionPoint> points;
  for (const ComPtr<ICollection>& point : Children(Child(geo_file, "Points").get())) {
    SectionPoint p;
    Read(point.get(), "x", 0.0, &p.x);
    Read(point.get(), "y", 0.0, &p.y);
    // A missing key reads as 0, so an entry with only "x" 1 gives the point (1, 0), which is kept.
    if (IsPresentPoint(p)) points.push_back(p);
  }
  return points;
}

// The child is answered so that Save can keep it in geo_file_.
ComPtr<ICollection> WriteSettings(const FlowDataFields& f, ICollection* root) {
  Put(root, "MinStageInMeters", Variant(f.min_stage));
  Put(root, "MaxStageInMeters", Variant(f.max_stage));
  ComPtr<ICollection> geo = Child(root, "GeoFile");
  const std::pair<const char*, Variant> values[] = {
      {"SyncChar", Variant::UI1(f.flow.sync_char)},
      {"Nbytes", Variant::UI1(f.flow.nbytes)},
      {"VelocityScale", Variant(f.flow.velocity_scale)},
      {"Offset", Variant(f.flow.offset)},
      {"LevelScale", Variant(f.flow.level_scale)},
      {"EquationType", Variant::UI1(f.flow.equation_type)},
      {"ChangeFlowSign", Variant::UI1(f.flow.change_flow_sign)},
      {"TotalVolumeUnits", Variant::UI1(f.flow.total_volume_units)},
      {"SystemElevation", Variant(f.flow.system_elevation)},
      {"ChannelType", Variant(LONG{f.geometry_type})},
      {"TrapezoidTop", Variant(f.dims.trapezoid_top)},
      {"TrapezoidBottom", Variant(f.dims.trapezoid_bottom)},
      {"TrapezoidDepth", Variant(f.dims.trapezoid_depth)},
      {"RoundDiameter", Variant(f.dims.round_diameter)},
      {"EllipseWidth", Variant(f.dims.ellipse_width)},
      {"EllipseHeight", Variant(f.dims.ellipse_height)}};
  PutAll(geo.get(), values);
  WritePointList(geo.get(), f.points);
  WriteEquations(geo.get(), f.equations);
  return geo;
}

void ReadSettings(ICollection* root, ICollection* geo, FlowDataFields* f) {
  FlowEquationBlock& b = f->flow;
  ChannelDimensions& d = f->dims;
  // An empty tree gives min_stage 1 and max_stage 0, which puts the minimum above the maximum, as
  // the defaults test expects.
  Read(root, "MinStageInMeters", 1.0, &f->min_stage);
  Read(root, "MaxStageInMeters", 0.0, &f->max_stage);
  Read(geo, "SyncChar", std::uint8_t{0}, &b.sync_char);
  Read(geo, "Nbytes", std::uint8_t{0}, &b.nbytes);
  Read(geo, "VelocityScale", 1.0, &b.velocity_scale);
  Read(geo, "Offset", 0.0, &b.offset);
  Read(geo, "LevelScale", 0.0, &b.level_scale);
  Read(geo, "EquationType", std::uint8_t{2}, &b.equation_type);
  Read(geo, "ChangeFlowSign", std::uint8_t{0}, &b.change_flow_sign);
  Read(geo, "TotalVolumeUnits", std::uint8_t{0}, &b.total_volume_units);
  Read(geo, "SystemElevation", 0.0, &b.system_elevation);
  // -1 when no channel type is stored.
  Read(geo, "ChannelType", std::int32_t{-1}, &f->geometry_type);
  Read(geo, "TrapezoidTop", 0.0, &d.trapezoid_top);
  Read(geo, "TrapezoidBottom", 0.0, &d.trapezoid_bottom);
  Read(geo, "TrapezoidDepth", 0.0, &d.trapezoid_depth);
  Read(geo, "RoundDiameter", 0.0, &d.round_diameter);
  Read(geo, "EllipseWidth", 0.0, &d.ellipse_width);
  Read(geo, "EllipseHeight", 0.0, &d.ellipse_height);
  f->points = ReadPointList(geo);
  f->equations = ReadEquations(geo);
}

}  // namespace tessaronlib
