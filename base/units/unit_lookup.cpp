/*
 * Gives data-model code conversions and unit objects without COM error information: a failed
 * conversion is only a false return.
 */
#include "units/unit_lookup.h"

#include "base/units.h"
#include "units/units_catalog.h"

namespace base {

bool FindConversion(const std::string& from, const std::string& to, Conversion* out) {
  *out = Conversion{};
  // An empty target keeps the identity already written to *out.
  if (to.empty()) return true;
  const auto factors = ConversionBetween(from, to);
  if (!factors) return false;
  *out = Conversion{factors->scale, factors->offset};
  return true;
}

ComPtr<IUnit> FindUnit(const std::string& name) { return MakeUnit(name); }

std::string UnitName(IUnit* unit) {
  std::string name;
  if (unit) unit->get_Name(&name);
  return name;
}

}  // namespace base
