// Unit conversions for the data model: scale and offset between two units by name, taken
// from the unit table once per column operation, never per value. Nothing here reports
// error information.
#pragma once

#include <string>

#include "com/com_ptr.h"

struct IUnit;

namespace base {

struct Conversion {
  double scale = 1.0;
  double offset = 0.0;
  bool IsIdentity() const { return scale == 1.0 && offset == 0.0; }
  double Apply(double v) const { return v * scale + offset; }
};

// The conversion of values in unit `from` into unit `to`, the same as IUnitConversion's. An
// empty `to`, or `to` equal to `from`, is the identity. False when the units do not convert.
bool FindConversion(const std::string& from, const std::string& to, Conversion* out);

// The unit called `name`, as the unit manager answers it.
ComPtr<IUnit> FindUnit(const std::string& name);

// The name of `unit`; empty for null.
std::string UnitName(IUnit* unit);

}  // namespace base
