// DispatchTable<I>: the generic late-bound face of a dual interface, built once per interface
// from member pointers. Arguments convert by VariantChangeType; a trailing out parameter is
// the call's result, earlier out parameters are written back into their argument slots.
//
//   const DispatchTable<IFoo>& GetDispatchTable(IFoo*) {
//     static const DispatchTable<IFoo> table{
//         DispMethod<&IFoo::Compute>("Compute", 4),
//         DispGet<&IFoo::get_Name>("Name", 1), DispPut<&IFoo::put_Name>("Name", 1)};
//     return table;
//   }
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "com/com_ptr.h"
#include "com/dispatch.h"
#include "com/variant.h"

namespace com_detail {

template <class T>
inline constexpr bool kIsInterface = std::is_base_of_v<IUnknown, T>;

// How one parameter type travels: `In` converts an argument into a holder; out parameters
// own their storage and convert back to a Variant.
template <class A, class = void>
struct Param;

// ScalarIn holds a by-value scalar argument. Load reads the Variant as it is when it already has
// kVt; otherwise it converts a copy with VariantChangeType, and a conversion failure becomes the
// answer of the whole call.
template <class T, VARTYPE kVt>
struct ScalarIn {
  static constexpr bool kOut = false;
  T value{};
  HRESULT Load(const Variant& v) {
    if (v.vt() == kVt) {  // already of the parameter's type
      Read(v);
      return S_OK;
    }
    Variant c;
    const HRESULT hr = VariantChangeType(&c, v, kVt);
    if (FAILED(hr)) return hr;
    Read(c);
    return S_OK;
  }
  // Only the branch matching kVt is instantiated, so each holder reads through the one accessor of
  // its own type.
  void Read(const Variant& c) {
    if constexpr (kVt == VT_I4) value = c.lVal();
    if constexpr (kVt == VT_I2) value = c.iVal();
    if constexpr (kVt == VT_UI1) value = c.bVal();
    if constexpr (kVt == VT_R8) value = c.dblVal();
    if constexpr (kVt == VT_BOOL) value = c.boolVal();
  }
  T Arg() { return value; }
};

// These map each scalar parameter type to the VARTYPE its argument is converted to. For example, a
// LONG parameter given a VT_R8 argument is converted to VT_I4 and then read through lVal.
template <>
struct Param<LONG> : ScalarIn<LONG, VT_I4> {};
template <>
struct Param<SHORT> : ScalarIn<SHORT, VT_I2> {};
template <>
struct Param<BYTE> : ScalarIn<BYTE, VT_UI1> {};
template <>
struct Param<double> : ScalarIn<double, VT_R8> {};
template <>
struct Param<VARIANT_BOOL> : ScalarIn<VARIANT_BOOL, VT_BOOL> {};

// The string holders all load through VariantToString and differ only in what Arg hands over. The
// reference and view point into `value`, which lives in the params tuple of CallWith until the
// member returns.
struct StringIn {
  static constexpr bool kOut = false;
  std::string value;
  HRESULT Load(const Variant& v) { return VariantToString(v, &value); }
};
template <>
struct Param<const std::string&> : StringIn {
  const std::string& Arg() { return value; }
};
template <>
struct Param<std::string> : StringIn {
  // Arg is called once per call, so moving the string out leaves nothing that is read again.
  std::string Arg() { return std::move(value); }
};
template <>
struct Param<std::string_view> : StringIn {
  std::string_view Arg() { return value; }
};

// Any argument type is accepted and copied as is, with no conversion.
struct VariantIn {
  static constexpr bool kOut = false;
  Variant value;
  HRESULT Load(const Variant& v) {
    value = v;
    return S_OK;
  }
};
template <>
struct Param<const Variant&> : VariantIn {
  const Variant& Arg() { return value; }
};
template <>
struct Param<Variant> : VariantIn {
  Variant Arg() { return value; }
};

// An interface pointer in: a dispatch or unknown argument queried for I; empty or null is a
// null pointer.
template <class I>
struct Param<I*, std::enable_if_t<kIsInterface<I>>> {
  static constexpr bool kOut = false;
  ComPtr<I> value;
  HRESULT Load(const Variant& v) {
    if (v.vt() == VT_EMPTY || v.vt() == VT_NULL) return S_OK;
    IUnknown* p = v.vt() == VT_DISPATCH  ? static_cast<IUnknown*>(v.pdispVal())
                  : v.vt() == VT_UNKNOWN ? v.punkVal()
                                         : nullptr;
    if (v.vt() != VT_DISPATCH && v.vt() != VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
    if (!p) return S_OK;
    value = QueryAs<I>(p);
    return value ? S_OK : DISP_E_TYPEMISMATCH;
  }
  I* Arg() { return value.get(); }
};

// The callee writes through Arg into `value`. Take wraps it in a Variant: SHORT, BYTE and
// VARIANT_BOOL go through the named factories, and other types through the constructor, moving
// `value` (std::string, Variant).
template <class T>
struct ScalarOut {
  static constexpr bool kOut = true;
  T value{};
  T* Arg() { return &value; }
  Variant Take() {
    if constexpr (std::is_same_v<T, SHORT>) {
      return Variant::I2(value);
    } else if constexpr (std::is_same_v<T, BYTE>) {
      return Variant::UI1(value);
    } else if constexpr (std::is_same_v<T, VARIANT_BOOL>) {
      return Variant::FromVariantBool(value);
    } else {
      return Variant(std::move(value));
    }
  }
};
template <>
struct Param<LONG*> : ScalarOut<LONG> {};
template <>
struct Param<SHORT*> : ScalarOut<SHORT> {};
template <>
struct Param<BYTE*> : ScalarOut<BYTE> {};
template <>
struct Param<double*> : ScalarOut<double> {};
template <>
struct Param<VARIANT_BOOL*> : ScalarOut<VARIANT_BOOL> {};
template <>
struct Param<std::string*> : ScalarOut<std::string> {};
template <>
struct Param<Variant*> : ScalarOut<Variant> {};

// An interface pointer out: the callee hands over a reference.
template <class I>
struct Param<I**, std::enable_if_t<kIsInterface<I>>> {
  // `value` receives the reference the callee hands over.
  static constexpr bool kOut = true;
  I* value = nullptr;
  I** Arg() { return &value; }
  Variant Take() {
    ComPtr<I> owned;
    // Take moves the reference into `owned`, which releases it when Take returns, and clears
    // `value` so the destructor does not release it a second time.
    owned.attach(std::exchange(value, nullptr));
    if constexpr (std::is_base_of_v<IDispatch, I>) {
      return Variant(static_cast<IDispatch*>(owned.get()));
    } else {
      return Variant(static_cast<IUnknown*>(owned.get()));
    }
  }
  // This releases a reference that was never taken, for instance when *result is null.
  ~Param() {
    if (value) value->Release();
  }
};

// This decides whether the trailing parameter is the call's result. For get_Name(std::string*) it
// is true, so kArgs is 0. For put_Name(std::string_view) it is false, so kArgs is 1.
template <class... A>
constexpr bool LastIsOut() {
  if constexpr (sizeof...(A) == 0) {
    return false;
  } else {
    return std::tuple_element_t<sizeof...(A) - 1, std::tuple<Param<A>...>>::kOut;
  }
}

template <class I>
using Thunk = HRESULT (*)(I* self, std::span<Variant> args, Variant* result);

template <auto Fn>
struct Invoker;

// The interface C and the parameter types come from the member pointer. For Compute(LONG, double,
// LONG*), kHasResult is true and kArgs is 2.
template <class C, class... A, HRESULT (C::*Fn)(A...)>
struct Invoker<Fn> {
  using Interface = C;
  static constexpr bool kHasResult = LastIsOut<A...>();
  static constexpr std::size_t kArgs = sizeof...(A) - (kHasResult ? 1 : 0);

