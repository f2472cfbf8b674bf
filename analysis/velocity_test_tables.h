// Gauging tables for the tests of the velocity-index rating: index velocity, mean velocity
// and stage per row, with a small reproducible scatter.
#pragma once

#include <cmath>
#include <vector>

#include "random15.h"
#include "rating_fit.h"

namespace testenv::gaugings {

struct GaugingTable {
  std::vector<double> velocity_x, mean_velocity, stage;
  statvane::RatingData Rows() const { return {velocity_x, mean_velocity, stage}; }
};

// Scatter uniform in [-amplitude, amplitude], the same for every run.
class Scatter {
 public:
  explicit Scatter(double amplitude) : amplitude_(amplitude) {}
  double operator()() { return amplitude_ * (2.0 * random_.Next() / statvane::Random15::kMax - 1); }

 private:
  double amplitude_;
  statvane::Random15 random_{7};
};

// Stages spread over 0.5 .. 3 m with index velocities rising with the stage.
inline GaugingTable StagesAndVelocities(int rows) {
  GaugingTable t;
  for (int i = 0; i < rows; ++i) {
    const double h = 0.5 + 2.5 * std::fabs(std::sin(0.37 * i + 0.2));
    t.stage.push_back(h);
    t.velocity_x.push_back(0.2 + 0.4 * h + 0.3 * std::fabs(std::sin(1.7 * i)));
  }
  return t;
}

// The stage-velocity relation changes its slope at Stage 1.8 m: Vm = 0.05 + Vi (0.80 + 0.02 h)
// below, Vm = 0.05 + Vi (1.376 - 0.30 h) above (the two meet there); scatter 0.005 m/s.
inline GaugingTable SlopeChangeAtStage(int rows) {
  GaugingTable t = StagesAndVelocities(rows);
  Scatter scatter(0.005);
  for (int i = 0; i < rows; ++i) {
    const double vi = t.velocity_x[i], h = t.stage[i];
    const double vm = h < 1.8 ? 0.05 + vi * (0.80 + 0.02 * h) : 0.05 + vi * (1.376 - 0.30 * h);
    t.mean_velocity.push_back(vm + scatter());
  }
  return t;
}

// Vm = 0.03 + 0.95 Vi with scatter 0.01 m/s.
inline GaugingTable NoisyLine(int rows) {
  GaugingTable t = StagesAndVelocities(rows);
  Scatter scatter(0.01);
  for (int i = 0; i < rows; ++i)
    t.mean_velocity.push_back(0.03 + 0.95 * t.velocity_x[i] + scatter());
  return t;
}

}  // namespace testenv::gaugings
