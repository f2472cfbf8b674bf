// VelocityIndex::Compute on 40, 200, 1,000 and 5,000 gaugings through its COM members, and
// the parts of one Compute apart: one fit of the four models (14 lmdif solves; a Compute runs
// 21 of them, 294 solves), one Kendall's tau of successive residuals (a Compute takes 84),
// counted by sorting and, for comparison, pair by pair, and the buffers one bootstrap
// allocates.
//
// Notes (RelWithDebInfo, 8 cores; medians of default runs, wall time):
//   Compute, rounds one after another (one processor): 40 rows ~22 ms, 200 ~84 ms, 1,000
//   ~305 ms, 5,000 ~1,660 ms (a quiet machine). Measured in interleaved rounds while other
//   builds kept the machine at a load of 40 to 48 (so several times a quiet machine's
//   figures), the rounds one after another against side by side, with the same results: on 8
//   processors 40 rows 122 / 84 ms, 200 rows 671 / 214 ms, 1,000 rows 2,214 / 657 ms, 5,000
//   rows 10,024 / 2,964 ms (3.4x); on 2 processors 40 rows 200 / 87 ms, 5,000 rows 8,424 /
//   4,949 ms.
//   Again later, one processor (taskset -c 5) against all eight, two interleaved rounds at a
//   load of 7.5 (other builds and tests running): 40 rows 30 / 9.5 and 22 / 7.9 ms, 200 rows
//   96 / 29 and 92 / 32 ms, 1,000 rows 339 / 99 and 314 / 108 ms, 5,000 rows 1,309 / 430 and
//   1,423 / 511 ms (3.0x and 2.8x); at a load of 15 to 16, 5,000 rows 1,920 / 827 and 2,423 /
//   775 ms. One against two processors (taskset -c 4 and -c 2,3, load 13 to 14.5): 40 rows
//   29 / 14 and 27 / 25 ms, 200 rows 125 / 58 and 115 / 53 ms, 1,000 rows 420 / 206 and 449 /
//   196 ms, 5,000 rows 2,010 / 867 and 1,965 / 930 ms (2.3x and 2.1x). No quiet machine was
//   to be had: eight processors shared with a load of 7 or more leave the rounds about half
//   of them.
//   On a quiet machine at last (load 6 to 10 from its own tests ending; medians of three
//   repetitions, RelWithDebInfo), all eight processors against one (taskset -c 0): 40 rows
//   4.7 / 19.5 ms (4.2x), 200 rows 13.7 / 79.4 ms (5.8x), 1,000 rows 46.9 / 286 ms (6.1x),
//   5,000 rows 207 / 1,281 ms (6.2x; two more rounds 195 / 1,348 and 196 / 1,286 ms); two
//   processors (taskset -c 0,1) at 5,000 rows 689 and 671 ms (1.9x to 2.0x).
//   At 5,000 rows a Compute is bound by the solver. By profile: lmdif and its helpers with
//   the residual functions ~95.5 % (a fit of the four models takes ~52 ms on the table and
//   ~70 ms on a resample, whose repeated rows make the solves longer); the 84 Kendall's tau
//   ~3.4 %; allocation ~0.1 % (a bootstrap's buffers ~0.11 ms); the COM side's binding,
//   checks and tree below that. Counted pair by pair, one Kendall's tau takes ~42 ms, and the
//   84 of a Compute ~3.5 s, twice the solves.
//   Kendall's tau of successive residuals from one ranking, against bench/kendall_peer.py
//   (scipy.stats.kendalltau), CPU time at a load of about 47: 50,000 rows 4.5 ms against
//   14.3 ms (0.32x), 500,000 rows 69 ms against 199 ms (0.35x); wall time 59 ms against
//   166 ms and 680 ms against 2,362 ms.
#include "statvane/velocity_index.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "base/sample_table.h"
#include "com/runtime.h"
#include "common/base_calls.h"
#include "kendall_tau.h"
#include "random15.h"
#include "velocity_bootstrap.h"
#include "velocity_index_seed.h"
#include "velocity_models.h"