  static HRESULT Call(C* self, std::span<Variant> args, Variant* result) {
    // The argument count must match exactly. An out parameter that is not last still takes an
    // argument slot: for F(LONG*, LONG), kArgs is 2 and slot 0 is written back.
    if (args.size() != kArgs) return DISP_E_BADPARAMCOUNT;
    return CallWith(self, args, result, std::index_sequence_for<A...>{});
  }

 private:
  template <std::size_t... K>
  static HRESULT CallWith(C* self, [[maybe_unused]] std::span<Variant> args,
                          [[maybe_unused]] Variant* result, std::index_sequence<K...>) {
    // The holders live until after the stores, so references and views passed to Fn stay valid.
    std::tuple<Param<A>...> params;
    HRESULT hr = S_OK;
    // Load every in parameter; stop at the first that does not convert.
    ((hr = SUCCEEDED(hr) ? LoadOne<K>(std::get<K>(params), args) : hr), ...);
    if (FAILED(hr)) return hr;
    hr = (self->*Fn)(std::get<K>(params).Arg()...);
    // A failing member returns before any store, leaving `args` and *result untouched.
    if (FAILED(hr)) return hr;
    (StoreOne<K>(std::get<K>(params), args, result), ...);
    return hr;
  }

  template <std::size_t K, class P>
  static HRESULT LoadOne(P& p, std::span<Variant> args) {
    if constexpr (P::kOut) {
      return S_OK;
    } else {
      return p.Load(args[K]);
    }
  }

