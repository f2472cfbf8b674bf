#include "best_method.h"

#include <cmath>

namespace statvane {

double LowerReferenceMse(double reference, double mse) {
  return std::isfinite(mse) && mse >= 0 && mse < reference ? mse : reference;
}

BestMethodChoice ChooseBestMethod(std::span<const MethodScore> methods, double reference,
                                  std::size_t n) {
  BestMethodChoice choice;
  const double rows = static_cast<double>(n);
  bool found = false;
  double best_cp = 9999999999999.9;
  for (std::size_t i = 0; i < methods.size(); ++i) {
    const MethodScore& m = methods[i];
    const double cp = m.mse == reference
                          ? m.parameters
                          : (rows - m.parameters) * (m.mse - reference) / reference + m.parameters;
    choice.mallows_cp.push_back(cp);
    if (reference > 0 && std::isfinite(cp) && cp < best_cp) {
      best_cp = cp;
      choice.best = i;
      found = true;
    }
  }
  if (found) return choice;
  double best_mse = 0;
  for (std::size_t i = 0; i < methods.size(); ++i) {
    if (std::isnan(methods[i].mse)) continue;
    if (!found || methods[i].mse < best_mse) {
      best_mse = methods[i].mse;
      choice.best = i;
      found = true;
    }
  }
  return choice;
}

}  // namespace statvane
