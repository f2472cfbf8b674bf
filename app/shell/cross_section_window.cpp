/*
 * Draws the placeholder control: a white fill with a black frame, and the class's text centred
 * across the upper half with its bottom on the centre line; it offers an empty dispatch table.
 */
#include "shell/cross_section_window_object.h"

namespace tessaron {

void CrossSectionWindow::Render(graphics::Canvas& canvas) {
  const int w = canvas.width(), h = canvas.height();
  canvas.FillPixels(0, 0, w, h, graphics::kWhite);
  canvas.FramePixels(0, 0, w, h, graphics::kBlack);
  // The text stands on the centre line, centred across.
  const graphics::RectD above_centre{0, 0, static_cast<double>(w), static_cast<double>(h / 2)};
  canvas.DrawText(kText, graphics::FontDesc{}, above_centre,
                  {graphics::Align::kCenter, graphics::Align::kFar, false, false},
                  graphics::kBlack);
}

// One table for every instance, built on first use and listing nothing.
const DispatchTable<ICrossSectionWindow>& GetDispatchTable(ICrossSectionWindow*) {
  static const DispatchTable<ICrossSectionWindow> table{};
  return table;
}

}  // namespace tessaron
