/*
 * Typed reads through base_calls::Get with a default. ReadText takes only a text; ReadLong takes
 * whatever VariantToLong converts with S_OK. Any other value gives the default.
 */
#include "shell/settings_values.h"

#include "common/base_calls.h"

namespace tessaron {

std::string ReadText(ICollection* settings, const std::string& name,
                     const std::string& default_value) {
  const Variant v = base_calls::Get(settings, name, Variant(default_value));
  return v.vt() == VT_BSTR ? v.bstrVal() : default_value;
}

LONG ReadLong(ICollection* settings, const std::string& name, LONG default_value) {
  const Variant v = base_calls::Get(settings, name, Variant(default_value));
  LONG value = default_value;
  return VariantToLong(v, &value) == S_OK ? value : default_value;
}

}  // namespace tessaron