namespace {

using namespace statvane;

// Gaugings over 0.5 .. 3 m of stage whose stage-velocity relation changes at 1.8 m, with a
// small scatter.
struct Gaugings {
  std::vector<double> vx, vm, h;
  explicit Gaugings(int rows) : vx(rows), vm(rows), h(rows) {
    Random15 random(3);
    for (int i = 0; i < rows; ++i) {
      h[i] = 0.5 + 2.5 * std::fabs(std::sin(0.37 * i + 0.2));
      vx[i] = 0.2 + 0.4 * h[i] + 0.3 * std::fabs(std::sin(1.7 * i));
      const double scatter = 0.01 * (random.Next() / 32767.0 - 0.5);
      vm[i] = (h[i] < 1.8 ? 0.05 + vx[i] * (0.80 + 0.02 * h[i])
                          : 0.05 + vx[i] * (1.376 - 0.30 * h[i])) +
              scatter;
    }
  }
  RatingData Rows() const { return {vx, vm, h}; }
};

ComPtr<ISampleTable> MakeTable(const Gaugings& g) {
  return base_calls::TableFromColumns({{{"VelocityX", "m/s"}, g.vx},
                                       {{"MeanVelocity", "m/s"}, g.vm},
                                       {{"Stage", "m"}, g.h},
                                       {{"TotalDischarge", "cms"}}});
}

void BM_Compute(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  auto table = MakeTable(Gaugings(rows));
  auto index = CreateComObject<IVelocityIndex>(kClsidVelocityIndex);
  QueryAs<IVelocityIndexSeed>(index.get())->SetBootstrapSeed(1);
  index->put_SampleTable(table.get());
  for (auto _ : state) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    index->Compute(&ok);
    if (ok != VARIANT_TRUE) state.SkipWithError("the run failed");
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_Compute)
    ->Arg(40)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(5000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// One fit of the four models to the gaugings (second argument 0) or to a resample of them
// drawn as a bootstrap round draws it (1): repeated rows make the solves longer.
void BM_FourModelFit(benchmark::State& state) {
  const auto rows = static_cast<std::size_t>(state.range(0));
  Gaugings g(static_cast<int>(rows));
  if (state.range(1) == 1) {
    const Gaugings all = g;
    Random15 random(1);
    for (std::size_t i = 0; i < rows; ++i) {
      const std::size_t j = ResampleIndex(random.Next(), rows);
      g.vx[i] = all.vx[j];
      g.vm[i] = all.vm[j];
      g.h[i] = all.h[j];
    }
  }
  FourModelFitter fitter;
  ModelFits fits;
  for (auto _ : state) {
    fitter.Fit(g.Rows(), fits);
    benchmark::DoNotOptimize(fits.coefficients.data());
  }
}
BENCHMARK(BM_FourModelFit)->Args({5000, 0})->Args({5000, 1})->Unit(benchmark::kMillisecond);

// The residuals of the stage-velocity fit of the gaugings, from the start the four-model fit
// takes (the residuals of its second block).
std::vector<double> Residuals(int rows) {
  const Gaugings g(rows);
  const ValueRange vx = SentinelRange(g.vx), vm = SentinelRange(g.vm), h = SentinelRange(g.h);
  const double slope = InitialSlope(vm.max - vm.min, vx.max - vx.min);
  double parameters[] = {vm.min - vx.min * slope, slope,
                         InitialSlope(vm.max - vm.min, h.max - h.min)};
  std::vector<double> residuals(rows);
  SolverWorkspace workspace;
  SolveRatingModel(RatingMethod::kStageVelocity, g.Rows(), parameters, residuals,
                   SolverOptions::For(RatingMethod::kStageVelocity), workspace);
  return residuals;
}

// Kendall's tau of each residual against the next, as the fit statistics take it; the peer
// bench/kendall_peer.py takes scipy.stats.kendalltau of the same residuals.
void BM_KendallTau(benchmark::State& state) {
  const auto r = Residuals(static_cast<int>(state.range(0)));
  KendallScratch scratch;
  KendallResult k;
  for (auto _ : state) {
    k = SerialKendallTau(r, scratch);
    benchmark::DoNotOptimize(k);
  }
  state.counters["tau"] = k.tau;
}
BENCHMARK(BM_KendallTau)->Arg(5000)->Arg(50000)->Arg(500000)->Unit(benchmark::kMillisecond);

void BM_KendallPairwise(benchmark::State& state) {
  const auto r = Residuals(static_cast<int>(state.range(0)));
  const std::span<const double> all(r);
  for (auto _ : state) {
    benchmark::DoNotOptimize(CountKendallPairs(all.first(r.size() - 1), all.subspan(1)));
  }
}
BENCHMARK(BM_KendallPairwise)->Arg(5000)->Unit(benchmark::kMillisecond);

// The buffers one thread of a bootstrap holds for n rows: the resample (3 n), the fits'
// residuals (4 n), the fit buffer (n), the Kendall scratch (2 n keys, 2 n positions, 3 n
// ranks) and the solver's work arrays for 7 parameters (8 n + 35); besides them a bootstrap
// on several threads draws every round's resample rows first (20 n).
void BM_BootstrapBuffers(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    std::vector<double> resample(3 * n), fits(4 * n), buffer(n);
    KendallScratch scratch;
    scratch.keys.First(2 * n);
    scratch.positions.First(2 * n);
    scratch.ranks.First(3 * n);
    SolverWorkspace workspace;
    workspace.Reserve(n, 7);
    benchmark::DoNotOptimize(resample.data());
    benchmark::DoNotOptimize(workspace.work());
  }
}
BENCHMARK(BM_BootstrapBuffers)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
