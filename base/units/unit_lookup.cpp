#include "units/unit_lookup.h"

#include "base/units.h"
#include "local_objects.h"

namespace base {

bool FindConversion(const std::string& from, const std::string& to, Conversion* out) {
  *out = Conversion{};
  if (to.empty() || to == from) return true;
  ComPtr<IUnit> unit = FindUnit(from);
  ComPtr<IUnitConversion> conversion = unit.As<IUnitConversion>();
  if (!conversion) return false;
  LONG status = -1;
  Conversion c;
  if (FAILED(conversion->GetConversion(to, &status, &c.scale, &c.offset)) || status != 0) {
    return false;
  }
  *out = c;
  return true;
}

ComPtr<IUnit> FindUnit(const std::string& name) {
  IUnitManager* manager = SharedUnitManager();
  if (!manager) return nullptr;
  ComPtr<IUnit> unit;
  if (FAILED(manager->get_Item(name, unit.put()))) return nullptr;
  return unit;
}

std::string UnitName(IUnit* unit) {
  std::string name;
  if (unit) unit->get_Name(&name);
  return name;
}

}  // namespace base
