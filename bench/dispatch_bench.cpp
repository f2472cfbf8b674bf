// Late-bound calls through a DispatchTable against the direct virtual call they stand for:
// by dispid the cost is one hash lookup plus converting the arguments and the result.
#include <benchmark/benchmark.h>

#include <vector>

#include "com/object.h"

namespace {

struct ICalc : IDispatch {
  static constexpr IID kIid = MakeGuid("{7A8B9C0D-1E2F-4A3B-8C4D-5E6F7A8B9C0D}");
  virtual HRESULT Add(LONG a, double b, double* result) = 0;
  virtual HRESULT get_Name(std::string* out) = 0;
};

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
  static const DispatchTable<ICalc> table{
      DispMethod<&ICalc::Add>("Add", 1), DispGet<&ICalc::get_Name>("Name", 2),
      // Members enough that the lookup is not a one-entry table.
      DispMethod<&ICalc::Add>("Add3", 3), DispMethod<&ICalc::Add>("Add4", 4),
      DispMethod<&ICalc::Add>("Add5", 5), DispMethod<&ICalc::Add>("Add6", 6),
      DispMethod<&ICalc::Add>("Add7", 7), DispMethod<&ICalc::Add>("Add8", 8)};
  return table;
}

namespace {

void BM_DirectCall(benchmark::State& state) {
  ComPtr<ICalc> calc = Calc::Create<ICalc>();
  double r = 0;
  LONG a = 1;
  for (auto _ : state) {
    ICalc* p = calc.get();
    benchmark::DoNotOptimize(p);  // a real virtual call, as a client through the interface
    p->Add(a, 2.5, &r);
    benchmark::DoNotOptimize(r);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DirectCall);

void BM_InvokeByDispid(benchmark::State& state) {
  ComPtr<ICalc> calc = Calc::Create<ICalc>();
  std::vector<Variant> args = {Variant(1), Variant(2.5)};
  Variant r;
  for (auto _ : state) {
    calc->Invoke(1, DISPATCH_METHOD, args, &r);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_InvokeByDispid);

// The same call with arguments that need converting (text and an integer to a double).
void BM_InvokeByDispidConverting(benchmark::State& state) {
  ComPtr<ICalc> calc = Calc::Create<ICalc>();
  std::vector<Variant> args = {Variant("1"), Variant(2)};
  Variant r;
  for (auto _ : state) {
    calc->Invoke(1, DISPATCH_METHOD, args, &r);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_InvokeByDispidConverting);

void BM_InvokeByName(benchmark::State& state) {
  ComPtr<ICalc> calc = Calc::Create<ICalc>();
  std::vector<Variant> args = {Variant(1), Variant(2.5)};
  Variant r;
  for (auto _ : state) {
    InvokeByName(calc.get(), "add", DISPATCH_METHOD, args, &r);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_InvokeByName);

void BM_PropertyGetString(benchmark::State& state) {
  ComPtr<ICalc> calc = Calc::Create<ICalc>();
  Variant r;
  for (auto _ : state) {
    calc->Invoke(2, DISPATCH_PROPERTYGET, {}, &r);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_PropertyGetString);

}  // namespace
