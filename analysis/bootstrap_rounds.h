// The 20 resample rounds of the velocity-index bootstrap and its full-data fit, run one after
// another on the calling thread or side by side on several threads, with the same results.
#pragma once

#include <span>
#include <vector>

#include "random15.h"
#include "rating_fit.h"
#include "velocity_bootstrap.h"
#include "velocity_models.h"

namespace statvane {

// The fits of one bootstrap: the 20 rounds and the full data.
inline constexpr unsigned kBootstrapFits = kBootstrapRounds + 1;

// What the rounds and the full-data fit leave.
struct BootstrapRounds {
  BootstrapSums sums;  // over the 20 rounds
  // The full-data fit; a two-segment model that accepts no window holds the bootstrap means
  // of its coefficients. The residuals are not kept.
  ModelFits full;
};

// The threads that fit a bootstrap when `requested` are asked for (0: one per processor
// this process may run on): 1 to kBootstrapFits.
unsigned BootstrapThreads(unsigned requested);

// The rounds in order on the calling thread: each resample drawn from `random` and fitted,
// a two-segment model whose windows are all rejected keeping the coefficients, residuals and
// width of the round before; then the full data.
BootstrapRounds FitRoundsInOrder(const RatingData& table, Random15& random);

// The same fits side by side on `threads` threads (the calling one among them), which read
// the table and write only their own buffers and results: every resample drawn first, in
// round order; what a round carries over from the one before applied afterwards, in round
// order. The result equals FitRoundsInOrder's bit for bit. An exception of a fit is raised
// here once every thread has stopped.
BootstrapRounds FitRoundsSideBySide(const RatingData& table, Random15& random, unsigned threads);

}  // namespace statvane
