#include "flowdata/flow_data_settings.h"

#include <string>

namespace tessaronlib {
namespace {

Variant Key(const char* name) { return Variant(name); }

HRESULT Put(ICollection* c, const char* name, const Variant& value) {
  return c->put_Item(Key(name), value);
}

// Reads `name` with its read default and converts it to the field's type; a stored value
// that does not convert reads as the default.
template <class T>
HRESULT Get(ICollection* c, const char* name, T default_value, T* out) {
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
  Variant got;
  const HRESULT hr = c->GetValue(Key(name), def, &got);
  if (FAILED(hr)) return hr;
  Variant converted;
  if (FAILED(VariantChangeType(&converted, got, vt))) {
    *out = default_value;
  } else if constexpr (std::is_same_v<T, double>) {
    *out = converted.dblVal();
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    *out = converted.lVal();
  } else {
    *out = converted.bVal();
  }
  return S_OK;
}

HRESULT EmptiedChild(ICollection* parent, const char* name, ComPtr<ICollection>* child) {
  HRESULT hr = parent->GetOrAddChild(name, child->put());
  if (FAILED(hr)) return hr;
  if (!*child) return E_POINTER;
  return (*child)->Clear();
}

HRESULT AppendChild(ICollection* parent, ComPtr<ICollection>* child) {
  const HRESULT hr = parent->GetOrAddChild("", child->put());
  if (SUCCEEDED(hr) && !*child) return E_POINTER;
  return hr;
}

HRESULT StoreEquations(ICollection* geo, const std::vector<StageAreaEquation>& equations) {
  ComPtr<ICollection> list;
  HRESULT hr = EmptiedChild(geo, "Equations", &list);
  if (FAILED(hr)) return hr;
  for (const StageAreaEquation& eq : equations) {
    ComPtr<ICollection> e;
    if (FAILED(hr = AppendChild(list.get(), &e))) return hr;
    const std::pair<const char*, Variant> values[] = {{"MinStageInMeters", Variant(eq.stage_min)},
                                                      {"MaxStageInMeters", Variant(eq.stage_max)},
                                                      {"EquationType", Variant::UI1(eq.type)},
                                                      {"QuadX2", Variant(eq.a)},
                                                      {"QuadX", Variant(eq.b)},
                                                      {"QuadC", Variant(eq.c)},
                                                      {"PowerCoeff", Variant(eq.coeff)},
                                                      {"PowerOffset", Variant(eq.offset)},
                                                      {"PowerPower", Variant(eq.power)}};
    for (const auto& [name, value] : values) {
      if (FAILED(hr = Put(e.get(), name, value))) return hr;
    }
  }
  return S_OK;
}

HRESULT LoadEquations(ICollection* geo, std::vector<StageAreaEquation>* equations) {
  equations->clear();
  ComPtr<ICollection> list;
  HRESULT hr = geo->GetOrAddChild("Equations", list.put());
  if (FAILED(hr)) return hr;
  if (!list) return E_POINTER;
  LONG count = 0;
  if (FAILED(hr = list->get_Count(&count))) return hr;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<ICollection> e;
    if (FAILED(hr = list->get_Child(Variant(i), e.put()))) return hr;
    if (!e) continue;
    StageAreaEquation eq;
    if (FAILED(hr = Get(e.get(), "MinStageInMeters", 0.0, &eq.stage_min)) ||
        FAILED(hr = Get(e.get(), "MaxStageInMeters", 0.0, &eq.stage_max)) ||
        FAILED(hr = Get(e.get(), "EquationType", std::uint8_t{0}, &eq.type)) ||
        FAILED(hr = Get(e.get(), "QuadX2", 1.0, &eq.a)) ||
        FAILED(hr = Get(e.get(), "QuadX", 1.0, &eq.b)) ||
        FAILED(hr = Get(e.get(), "QuadC", 0.0, &eq.c)) ||
        FAILED(hr = Get(e.get(), "PowerCoeff", 1.0, &eq.coeff)) ||
        FAILED(hr = Get(e.get(), "PowerOffset", 0.0, &eq.offset)) ||
        FAILED(hr = Get(e.get(), "PowerPower", 1.0, &eq.power))) {
      return hr;
    }
    equations->push_back(eq);
  }
  return S_OK;
}

}  // namespace

