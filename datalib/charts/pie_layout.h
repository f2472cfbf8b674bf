// The arithmetic of the pie chart, apart from drawing: the legend box and its rows, the
// pie's square, and each item's slice and label.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "charts/chart_geometry.h"
#include "graphics/canvas.h"

namespace tessaronlib::charts {

// The legend at the top right: `measured` holds the size of the title and then of each
// item's name in the legend font. d is the widest of them and e the sum of their heights (each
// truncated to whole pixels, at least 0); the rows are as high as the last one measured.
struct Legend {
  std::int64_t d = 0, e = 0, row_height = 0;
  PixelRect box;
  graphics::PointD title_at;
  struct Row {
    graphics::PointD name_at;
    PixelRect swatch;  // the item's colour
  };
  std::vector<Row> rows;
};
Legend LayOutLegend(int width, std::span<const graphics::TextSize> measured);

// The pie beside a legend `legend_width` (d) wide: the free width inside 10-pixel margins
// less the legend and a gap, its diameter the lesser of that and the height less 20,
// centred in the free area.
struct PieSquare {
  std::int64_t free_width = 0, diameter = 0, left = 0, top = 0;
  bool empty() const { return diameter <= 0; }
  graphics::PointD centre() const;
};
PieSquare LayOutPie(int width, int height, std::int64_t legend_width);

// The sum of the values that are finite.
double PieTotal(std::span<const double> values);

// An item's slice: from `start` over `sweep` degrees clockwise (single precision), and for a
// sweep above 15 degrees its percentage label, centred at 0.3 of the diameter from the centre
// along the slice's middle.
struct Slice {
  std::size_t item = 0;
  float start = 0, sweep = 0;
  bool labelled = false;
  std::string label;  // "30.0%"
  graphics::PointD label_centre;
};
// The slices of `values` from the top of the circle, in order. Items whose value is not finite
// get none; there are none at all unless the total of the others is finite and above 0.
std::vector<Slice> PieSlices(std::span<const double> values, const PieSquare& pie);

}  // namespace tessaronlib::charts
