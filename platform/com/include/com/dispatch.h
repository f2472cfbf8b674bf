// IDispatch: late-bound calls by name or dispatch identifier.
#pragma once

#include <span>
#include <string_view>

#include "com/unknown.h"
#include "com/variant.h"

enum : std::uint16_t {
  DISPATCH_METHOD = 1,
  DISPATCH_PROPERTYGET = 2,
  DISPATCH_PROPERTYPUT = 4,
  DISPATCH_PROPERTYPUTREF = 8,
};

inline constexpr DISPID DISPID_UNKNOWN = -1;

struct IDispatch : IUnknown {
  static constexpr IID kIid = MakeGuid("{00020400-0000-0000-C000-000000000046}");

  // Looks up a member name (ASCII letters compare ignoring case); DISP_E_UNKNOWNNAME if absent.
  virtual HRESULT GetIDsOfNames(std::string_view name, DISPID* id) = 0;
  // Calls member `id`. `args` are in declaration order (the first parameter first), the
  // value of a property put last. Out parameters other than the result are written back
  // into their slot of `args`; the result goes to *result (which may be null).
  virtual HRESULT Invoke(DISPID id, std::uint16_t flags, std::span<Variant> args,
                         Variant* result) = 0;
};

// Calls by name: a method, or a property get when `flags` says so.
HRESULT InvokeByName(IDispatch* d, std::string_view name, std::uint16_t flags,
                     std::span<Variant> args, Variant* result);
