// IClassFactory and a generic factory over a creation function.
#pragma once

#include "com/object.h"
#include "com/unknown.h"

struct IClassFactory : IUnknown {
  static constexpr IID kIid = MakeGuid("{00000001-0000-0000-C000-000000000046}");
  virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) = 0;
  virtual HRESULT LockServer(bool lock) = 0;
};

using CreateFunction = HRESULT (*)(const IID& iid, void** out);

// A factory that creates through `create`; aggregation is refused.
class ClassFactory : public ComObject<ClassFactory, IClassFactory> {
 public:
  explicit ClassFactory(CreateFunction create) : create_(create) {}
  HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) override;
  HRESULT LockServer(bool lock) override;

 private:
  CreateFunction create_;
};
