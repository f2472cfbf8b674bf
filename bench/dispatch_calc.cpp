/*
 * Implements the benchmark's calculator in a translation unit of its own, with the dispatch table
 * that maps names and dispids to its ICalc members, and MakeCalc, which returns a new calculator
 * as a ComPtr<ICalc>.
 */
#include "dispatch_calc.h"

#include "com/object.h"

namespace {

class Calc : public DualObject<Calc, ICalc> {
 public:
  HRESULT Add(LONG a, double b, double* result) override {
    *result = a + b;
    return S_OK;
  }
  HRESULT get_Name(std::string* out) override {
    *out = "calculator";
    return S_OK;
  }
};

}  // namespace

const DispatchTable<ICalc>& GetDispatchTable(ICalc*) {
  // Built once, on the first call; dispids 3 to 8 all reach Add, so Invoke(5, ...) with (1, 2.5)
  // gives 3.5, as dispid 1 does.
  static const DispatchTable<ICalc> table{
      DispMethod<&ICalc::Add>("Add", 1), DispGet<&ICalc::get_Name>("Name", 2),
      // Members enough that the lookup is not a one-entry table.
      DispMethod<&ICalc::Add>("Add3", 3), DispMethod<&ICalc::Add>("Add4", 4),
      DispMethod<&ICalc::Add>("Add5", 5), DispMethod<&ICalc::Add>("Add6", 6),
      DispMethod<&ICalc::Add>("Add7", 7), DispMethod<&ICalc::Add>("Add8", 8)};
  return table;
}

ComPtr<ICalc> MakeCalc() { return Calc::Create<ICalc>(); }
