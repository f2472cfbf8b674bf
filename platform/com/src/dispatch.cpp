/*
 * Late-bound calls by name: InvokeByName looks the name up with GetIDsOfNames, passes any lookup
 * failure back unchanged, and only then calls Invoke with the DISPID it found.
 */
#include "com/dispatch.h"

#include "com/dispatch_table.h"
#include "text/ascii.h"

namespace com_detail {
std::string LowerAscii(std::string_view s) { return text::ToLowerAscii(s); }
}  // namespace com_detail

HRESULT InvokeByName(IDispatch* d, std::string_view name, std::uint16_t flags,
                     std::span<Variant> args, Variant* result) {
  if (!d) return E_POINTER;
  DISPID id = DISPID_UNKNOWN;
  const HRESULT hr = d->GetIDsOfNames(name, &id);
  if (FAILED(hr)) return hr;
  return d->Invoke(id, flags, args, result);
}
