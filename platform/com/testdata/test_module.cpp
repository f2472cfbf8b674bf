// A tiny in-process server for the COM tests: one dual class, registered as
// "ComTest.TestObject.1" with a type library.
#include "com/error_info.h"
#include "com/module.h"
#include "test_interface.h"

namespace {

// TestObject keeps a name and a peer between calls; each method that writes through an out pointer
// answers E_POINTER first when that pointer is null, and leaves the stored state untouched then.
class TestObject : public DualObject<TestObject, ITestObject> {
 public:
  HRESULT get_Name(std::string* out) override {
    if (!out) return E_POINTER;
    *out = name_;
    return S_OK;
  }
  HRESULT put_Name(const std::string& v) override {
    name_ = v;
    return S_OK;
  }
  HRESULT Add(LONG a, double b, double* result) override {
    if (!result) return E_POINTER;
    *result = a + b;
    return S_OK;
  }
  HRESULT Divide(LONG a, LONG b, LONG* remainder, LONG* quotient) override {
    if (!remainder || !quotient) return E_POINTER;
    // The zero check comes before % and /, because dividing by zero is undefined. Otherwise C++
    // truncates toward zero: Divide(-7, 2) gives quotient -3 and remainder -1.
    if (b == 0) return ReportError(ITestObject::kIid, "division by zero", E_INVALIDARG);
    *remainder = a % b;
    *quotient = a / b;
    return S_OK;
  }
  HRESULT putref_Peer(IDispatch* peer) override {
    peer_ = peer;
    return S_OK;
  }
  HRESULT get_Peer(IDispatch** out) override { return peer_.CopyTo(out); }
  HRESULT Fail() override {
    return ReportError(ITestObject::kIid, "nothing to fail with", E_INVALIDARG,
                       "ComTest.TestObject");
  }

 private:
  std::string name_;
  ComPtr<IDispatch> peer_;
};

const int kAnchor = 0;

const ComModule& Module() {
  // A function-local static is built once, on first use, and the four exported entry points below
  // all share that one module.
  static const ComModule module(
      {ClassEntry{CLSID_TestObject, "ComTest.TestObject.1", "ComTest.TestObject", "COM test object",
                  &TestObject::CreateInstance}},
      TypeLibEntry{LIBID_TestLib, "ComTest", "1.0"}, &kAnchor);
  return module;
}

}  // namespace

// A property's get and put share one dispid (Name 1, Peer 4), as the interface declares, so one
// name maps to one dispid and the entry kind picks the accessor.
const DispatchTable<ITestObject>& GetDispatchTable(ITestObject*) {
  static const DispatchTable<ITestObject> table{
      DispGet<&ITestObject::get_Name>("Name", 1),
      DispPut<&ITestObject::put_Name>("Name", 1),
      DispMethod<&ITestObject::Add>("Add", 2),
      DispMethod<&ITestObject::Divide>("Divide", 3),
      DispPutRef<&ITestObject::putref_Peer>("Peer", 4),
      DispGet<&ITestObject::get_Peer>("Peer", 4),
      DispMethod<&ITestObject::Fail>("Fail", 5),
  };
  return table;
}

// Each exported entry point only forwards to the shared module.
extern "C" HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** out) {
  return Module().GetClassObject(clsid, iid, out);
}
extern "C" HRESULT DllCanUnloadNow() { return Module().CanUnloadNow(); }
extern "C" HRESULT DllRegisterServer() { return Module().RegisterServer(); }
extern "C" HRESULT DllUnregisterServer() { return Module().UnregisterServer(); }
