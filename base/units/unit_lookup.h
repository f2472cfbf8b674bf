// Unit conversions for the data model: scale and offset between two units by name, looked
// up once per column operation, never per value.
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

// The conversion of values in unit `from` into unit `to`. An empty `to`, or `to` equal to
// `from`, is the identity. False when the units do not convert.
bool FindConversion(const std::string& from, const std::string& to, Conversion* out);

// The unit manager's unit called `name`; null when there is no unit manager.
ComPtr<IUnit> FindUnit(const std::string& name);

// The name of `unit`; empty for null.
std::string UnitName(IUnit* unit);

}  // namespace base
