#include "bootstrap_rounds.h"

#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <system_error>
#include <thread>

#include "kendall_tau.h"

namespace statvane {

namespace {

// The two-segment models in the order of their slots in ModelFits::widths and ::accepted.
constexpr VelocityModel kSegmentModels[] = {VelocityModel::kTwoStage, VelocityModel::kTwoVelocity};
constexpr std::size_t kSegmentCoefficients = 7;

std::span<double> SegmentCoefficients(ModelFits& fits, std::size_t slot) {
  return std::span<double>(fits.coefficients)
      .subspan(CoefficientOffset(kSegmentModels[slot]), kSegmentCoefficients);
}

// The bootstrap means of every coefficient, over the rounds that counted it.
void PutCoefficientMeans(const BootstrapSums& sums, ModelFits& fits) {
  for (std::size_t j = 0; j < kCoefficientCount; ++j)
    fits.coefficients[j] = sums.Coefficient(j).mean;
}

// Whether this fit wrote the model's coefficients and residuals, rather than keeping those
// of the fit before.
bool Fitted(const ModelFits& fits, VelocityModel model) {
  if (model == VelocityModel::kTwoStage) return fits.accepted[0];
  if (model == VelocityModel::kTwoVelocity) return fits.accepted[1];
  return true;
}

// The resample rows of every round, n per round, drawn in round order as FitRoundsInOrder
// draws them.
std::vector<std::size_t> DrawResamples(std::size_t n, Random15& random) {
  std::vector<std::size_t> rows(kBootstrapRounds * n);
  for (std::size_t& row : rows) row = ResampleIndex(random.Next(), n);
  return rows;
}

// One thread's fitter and buffers.
class RoundFitter {
 public:
  explicit RoundFitter(std::size_t n) : vx_(n), vm_(n), h_(n) {}

  // Fits the resample of `rows` or, without rows, the table, into `out` (whose residuals
  // stay empty); for a resample also the Kendall statistics of each model that this fit
  // gave residuals.
  void Fit(const RatingData& table, std::span<const std::size_t> rows, ModelFits& out) {
    if (rows.empty()) {
      fitter_.Fit(table, fits_);
    } else {
      for (std::size_t i = 0; i < rows.size(); ++i) {
        vx_[i] = table.velocity_x[rows[i]];
        vm_[i] = table.mean_velocity[rows[i]];
        h_[i] = table.stage[rows[i]];
      }
      fitter_.Fit({vx_, vm_, h_}, fits_);
      const std::size_t n = rows.size();
      for (VelocityModel model : kVelocityModels) {
        if (!Fitted(fits_, model)) continue;
        const auto block = std::span<const double>(fits_.residuals)
                               .subspan(static_cast<std::size_t>(model) * n, n);
        PutKendallStatistic(model, block, fits_.statistics, scratch_);
      }
    }
    out.coefficients = fits_.coefficients;
    out.statistics = fits_.statistics;
    out.widths = fits_.widths;
    out.accepted = fits_.accepted;
  }

 private:
  FourModelFitter fitter_;
  ModelFits fits_;
  KendallScratch scratch_;
  std::vector<double> vx_, vm_, h_;
};

// Runs fit k of `fits` (the rounds, then the full data) for every k on `threads` threads,
// each taking the next fit not yet taken. A thread that cannot be started leaves its share to
// the others. The first exception stops every thread from taking more and is raised once
// all have stopped.
void FitEach(const RatingData& table, std::span<const std::size_t> draws, unsigned threads,
             std::span<ModelFits> fits) {
  const std::size_t n = table.velocity_x.size();
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::vector<std::exception_ptr> errors(threads);
  auto work = [&](std::exception_ptr& error) {
    try {
      RoundFitter fitter(n);
      for (std::size_t k = next++; k < fits.size() && !failed; k = next++) {
        const auto rows = k < kBootstrapRounds ? draws.subspan(k * n, n) : draws.first(0);
        fitter.Fit(table, rows, fits[k]);
      }
    } catch (...) {
      error = std::current_exception();
      failed = true;
    }
  };
  {
    std::vector<std::jthread> pool;
    pool.reserve(threads - 1);
    for (unsigned t = 1; t < threads; ++t) {
      try {
        pool.emplace_back(work, std::ref(errors[t]));
      } catch (const std::system_error&) {
        break;
      }
    }
    work(errors[0]);
  }
  for (const std::exception_ptr& error : errors) {
    if (error) std::rethrow_exception(error);
  }
}

// What a two-segment model keeps through rounds that accept no window: the coefficients,
// width and, as its residuals stay, Kendall statistics of the last round that accepted one
// (before any, zeros and the statistics of zero residuals).
struct Carried {
  std::array<double, kSegmentCoefficients> coefficients{};
  double width = 0;
  double tau = 0;
  double probability = 0;
  bool kendall_known = false;
};

}  // namespace

unsigned BootstrapThreads(unsigned requested) {
  unsigned threads = requested;
  if (threads == 0) {
    threads = std::thread::hardware_concurrency();
    cpu_set_t allowed;
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
      const auto count = static_cast<unsigned>(CPU_COUNT(&allowed));
      threads = threads == 0 ? count : std::min(threads, count);
    }
  }
  return std::clamp(threads, 1u, kBootstrapFits);
}

