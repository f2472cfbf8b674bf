// The object the dispatch benchmark calls: a small dual interface whose class lives in its
// own translation unit, so that a direct call through the interface is a real virtual call
// the compiler can neither inline nor devirtualise.
#pragma once

#include <string>

#include "com/com_ptr.h"
#include "com/dispatch.h"
#include "com/dispatch_table.h"

struct ICalc : IDispatch {
  static constexpr IID kIid = MakeGuid("{7A8B9C0D-1E2F-4A3B-8C4D-5E6F7A8B9C0D}");
  // dispid 1. *result = a + b.
  virtual HRESULT Add(LONG a, double b, double* result) = 0;
  // dispid 2. "calculator".
  virtual HRESULT get_Name(std::string* out) = 0;
};

const DispatchTable<ICalc>& GetDispatchTable(ICalc*);

// A new calculator.
ComPtr<ICalc> MakeCalc();
