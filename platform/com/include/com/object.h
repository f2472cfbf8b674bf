// ComObject: reference counting and QueryInterface for a class implementing interfaces;
// DualObject adds the IDispatch face of its primary interface through its DispatchTable.
#pragma once

#include <type_traits>
#include <utility>

#include "com/com_ptr.h"
#include "com/dispatch.h"
#include "com/dispatch_table.h"

namespace com_detail {
// The count of objects alive in the process, kept by the one runtime; a module may unload
// only when it is 0.
void ObjectCreated();
void ObjectDestroyed();
long LiveObjects();
}  // namespace com_detail

// `Primary` answers for IUnknown (and IDispatch when it is a dual interface); each of
// `Others` answers for its own IID. Override QueryExtraInterface for anything more.
template <class Derived, class Primary, class... Others>
class ComObject : public Primary, public Others... {
 public:
  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = FindInterface(iid);
    if (!*out) return E_NOINTERFACE;
    static_cast<IUnknown*>(static_cast<Primary*>(this))->AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG r = --refs_;
    if (r == 0) delete this;
    return r;
  }

  // Creates an object and answers it as interface I (null when it lacks I or its
  // FinalConstruct fails).
  template <class I = Primary, class... Args>
  static ComPtr<I> Create(Args&&... args) {
    ComPtr<Derived> obj(new Derived(std::forward<Args>(args)...));
    if constexpr (requires(Derived & d) { d.FinalConstruct(); }) {
      if (FAILED(obj->FinalConstruct())) return nullptr;
    }
    return QueryAs<I>(static_cast<Primary*>(obj.get()));
  }

  // A class-factory creation function: new object, queried for `iid`.
  static HRESULT CreateInstance(const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    ComPtr<Derived> obj(new Derived());
    if constexpr (requires(Derived & d) { d.FinalConstruct(); }) {
      const HRESULT hr = obj->FinalConstruct();
      if (FAILED(hr)) return hr;
    }
    return static_cast<Primary*>(obj.get())->QueryInterface(iid, out);
  }

 protected:
  ComObject() { com_detail::ObjectCreated(); }
  ~ComObject() override { com_detail::ObjectDestroyed(); }
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  virtual void* QueryExtraInterface(const IID&) { return nullptr; }

 private:
  void* FindInterface(const IID& iid) {
    if (iid == IUnknown::kIid || iid == Primary::kIid) return static_cast<Primary*>(this);
    if constexpr (std::is_base_of_v<IDispatch, Primary>) {
      if (iid == IDispatch::kIid) return static_cast<Primary*>(this);
    }
    void* found = nullptr;
    ((found = found ? found : (iid == Others::kIid ? static_cast<Others*>(this) : nullptr)), ...);
    return found ? found : QueryExtraInterface(iid);
  }

  ULONG refs_ = 0;
};

// A COM object whose primary interface is dual. The interface's table comes from
// `GetDispatchTable(Primary*)`, found by argument-dependent lookup.
template <class Derived, class Primary, class... Others>
class DualObject : public ComObject<Derived, Primary, Others...> {
 public:
  HRESULT GetIDsOfNames(std::string_view name, DISPID* id) override {
    return GetDispatchTable(static_cast<Primary*>(nullptr)).GetIDsOfNames(name, id);
  }
  HRESULT Invoke(DISPID id, std::uint16_t flags, std::span<Variant> args,
                 Variant* result) override {
    return GetDispatchTable(static_cast<Primary*>(nullptr))
        .Invoke(static_cast<Primary*>(this), id, flags, args, result);
  }
};
