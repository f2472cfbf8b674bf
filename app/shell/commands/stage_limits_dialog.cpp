/*
 * Edits the minimum and maximum stage of an IFlowData in a modal form, showing them in a display
 * unit while they are stored in metres. The constructor resolves both units once through a unit
 * manager; OnInitDialog converts the stored limits into field texts and attaches CheckLimits as
 * the form's validator; DoModal runs the form and calls OnOK, which converts the texts back into
 * metres and stores them, only when the form returns texts. Cancel stores nothing.
 */
#include "shell/commands/stage_limits_dialog.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "base/type_library.h"
#include "common/base_calls.h"
#include "text/number.h"
#include "ui/toolkit.h"

namespace tessaron {

using namespace base_calls;

namespace {

// Stage fields are shown with three decimals, such as "1.500".
constexpr int kDecimals = 3;

// The number a field holds, blanks around it allowed; null when it holds none.
std::optional<double> FieldNumber(const std::string& text) {
  // Only spaces and tabs count as blanks; a field holding nothing else gives no number.
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  const auto last = text.find_last_not_of(" \t");
  // The text is trimmed at both ends before parsing, so "  2.25\t" parses as "2.25".
  return text::ParseDouble(std::string_view(text).substr(first, last - first + 1));
}

// Why the two limits cannot be taken; null when they can.
std::optional<ui::FormRefusal> CheckLimits(const std::vector<std::string>& texts) {
  std::optional<double> limits[2];
  for (int i = 0; i < 2; ++i) {
    // The first field that fails to parse is refused and the other is not checked.
    limits[i] = FieldNumber(texts.at(i));
    if (limits[i]) continue;
    // When turning the first comma into a point makes the text parse, as "1,5" becomes "1.5", the
    // refusal asks for a decimal point instead of saying it is not a number.
    const bool comma = texts[i].find(',') != std::string::npos &&
                       FieldNumber(std::string(texts[i]).replace(texts[i].find(','), 1, "."));
    return ui::FormRefusal{i, comma ? "Write the decimal point as \".\"" : "Not a number"};
  }
  // A minimum above the maximum is refused on the maximum's field; equal limits are accepted.
  if (*limits[0] > *limits[1]) return ui::FormRefusal{1, "Below the minimum stage"};
  return std::nullopt;
}

}  // namespace

std::string FieldText(double value, int decimals) {
  // A negative decimal count gives the shortest text that reads back as the value.
  return decimals >= 0 ? text::FormatFixed(value, decimals) : text::FormatShortest(value);
}

CDlgStageLimits::CDlgStageLimits(IFlowData* flow_data, const std::string& display_unit)
    : flow_data_(flow_data), unit_manager_(Create<IUnitManager>(base::kClsidUnitManager)) {
  metre_unit_ = UnitNamed(unit_manager_.get(), "m");
  display_unit_ = UnitNamed(unit_manager_.get(), display_unit);
}

bool CDlgStageLimits::DoModal(ui::WindowHandle owner) {
  const auto texts = ui::Dialog().RunForm(OnInitDialog(owner));
  if (!texts) return false;  // Cancel: nothing is stored
  OnOK(*texts);
  return true;
}

ui::FormRequest CDlgStageLimits::OnInitDialog(ui::WindowHandle owner) {
  const UnitFactors shown = ConversionInto(metre_unit_.get(), UnitName(display_unit_.get()));
  const auto field = [&](double metres, const char* label) {
    // A negative stored limit is shown as 0 before converting; with a scale of 2 and an offset of
    // 0, 1.5 m shows as "3.000".
    const double value = std::max(metres, 0.0) * shown.scale + shown.offset;
    return ui::FormField{label, FieldText(value, kDecimals), UnitName(display_unit_.get())};
  };
  double min_stage = 0.0;
  double max_stage = 0.0;
  Check<IFlowData>(flow_data_->get_MinStage(&min_stage));
  Check<IFlowData>(flow_data_->get_MaxStage(&max_stage));
  return {owner,
          "Stage Limits",
          {field(min_stage, "Minimum Stage"), field(max_stage, "Maximum Stage")},
          CheckLimits};
}

void CDlgStageLimits::OnOK(const std::vector<std::string>& texts) {
  const UnitFactors stored = ConversionInto(display_unit_.get(), UnitName(metre_unit_.get()));
  const auto metres = [&](const std::string& text) {
    // Converts in the reverse direction, display unit into metres; text that holds no number gives
    // 0 before conversion.
    return FieldNumber(text).value_or(0.0) * stored.scale + stored.offset;
  };
  Check<IFlowData>(flow_data_->put_MinStage(metres(texts.at(0))));
  Check<IFlowData>(flow_data_->put_MaxStage(metres(texts.at(1))));
}

}  // namespace tessaron
