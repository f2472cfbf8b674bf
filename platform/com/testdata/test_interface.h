// The interface of the test server module (test_module.cpp), shared by it and the tests.
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/guid.h"

inline constexpr CLSID CLSID_TestObject = MakeGuid("{5C0A9F2E-3B71-4D8A-9E21-7F4B6C1D2E30}");
inline constexpr GUID LIBID_TestLib = MakeGuid("{5C0A9F2E-3B71-4D8A-9E21-7F4B6C1D2E31}");

struct ITestObject : IDispatch {
  static constexpr IID kIid = MakeGuid("{5C0A9F2E-3B71-4D8A-9E21-7F4B6C1D2E32}");
  // dispid 1.
  virtual HRESULT get_Name(std::string* out) = 0;
  // dispid 1.
  virtual HRESULT put_Name(const std::string& v) = 0;
  // dispid 2.
  virtual HRESULT Add(LONG a, double b, double* result) = 0;
  // dispid 3. Integer division: the remainder through an out parameter, the quotient as the
  // result.
  virtual HRESULT Divide(LONG a, LONG b, LONG* remainder, LONG* quotient) = 0;
  // dispid 4.
  virtual HRESULT putref_Peer(IDispatch* peer) = 0;
  // dispid 4.
  virtual HRESULT get_Peer(IDispatch** out) = 0;
  // dispid 5. Fails with error information (E_INVALIDARG, "nothing to fail with").
  virtual HRESULT Fail() = 0;
};
