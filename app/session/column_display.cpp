#include "session/column_display.h"

#include <string>

#include "base/units.h"
#include "common/base_calls.h"

namespace tessaron {

using namespace base_calls;

ComPtr<ICollection> GetColumnDisplaySettings(ISampleColumn* column) {
  ComPtr<ICollection> properties, copy;
  Check<ISampleColumn>(Require<ISampleColumn>(column)->get_Properties(properties.put()));
  Check<ICollection>(Require<ICollection>(properties.get())->Clone(copy.put()));
  Require<ICollection>(copy.get());
  ComPtr<IColumnFormat> format;
  Check<ISampleColumn>(column->get_Format(format.put()));
  Require<IColumnFormat>(format.get());
  ComPtr<IUnit> display;
  Check<IColumnFormat>(format->get_DisplayUnit(display.put()));
  const std::string unit_name = display ? UnitName(display.get()) : std::string();
  LONG decimals = 0;
  Check<IColumnFormat>(format->get_Decimals(&decimals));
  Put(copy.get(), "DisplayUnit", Variant(unit_name));
  Put(copy.get(), "Decimals", Variant(decimals));
  return copy;
}

void ApplyColumnDisplaySettings(ICollection* settings, ISampleColumn* column) {
  Require<ICollection>(settings);
  Check<ISampleColumn>(Require<ISampleColumn>(column)->putref_Properties(settings));
  ComPtr<IColumnFormat> format;
  Check<ISampleColumn>(column->get_Format(format.put()));
  Require<IColumnFormat>(format.get());
  // Settings come from the user's file: a value the column cannot take is passed over.
  LONG decimals = 0;
  if (VariantToLong(Get(settings, "Decimals", Variant(LONG{3})), &decimals) == S_OK &&
      decimals >= 0 && decimals <= 30 && FAILED(format->put_Decimals(decimals))) {
    DropErrorInfo();
  }
  std::string unit;
  if (VariantToString(Get(settings, "DisplayUnit", Variant("")), &unit) == S_OK && !unit.empty() &&
      FAILED(format->put_DisplayUnitName(unit))) {
    DropErrorInfo();
  }
}

}  // namespace tessaron