HRESULT WritePoints(ICollection* geo_file, const std::vector<SectionPoint>& points) {
  ComPtr<ICollection> list;
  HRESULT hr = EmptiedChild(geo_file, "Points", &list);
  if (FAILED(hr)) return hr;
  for (const SectionPoint& p : points) {
    if (!IsPresentPoint(p)) continue;
    ComPtr<ICollection> point;
    if (FAILED(hr = AppendChild(list.get(), &point)) ||
        FAILED(hr = Put(point.get(), "x", Variant(p.x))) ||
        FAILED(hr = Put(point.get(), "y", Variant(p.y)))) {
      return hr;
    }
  }
  return S_OK;
}

HRESULT ReadPoints(ICollection* geo_file, std::vector<SectionPoint>* points) {
  points->clear();
  ComPtr<ICollection> list;
  HRESULT hr = geo_file->GetOrAddChild("Points", list.put());
  if (FAILED(hr)) return hr;
  if (!list) return E_POINTER;
  LONG count = 0;
  if (FAILED(hr = list->get_Count(&count))) return hr;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<ICollection> point;
    if (FAILED(hr = list->get_Child(Variant(i), point.put()))) return hr;
    if (!point) continue;
    SectionPoint p;
    if (FAILED(hr = Get(point.get(), "x", 0.0, &p.x)) ||
        FAILED(hr = Get(point.get(), "y", 0.0, &p.y))) {
      return hr;
    }
    if (IsPresentPoint(p)) points->push_back(p);
  }
  return S_OK;
}

HRESULT StoreSettings(const FlowDataFields& f, ICollection* root, ComPtr<ICollection>* geo_file) {
  HRESULT hr;
  if (FAILED(hr = Put(root, "MinStageInMeters", Variant(f.min_stage))) ||
      FAILED(hr = Put(root, "MaxStageInMeters", Variant(f.max_stage)))) {
    return hr;
  }
  ComPtr<ICollection> geo;
  if (FAILED(hr = root->GetOrAddChild("GeoFile", geo.put()))) return hr;
  if (!geo) return E_POINTER;
  *geo_file = geo;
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
  for (const auto& [name, value] : values) {
    if (FAILED(hr = Put(geo.get(), name, value))) return hr;
  }
  if (FAILED(hr = WritePoints(geo.get(), f.points))) return hr;
  return StoreEquations(geo.get(), f.equations);
}

HRESULT LoadSettingsFields(ICollection* root, ICollection* geo, FlowDataFields* f) {
  HRESULT hr;
  FlowEquationBlock& b = f->flow;
  ChannelDimensions& d = f->dims;
  if (FAILED(hr = Get(root, "MinStageInMeters", 1.0, &f->min_stage)) ||
      FAILED(hr = Get(root, "MaxStageInMeters", 0.0, &f->max_stage)) ||
      FAILED(hr = Get(geo, "SyncChar", std::uint8_t{0}, &b.sync_char)) ||
      FAILED(hr = Get(geo, "Nbytes", std::uint8_t{0}, &b.nbytes)) ||
      FAILED(hr = Get(geo, "VelocityScale", 1.0, &b.velocity_scale)) ||
      FAILED(hr = Get(geo, "Offset", 0.0, &b.offset)) ||
      FAILED(hr = Get(geo, "LevelScale", 0.0, &b.level_scale)) ||
      FAILED(hr = Get(geo, "EquationType", std::uint8_t{2}, &b.equation_type)) ||
      FAILED(hr = Get(geo, "ChangeFlowSign", std::uint8_t{0}, &b.change_flow_sign)) ||
      FAILED(hr = Get(geo, "TotalVolumeUnits", std::uint8_t{0}, &b.total_volume_units)) ||
      FAILED(hr = Get(geo, "SystemElevation", 0.0, &b.system_elevation)) ||
      FAILED(hr = Get(geo, "ChannelType", std::int32_t{-1}, &f->geometry_type)) ||
      FAILED(hr = Get(geo, "TrapezoidTop", 0.0, &d.trapezoid_top)) ||
      FAILED(hr = Get(geo, "TrapezoidBottom", 0.0, &d.trapezoid_bottom)) ||
      FAILED(hr = Get(geo, "TrapezoidDepth", 0.0, &d.trapezoid_depth)) ||
      FAILED(hr = Get(geo, "RoundDiameter", 0.0, &d.round_diameter)) ||
      FAILED(hr = Get(geo, "EllipseWidth", 0.0, &d.ellipse_width)) ||
      FAILED(hr = Get(geo, "EllipseHeight", 0.0, &d.ellipse_height))) {
    return hr;
  }
  if (FAILED(hr = ReadPoints(geo, &f->points))) return hr;
  return LoadEquations(geo, &f->equations);
}

}  // namespace tessaronlib
