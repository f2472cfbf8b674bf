/*
 * Computes the pie chart's geometry without drawing. LayOutLegend places the legend against the
 * right edge from the measured text, LayOutPie fits the pie's square into the width left beside
 * the legend, and PieSlices turns the item values into angles and percentage labels around that
 * square's centre. Sizes are kept as whole pixels in 64 bits, from measures clamped first so their
 * sums cannot overflow.
 */
#include "charts/pie_layout.h"

#include <algorithm>
#include <cmath>

#include "text/number.h"

namespace tessaronlib::charts {
namespace {

constexpr float kStartAngle = -90.0f;    // the top of the circle
constexpr float kLabelledSweep = 15.0f;  // slices up to this get no label
constexpr double kDegreesToRadians = 0.01745329251995;
constexpr double kLabelRadius = 0.3;  // of the diameter
// Measured sizes beyond any surface are held here, so whole-pixel sums cannot overflow.
constexpr double kMaxMeasure = 1e9;

// NaN and negatives become 0, sizes above 1e9 become 1e9, and fractions are truncated: 50.7 gives
// 50.
std::int64_t WholePixels(double v) {
  return std::isnan(v) ? 0 : static_cast<std::int64_t>(std::clamp(v, 0.0, kMaxMeasure));
}

}  // namespace

Legend LayOutLegend(int width, std::span<const graphics::TextSize> measured) {
  Legend l;
  for (const auto& m : measured) {
    l.d = std::max(l.d, WholePixels(m.width));
    l.row_height = WholePixels(m.height);
    l.e += l.row_height;
  }
  // The box's right edge is x + d + 19 = width − 4 for any d; text starts 16 pixels in, past the
  // swatch column. Width 400 with d 50 gives x 327.
  const std::int64_t x = width - l.d - 23, y = 4;
  l.box = {x, y, l.d + 19, l.e + 15};
  l.title_at = {static_cast<double>(x + 16), static_cast<double>(y)};
  // The loop starts at 1 because measured[0] is the title; each item row sits a row and a 3-pixel
  // gap below the last, e.g. 19 and 34 for rows 12 high.
  std::int64_t row = y + l.row_height + 3;
  for (std::size_t i = 1; i < measured.size(); ++i, row += l.row_height + 3) {
    l.rows.push_back({{static_cast<double>(x + 16), static_cast<double>(row)},
                      PixelRect{x + 3, row + 1, 10, 10}});
  }
  return l;
}

graphics::PointD PieSquare::centre() const {
  return {static_cast<double>(left) + static_cast<double>(diameter) / 2,
          static_cast<double>(top) + static_cast<double>(diameter) / 2};
}

PieSquare LayOutPie(int width, int height, std::int64_t legend_width) {
  PieSquare p;
  // Width 400 with d 50 gives 311, a diameter of min(311, 280) = 280, top 10 and left 155 − 140 +
  // 10 = 25.
  p.free_width = width - legend_width - 39;
  p.diameter = std::min<std::int64_t>(p.free_width, height - 20);
  const double top = (height - 20) * 0.5 + 10 - static_cast<double>(p.diameter) * 0.5;
  p.top = ToPixel(top, height).value_or(0);
  // Integer halves truncate toward zero: a free width of −19 gives −9 − (−9) + 10 = 10.
  p.left = p.free_width / 2 - p.diameter / 2 + 10;
  return p;
}

double PieTotal(std::span<const double> values) {
  double total = 0;
  // Non-finite values are skipped, but the sum of finite ones can still overflow to infinity.
  for (double v : values)
    if (std::isfinite(v)) total += v;
  return total;
}

std::vector<Slice> PieSlices(std::span<const double> values, const PieSquare& pie) {
  std::vector<Slice> slices;
  const double total = PieTotal(values);
  // This also refuses a total of 0 or less, so {−5, 5} gets no slices.
  if (!std::isfinite(total) || !(total > 0)) return slices;
  const graphics::PointD centre = pie.centre();
  const double radius = kLabelRadius * static_cast<double>(pie.diameter);
  float start = kStartAngle;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double value = values[i];
    // A skipped item gets no slice, while `item` keeps the original index of each one that
    // follows.
    if (!std::isfinite(value)) continue;
    Slice s;
    s.item = i;
    s.start = start;
    // A positive total with a negative value gives a negative sweep: {100, −50} gives 720 and
    // −360.
    s.sweep = static_cast<float>(value * 360 / total);
    // Strictly above 15, so 1 of 24 (exactly 15 degrees) gets no label.
    if (s.sweep > kLabelledSweep) {
      s.labelled = true;
      s.label = text::FormatFixed(value * 100 / total, 1) + "%";
      // The slice's middle angle; for 30/60/10 the first is −90 + 54 = −36.
      const double theta = (start + s.sweep / 2) * kDegreesToRadians;
      s.label_centre = {std::cos(theta) * radius + centre.x, std::sin(theta) * radius + centre.y};
    }
    start += s.sweep;
    slices.push_back(std::move(s));
  }
  return slices;
}

}  // namespace tessaronlib::charts