  template <std::size_t K, class P>
  static void StoreOne(P& p, std::span<Variant> args, Variant* result) {
    if constexpr (P::kOut) {
      // K equals kArgs only for the trailing result parameter. When `result` is null, that value
      // is dropped.
      if constexpr (K == kArgs) {
        if (result) *result = p.Take();
      } else {
        args[K] = p.Take();
      }
    }
  }
};

enum class DispKind { kMethod, kGet, kPut, kPutRef };

}  // namespace com_detail

// This is one row of a table's initializer list; `thunk` is Invoker<Fn>::Call for the member.
template <class I>
struct DispMember {
  const char* name;
  DISPID id;
  com_detail::DispKind kind;
  com_detail::Thunk<I> thunk;
};

// These four builders differ only in which slot of the table's entry their thunk fills.
template <auto Fn>
DispMember<typename com_detail::Invoker<Fn>::Interface> DispMethod(const char* name, DISPID id) {
  return {name, id, com_detail::DispKind::kMethod, &com_detail::Invoker<Fn>::Call};
}
template <auto Fn>
DispMember<typename com_detail::Invoker<Fn>::Interface> DispGet(const char* name, DISPID id) {
  return {name, id, com_detail::DispKind::kGet, &com_detail::Invoker<Fn>::Call};
}
template <auto Fn>
DispMember<typename com_detail::Invoker<Fn>::Interface> DispPut(const char* name, DISPID id) {
  return {name, id, com_detail::DispKind::kPut, &com_detail::Invoker<Fn>::Call};
}
template <auto Fn>
DispMember<typename com_detail::Invoker<Fn>::Interface> DispPutRef(const char* name, DISPID id) {
  return {name, id, com_detail::DispKind::kPutRef, &com_detail::Invoker<Fn>::Call};
}

namespace com_detail {
std::string LowerAscii(std::string_view s);
}

template <class I>
class DispatchTable {
 public:
  // Members sharing an id merge into one Entry; for example, DispGet and DispPut of "Name" with id
  // 1 fill `get` and `put` of the same entry. The entry keeps the first name seen for its id, and
  // a later member of the same kind and id replaces the earlier thunk.
  DispatchTable(std::initializer_list<DispMember<I>> members) {
    for (const auto& m : members) {
      // `index_` stores positions rather than pointers, so entries_ may grow while it is filled.
      auto [it, fresh] = index_.try_emplace(m.id, entries_.size());
      if (fresh) entries_.push_back(Entry{m.name, m.id});
      Entry& e = entries_[it->second];
      switch (m.kind) {
        case com_detail::DispKind::kMethod:
          e.method = m.thunk;
          break;
        case com_detail::DispKind::kGet:
          e.get = m.thunk;
          break;
        case com_detail::DispKind::kPut:
          e.put = m.thunk;
          break;
        case com_detail::DispKind::kPutRef:
          e.putref = m.thunk;
          break;
      }
      // Names are stored lower-cased, so lookup ignores ASCII case; for a repeated name the first
      // id is kept.
      names_.try_emplace(com_detail::LowerAscii(m.name), m.id);
    }
  }

  HRESULT GetIDsOfNames(std::string_view name, DISPID* id) const {
    if (!id) return E_POINTER;
    const auto it = names_.find(com_detail::LowerAscii(name));
    if (it == names_.end()) {
      *id = DISPID_UNKNOWN;
      return DISP_E_UNKNOWNNAME;
    }
    *id = it->second;
    return S_OK;
  }

  HRESULT Invoke(I* self, DISPID id, std::uint16_t flags, std::span<Variant> args,
                 Variant* result) const {
    const auto it = index_.find(id);
    if (it == index_.end()) return DISP_E_MEMBERNOTFOUND;
    const Entry& e = entries_[it->second];
    com_detail::Thunk<I> thunk = nullptr;
    // A put-by-reference request is tried before a put, and a put before a get. Put and putref
    // stand in for each other. A get request on a member without a getter falls through to the
    // method when DISPATCH_METHOD is also set. A method request on a member without a method uses
    // the getter.
    if (flags & DISPATCH_PROPERTYPUTREF) {
      thunk = e.putref ? e.putref : e.put;
    } else if (flags & DISPATCH_PROPERTYPUT) {
      thunk = e.put ? e.put : e.putref;
    } else if ((flags & DISPATCH_PROPERTYGET) && e.get) {
      thunk = e.get;
    } else if (flags & DISPATCH_METHOD) {
      thunk = e.method ? e.method : e.get;
    }
    // Flags of 0, or flags the entry has no thunk for, also end here.
    if (!thunk) return DISP_E_MEMBERNOTFOUND;
    return thunk(self, args, result);
  }

 private:
  // Each entry gathers up to four thunks for one id; an unset thunk is null.
  struct Entry {
    const char* name;
    DISPID id;
    com_detail::Thunk<I> method = nullptr, get = nullptr, put = nullptr, putref = nullptr;
  };
  std::vector<Entry> entries_;
  std::unordered_map<DISPID, std::size_t> index_;
  std::unordered_map<std::string, DISPID> names_;
};
