#include "flowdata/stage_area_equation.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tessaronlib {
namespace {

// Slack above an equation's upper stage within which it still covers a stage.
constexpr double kStageSlack = 0.00001;

// A number as "%.3f" shows it: '.' as the point, no grouping, and the sign kept also where
// the value rounds to zero ("-0.000").
std::string Fixed3(double v) {
  char buf[400];  // 309 integer digits, a sign, a point and 3 decimals at most
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

}  // namespace

double EquationArea(const StageAreaEquation& eq, double stage) {
  switch (eq.type) {
    case kQuadratic:
      return stage * (eq.a * stage) + stage * eq.b + eq.c;
    case kPower:
      // Below the offset the channel is dry; the power of a negative base is no area.
      if (stage < eq.offset) return 0.0;
      return std::pow((stage - eq.offset) * eq.coeff, eq.power);
    default:
      return 0.0;
  }
}

const StageAreaEquation* FindEquationForStage(std::span<const StageAreaEquation> sorted,
                                              double stage) {
  if (sorted.empty()) return nullptr;
  if (!(stage > sorted.front().stage_max)) return &sorted.front();
  for (const StageAreaEquation& eq : sorted) {
    if (eq.stage_min <= stage && stage <= eq.stage_max + kStageSlack) return &eq;
  }
  return nullptr;
}

void SortEquationsByStageMin(std::vector<StageAreaEquation>* equations) {
  std::stable_sort(equations->begin(), equations->end(),
                   [](const StageAreaEquation& l, const StageAreaEquation& r) {
                     return l.stage_min < r.stage_min;
                   });
}

std::optional<ErrorRecord> CheckEquation(const StageAreaEquation& eq, int number) {
  std::optional<ErrorRecord> last;
  auto fail = [&](const char* key) { last = ErrorRecord{key, std::to_string(number), "", ""}; };
  if (eq.stage_max <= eq.stage_min) fail("EquationErrorMinMaxStage");
  if (eq.type == kPower) {
    if (eq.coeff <= 0.0) fail("EquationErrorPowerCoefficient");
    if (eq.offset <= 0.0) fail("EquationErrorPowerOffset");
    if (eq.power <= 1.0) fail("EquationErrorPowerPower");
  }
  return last;
}

std::optional<ErrorRecord> CheckSortedEquations(std::span<const StageAreaEquation> sorted) {
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (auto error = CheckEquation(sorted[i], static_cast<int>(i) + 1)) return error;
  }
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    if (sorted[i].stage_min != sorted[i - 1].stage_max) {
      return ErrorRecord{"EquationErrorContinuousStageLimits", std::to_string(i + 1), "", ""};
    }
  }
  return std::nullopt;
}

std::string EquationText(const StageAreaEquation& eq) {
  switch (eq.type) {
    case kQuadratic:
      return "Area = " + Fixed3(eq.a) + "(Stage x Stage) + " + Fixed3(eq.b) + " x Stage + " +
             Fixed3(eq.c);
    case kPower:
      return "Area = (" + Fixed3(eq.coeff) + " x (Stage - " + Fixed3(eq.offset) + "))^" +
             Fixed3(eq.power);
    default:
      return {};
  }
}

}  // namespace tessaronlib
