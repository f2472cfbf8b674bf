// Piecewise stage-area equations: evaluation, the checks with their error keys, and texts.
// Stages in metres, areas in square metres.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/error_record.h"

namespace tessaronlib {

enum EquationKind : std::uint8_t { kQuadratic = 0, kPower = 1 };

// One piece of the stage-area relation, valid from stage_min to stage_max.
//   quadratic: Area = A·S² + B·S + C
//   power:     Area = ((S − offset)·coeff)^power
struct StageAreaEquation {
  double stage_min = 0.0;
  double stage_max = 0.0;
  std::uint8_t type = kQuadratic;
  double a = 1.0;
  double b = 1.0;
  double c = 0.0;
  double coeff = 1.0;
  double offset = 0.0;
  double power = 1.0;
  friend bool operator==(const StageAreaEquation&, const StageAreaEquation&) = default;
};

// The area of `eq` at `stage`. A power equation below its offset has no wetted area (0);
// an unknown type gives 0.
double EquationArea(const StageAreaEquation& eq, double stage);

// The equation covering `stage` in a list sorted by stage_min: the first equation while the
// stage is not above its stage_max, else the first whose range holds the stage (with
// 0.00001 of slack above); null when none does. At a shared boundary the lower one wins.
const StageAreaEquation* FindEquationForStage(std::span<const StageAreaEquation> sorted,
                                              double stage);

// Sorts by ascending stage_min; equations with equal stage_min keep their order.
void SortEquationsByStageMin(std::vector<StageAreaEquation>* equations);

// Checks one equation (numbered from 1 in the error's first parameter). Every test runs;
// answers the record of the last one that failed, or nullopt when the equation is sound:
// "EquationErrorMinMaxStage", then for power equations "EquationErrorPowerCoefficient",
// "EquationErrorPowerOffset", "EquationErrorPowerPower".
std::optional<ErrorRecord> CheckEquation(const StageAreaEquation& eq, int number);

// Checks a list that is already sorted: each equation on its own (stopping at the first that
// fails), then that each starts exactly where the previous one ends
// ("EquationErrorContinuousStageLimits"). nullopt when all pass, also for an empty list.
std::optional<ErrorRecord> CheckSortedEquations(std::span<const StageAreaEquation> sorted);

// "Area = 1.000(Stage x Stage) + 1.000 x Stage + 0.000" or
// "Area = (1.000 x (Stage - 0.000))^1.000"; empty for an unknown type.
std::string EquationText(const StageAreaEquation& eq);

}  // namespace tessaronlib
