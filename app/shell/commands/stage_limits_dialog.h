// CDlgStageLimits: the Stage Limits form, which edits the lowest and highest stage a rating
// accepts (FlowData's MinStage and MaxStage, kept in metres) in a display unit.
#pragma once

#include <string>
#include <vector>

#include "base/units.h"
#include "com/com_ptr.h"
#include "tessaronlib/flow_data.h"
#include "ui/form_dialog.h"
#include "ui/window.h"

namespace tessaron {

class CDlgStageLimits {
 public:
  // Holds `flow_data` and takes the units "m" and `display_unit` from a new unit manager;
  // raises when the unit manager cannot be made.
  CDlgStageLimits(IFlowData* flow_data, const std::string& display_unit);

  // Runs the form "Stage Limits" centred over `owner`: "Minimum Stage" and "Maximum Stage"
  // in the display unit with three decimals (a limit below 0 shows as 0), each with the
  // unit's name behind it, OK the default button, and Cancel. OK takes two numbers ('.' as
  // the decimal point, whatever the user's locale; blanks around them allowed), the minimum
  // not above the maximum, and stores them converted into metres; anything else is refused
  // with a message beside its field and stores nothing. True for OK taken; Cancel stores
  // nothing.
  bool DoModal(ui::WindowHandle owner);

 private:
  // The form with the limits filled in.
  ui::FormRequest OnInitDialog(ui::WindowHandle owner);
  // Stores the two texts as the limits.
  void OnOK(const std::vector<std::string>& texts);

  ComPtr<IFlowData> flow_data_;
  ComPtr<IUnitManager> unit_manager_;
  ComPtr<IUnit> metre_unit_;
  ComPtr<IUnit> display_unit_;
};

// The text a form field shows for `value`: fixed with `decimals` digits for 0 or more, else
// the shortest text that reads back as the value.
std::string FieldText(double value, int decimals);

}  // namespace tessaron
