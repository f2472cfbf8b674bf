// Late-bound calls through a DispatchTable against the direct virtual call they stand for:
// by dispid the cost is one hash lookup plus converting the arguments and the result. The
// object comes from another translation unit, so the direct call stays a real virtual call.
#include <benchmark/benchmark.h>

#include <vector>

#include "dispatch_calc.h"

namespace {

void BM_DirectCall(benchmark::State& state) {
  ComPtr<ICalc> calc = MakeCalc();
  double r = 0;
  for (auto _ : state) {
    ICalc* p = calc.get();
    benchmark::DoNotOptimize(p);  // loaded afresh each time, as a client through the interface
    p->Add(1, 2.5, &r);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_DirectCall);

void BM_InvokeByDispid(benchmark::State& state) {
  ComPtr<ICalc> calc = MakeCalc();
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
  ComPtr<ICalc> calc = MakeCalc();
  std::vector<Variant> args = {Variant("1"), Variant(2)};
  Variant r;
  for (auto _ : state) {
    calc->Invoke(1, DISPATCH_METHOD, args, &r);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_InvokeByDispidConverting);

void BM_InvokeByName(benchmark::State& state) {
  ComPtr<ICalc> calc = MakeCalc();
  std::vector<Variant> args = {Variant(1), Variant(2.5)};
  Variant r;
  for (auto _ : state) {
    InvokeByName(calc.get(), "add", DISPATCH_METHOD, args, &r);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_InvokeByName);

void BM_PropertyGetString(benchmark::State& state) {
  ComPtr<ICalc> calc = MakeCalc();
  Variant r;
  for (auto _ : state) {
    calc->Invoke(2, DISPATCH_PROPERTYGET, {}, &r);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_PropertyGetString);

}  // namespace
