// The unit table and the Base::UnitManager class with its unit objects.
//
// Each unit's size is an exact fraction of the base unit of its quantity (1 ft = 3048/10000
// m), so that the scale between two units is computed from integers with one rounding:
// ft -> m is exactly 0.3048 and m -> ft is 10000/3048 correctly rounded.
#include "base/units.h"

#include <array>
#include <numeric>
#include <string_view>

#include "base/type_library.h"
#include "com/error_info.h"
#include "com/object.h"
#include "part_classes.h"
#include "units/units_catalog.h"

namespace base {
namespace {

struct UnitRow {
  std::string_view name;
  std::string_view quantity;
  // One unit is size_num / size_den base units.
  std::int64_t size_num;
  std::int64_t size_den;
  // The unit's reading at the base unit's zero (32 for degrees Fahrenheit).
  double zero;
};

constexpr std::int64_t kFtNum = 3048, kFtDen = 10000;  // international foot, exact

constexpr std::array kUnits = {
    // Length (base m).
    UnitRow{"m", "length", 1, 1, 0.0},
    UnitRow{"dm", "length", 1, 10, 0.0},
    UnitRow{"cm", "length", 1, 100, 0.0},
    UnitRow{"mm", "length", 1, 1000, 0.0},
    UnitRow{"km", "length", 1000, 1, 0.0},
    UnitRow{"ft", "length", kFtNum, kFtDen, 0.0},
    UnitRow{"in", "length", 254, 10000, 0.0},
    // Area (base m2).
    UnitRow{"m2", "area", 1, 1, 0.0},
    UnitRow{"m^2", "area", 1, 1, 0.0},
    UnitRow{"ft2", "area", kFtNum* kFtNum, kFtDen* kFtDen, 0.0},
    UnitRow{"ft^2", "area", kFtNum* kFtNum, kFtDen* kFtDen, 0.0},
    // Velocity (base m/s).
    UnitRow{"m/s", "velocity", 1, 1, 0.0},
    UnitRow{"dm/s", "velocity", 1, 10, 0.0},
    UnitRow{"cm/s", "velocity", 1, 100, 0.0},
    UnitRow{"mm/s", "velocity", 1, 1000, 0.0},
    UnitRow{"ft/s", "velocity", kFtNum, kFtDen, 0.0},
    // Discharge (base m^3/s); "cms" is cubic metres per second.
    UnitRow{"m^3/s", "discharge", 1, 1, 0.0},
    UnitRow{"m3/s", "discharge", 1, 1, 0.0},
    UnitRow{"cms", "discharge", 1, 1, 0.0},
    UnitRow{"ft^3/s", "discharge", kFtNum* kFtNum* kFtNum, kFtDen* kFtDen* kFtDen, 0.0},
    UnitRow{"ft3/s", "discharge", kFtNum* kFtNum* kFtNum, kFtDen* kFtDen* kFtDen, 0.0},
    UnitRow{"cfs", "discharge", kFtNum* kFtNum* kFtNum, kFtDen* kFtDen* kFtDen, 0.0},
    // Time (base s).
    UnitRow{"s", "time", 1, 1, 0.0},
    UnitRow{"min", "time", 60, 1, 0.0},
    UnitRow{"h", "time", 3600, 1, 0.0},
    UnitRow{"day", "time", 86400, 1, 0.0},
    // Temperature (base degrees Celsius).
    UnitRow{"C", "temperature", 1, 1, 0.0},
    UnitRow{"degC", "temperature", 1, 1, 0.0},
    UnitRow{"F", "temperature", 5, 9, 32.0},
    UnitRow{"degF", "temperature", 5, 9, 32.0},
    // Mass (base kg).
    UnitRow{"kg", "mass", 1, 1, 0.0},
};

const UnitRow* FindRow(std::string_view name) {
  for (const UnitRow& row : kUnits) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// (a_num / a_den) / (b_num / b_den), with common factors cancelled before multiplying so
// that the products stay exact.
double SizeRatio(const UnitRow& a, const UnitRow& b) {
  std::int64_t n1 = a.size_num, d1 = a.size_den, n2 = b.size_num, d2 = b.size_den;
  const std::int64_t g1 = std::gcd(n1, n2), g2 = std::gcd(d1, d2);
  n1 /= g1;
  n2 /= g1;
  d1 /= g2;
  d2 /= g2;
  const __int128 num = static_cast<__int128>(n1) * d2;
  const __int128 den = static_cast<__int128>(d1) * n2;
  return static_cast<double>(static_cast<long double>(num) / static_cast<long double>(den));
}

class Unit : public DualObject<Unit, IUnit, IUnitConversion> {
 public:
  explicit Unit(std::string name) : name_(std::move(name)) {}

  HRESULT get_Name(std::string* out) override {
    if (!out) return E_POINTER;
    *out = name_;
    return S_OK;
  }
  HRESULT get_Factor(double* out) override {
    if (!out) return E_POINTER;
    const UnitRow* row = FindRow(name_);
    *out = row ? static_cast<double>(row->size_den) / static_cast<double>(row->size_num) : 1.0;
    return S_OK;
  }
  HRESULT GetConversion(const std::string& unit, LONG* status, double* scale,
                        double* offset) override {
    if (!status || !scale || !offset) return E_POINTER;
    const auto factors = ConversionBetween(name_, unit);
    if (!factors) {
      *scale = 1.0;
      *offset = 0.0;
      return ReportError(IUnitConversion::kIid,
                         "No conversion from unit \"" + name_ + "\" into \"" + unit + "\"",
                         E_INVALIDARG, "Base.Unit");
    }
    *scale = factors->scale;
    *offset = factors->offset;
    *status = 0;
    return S_OK;
  }

 private:
  std::string name_;
};

class UnitManager : public DualObject<UnitManager, IUnitManager> {
 public:
  HRESULT get_Item(const std::string& name, IUnit** out) override {
    if (!out) return E_POINTER;
    return MakeUnit(name).CopyTo(out);
  }
};

}  // namespace

std::optional<UnitConversionFactors> ConversionBetween(std::string_view from, std::string_view to) {
  if (from == to) return UnitConversionFactors{};
  const UnitRow* a = FindRow(from);
  const UnitRow* b = FindRow(to);
  if (!a || !b || a->quantity != b->quantity) return std::nullopt;
  // value_a = base / size_a + zero_a  =>  value_b = (value_a - zero_a) * size_a / size_b + zero_b
  UnitConversionFactors f;
  f.scale = SizeRatio(*a, *b);
  f.offset = b->zero - a->zero * f.scale;
  return f;
}

ComPtr<IUnit> MakeUnit(const std::string& name) { return Unit::Create<IUnit>(name); }

}  // namespace base

const DispatchTable<IUnit>& GetDispatchTable(IUnit*) {
  static const DispatchTable<IUnit> table{
      DispGet<&IUnit::get_Name>("Name", 1),
      DispGet<&IUnit::get_Factor>("Factor", 2),
  };
  return table;
}

const DispatchTable<IUnitConversion>& GetDispatchTable(IUnitConversion*) {
  static const DispatchTable<IUnitConversion> table{
      DispMethod<&IUnitConversion::GetConversion>("GetConversion", 1),
  };
  return table;
}

const DispatchTable<IUnitManager>& GetDispatchTable(IUnitManager*) {
  static const DispatchTable<IUnitManager> table{
      DispGet<&IUnitManager::get_Item>("Item", 0),
  };
  return table;
}

namespace base {

std::vector<ClassEntry> UnitClasses() {
  return {ClassEntry{base::kClsidUnitManager, "Base.UnitManager.1", "Base.UnitManager",
                     "Base unit manager", &base::UnitManager::CreateInstance}};
}

}  // namespace base
