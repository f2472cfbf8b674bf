// The main program's own CrossSectionWindow control: it draws only a placeholder, a framed
// rectangle with its name in the centre. No part of the program creates it; the pages use
// TessaronLib's control of the same name.
#pragma once

#include "graphics/control.h"
#include "tessaron/cross_section_window.h"

namespace tessaron {

class CrossSectionWindow final
    : public graphics::ControlObject<CrossSectionWindow, ICrossSectionWindow> {
 public:
  // The placeholder's text.
  static constexpr char kText[] = "ATL 7.0 : CrossSectionWindow";

 protected:
  void Render(graphics::Canvas& canvas) override;
};

}  // namespace tessaron
