// MultiDualObject: a COM object that answers for several dual interfaces, among them
// interfaces that derive from one another (ISampleColumn2 : ISampleColumn). Its one IDispatch
// face tries the dispatch table of each listed face in turn, so every face's members are
// callable by name or number; the faces' dispatch identifiers must not overlap.
#pragma once

#include <span>
#include <string_view>

#include "com/object.h"

namespace base {

template <class... I>
struct DispFaces {};

template <class Derived, class Faces, class Primary, class... Others>
class MultiDualObject;

// `Faces` lists every dual interface whose members dispatch, in lookup order; each must be
// reachable from Derived unambiguously. Those not among Primary and Others are answered by
// QueryInterface too. Derived may define `void* ExtraInterface(const IID&)` for more.
template <class Derived, class... Faces, class Primary, class... Others>
class MultiDualObject<Derived, DispFaces<Faces...>, Primary, Others...>
    : public ComObject<Derived, Primary, Others...> {
 public:
  HRESULT GetIDsOfNames(std::string_view name, DISPID* id) override {
    HRESULT hr = DISP_E_UNKNOWNNAME;
    ((hr = hr == DISP_E_UNKNOWNNAME
               ? GetDispatchTable(static_cast<Faces*>(nullptr)).GetIDsOfNames(name, id)
               : hr),
     ...);
    return hr;
  }

  HRESULT Invoke(DISPID id, std::uint16_t flags, std::span<Variant> args,
                 Variant* result) override {
    Derived* self = static_cast<Derived*>(this);
    HRESULT hr = DISP_E_MEMBERNOTFOUND;
    ((hr = hr == DISP_E_MEMBERNOTFOUND
               ? GetDispatchTable(static_cast<Faces*>(nullptr))
                     .Invoke(static_cast<Faces*>(self), id, flags, args, result)
               : hr),
     ...);
    return hr;
  }

 protected:
  void* QueryExtraInterface(const IID& iid) override {
    Derived* self = static_cast<Derived*>(this);
    void* found = nullptr;
    ((found = found                ? found
              : iid == Faces::kIid ? static_cast<void*>(static_cast<Faces*>(self))
                                   : nullptr),
     ...);
    if constexpr (requires { self->ExtraInterface(iid); }) {
      if (!found) found = self->ExtraInterface(iid);
    }
    return found;
  }
};

}  // namespace base
