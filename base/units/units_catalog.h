// The unit table inside the library, for code of the library that converts without going
// through COM objects (the data model's columns).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/units.h"
#include "com/com_ptr.h"

namespace base {

struct UnitConversionFactors {
  double scale = 1.0;
  double offset = 0.0;
};

// Scale and offset converting a value in unit `from` into unit `to`; nullopt when the two
// measure different quantities. Identical names always convert (scale 1, offset 0), also
// names the table does not know.
std::optional<UnitConversionFactors> ConversionBetween(std::string_view from, std::string_view to);

// A unit object for `name` (as IUnitManager::get_Item answers it).
ComPtr<IUnit> MakeUnit(const std::string& name);

}  // namespace base