BootstrapRounds FitRoundsInOrder(const RatingData& table, Random15& random) {
  const std::size_t n = table.velocity_x.size();
  std::vector<double> vx(n), vm(n), h(n);
  const RatingData resample{vx, vm, h};
  FourModelFitter fitter;
  KendallScratch scratch;
  BootstrapRounds rounds;
  ModelFits& fits = rounds.full;
  for (int round = 0; round < kBootstrapRounds; ++round) {
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t j = ResampleIndex(random.Next(), n);
      vx[i] = table.velocity_x[j];
      vm[i] = table.mean_velocity[j];
      h[i] = table.stage[j];
    }
    fitter.Fit(resample, fits);
    PutKendallStatistics(fits.residuals, n, fits.statistics, scratch);
    rounds.sums.AddRound(fits, TwoStageRoundCounts(h, vm, fits.coefficients[kTwoStageBreakpoint]));
  }
  PutCoefficientMeans(rounds.sums, fits);
  fitter.Fit(table, fits);
  return rounds;
}

BootstrapRounds FitRoundsSideBySide(const RatingData& table, Random15& random, unsigned threads) {
  const std::size_t n = table.velocity_x.size();
  const std::vector<std::size_t> draws = DrawResamples(n, random);
  std::vector<ModelFits> fits(kBootstrapFits);
  FitEach(table, draws, threads, fits);

  // The rounds in order, each completed with what it carries over from the one before.
  BootstrapRounds rounds;
  std::array<Carried, 2> carried;
  std::vector<double> vm(n), h(n), zeros;
  KendallScratch scratch;
  for (std::size_t round = 0; round < kBootstrapRounds; ++round) {
    ModelFits& f = fits[round];
    for (std::size_t slot = 0; slot < 2; ++slot) {
      const VelocityModel model = kSegmentModels[slot];
      const std::span<double> coefficients = SegmentCoefficients(f, slot);
      double& tau = f.statistics[StatisticIndex(model, Statistic::kKendallsTau)];
      double& probability = f.statistics[StatisticIndex(model, Statistic::kProbabilityOfTau)];
      Carried& c = carried[slot];
      if (f.accepted[slot]) {
        std::copy(coefficients.begin(), coefficients.end(), c.coefficients.begin());
        c.width = f.widths[slot];
        c.tau = tau;
        c.probability = probability;
        c.kendall_known = true;
        continue;
      }
      if (!c.kendall_known) {
        zeros.assign(n, 0.0);
        PutKendallStatistic(model, zeros, f.statistics, scratch);
        c.tau = tau;
        c.probability = probability;
        c.kendall_known = true;
      }
      std::copy(c.coefficients.begin(), c.coefficients.end(), coefficients.begin());
      f.widths[slot] = c.width;
      tau = c.tau;
      probability = c.probability;
    }
    const std::span<const std::size_t> rows(draws.data() + round * n, n);
    for (std::size_t i = 0; i < n; ++i) {
      vm[i] = table.mean_velocity[rows[i]];
      h[i] = table.stage[rows[i]];
    }
    rounds.sums.AddRound(f, TwoStageRoundCounts(h, vm, f.coefficients[kTwoStageBreakpoint]));
  }

  // The full data: a two-segment model that accepts no window keeps the bootstrap means (and
  // the width of the last round).
  rounds.full = fits[kBootstrapRounds];
  ModelFits means;
  PutCoefficientMeans(rounds.sums, means);
  for (std::size_t slot = 0; slot < 2; ++slot) {
    if (rounds.full.accepted[slot]) continue;
    rounds.full.widths[slot] = carried[slot].width;
    const std::span<const double> mean = SegmentCoefficients(means, slot);
    std::copy(mean.begin(), mean.end(), SegmentCoefficients(rounds.full, slot).begin());
  }
  return rounds;
}

}  // namespace statvane
