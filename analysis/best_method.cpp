/*
 * Scores each fitted method by Mallows' Cp against a reference MSE and picks the index of the
 * best. ChooseBestMethod builds the Cp list with the factor n - p, and ChooseLowestCp selects from
 * it, falling back to the lowest MSE when Cp cannot decide.
 */
#include "best_method.h"

#include <cmath>

namespace statvane {

double LowerReferenceMse(double reference, double mse) {
  return std::isfinite(mse) && mse >= 0 && mse < reference ? mse : reference;
}

double MallowsCp(double factor, int p, double mse, double reference) {
  // The equality test avoids 0/0 when the reference is zero: reference 0 and MSE 0 give p. With
  // factor 10, p 2, MSE 0.0005 and reference 0.0004, Cp is 10 × 0.25 + 2 = 4.5.
  return mse == reference ? p : factor * (mse - reference) / reference + p;
}

std::size_t ChooseLowestCp(std::span<const double> mallows_cp, std::span<const double> mse,
                           double reference) {
  std::size_t best = 0;
  bool found = false;
  double best_cp = 9999999999999.9;
  // A reference of zero or below skips this pass entirely, leaving `found` false.
  for (std::size_t i = 0; reference > 0 && i < mallows_cp.size(); ++i) {
    if (std::isfinite(mallows_cp[i]) && mallows_cp[i] < best_cp) {
      best_cp = mallows_cp[i];
      best = i;
      found = true;
    }
  }
  if (found) return best;
  double best_mse = 0;
  for (std::size_t i = 0; i < mse.size(); ++i) {
    if (std::isnan(mse[i])) continue;
    // The first non-NaN MSE seeds the minimum; only a strictly smaller one replaces it, so the
    // earlier method wins ties.
    if (!found || mse[i] < best_mse) {
      best_mse = mse[i];
      best = i;
      found = true;
    }
  }
  return best;
}

BestMethodChoice ChooseBestMethod(std::span<const MethodScore> methods, double reference,
                                  std::size_t n) {
  BestMethodChoice choice;
  std::vector<double> mse;
  const double rows = static_cast<double>(n);
  for (const MethodScore& m : methods) {
    choice.mallows_cp.push_back(MallowsCp(rows - m.parameters, m.parameters, m.mse, reference));
    mse.push_back(m.mse);
  }
  choice.best = ChooseLowestCp(choice.mallows_cp, mse, reference);
  return choice;
}

}  // namespace statvane
