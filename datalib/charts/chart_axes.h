// CXAxis and CYAxis: the horizontal and vertical axes of the cross-section chart. Dotted tick
// marks at multiples of the step, labels with one decimal, and the title (the y title turned
// a quarter turn, reading upward). The chart sets range, step and font before each drawing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "charts/chart_geometry.h"
#include "com/com_ptr.h"
#include "graphics/canvas.h"
#include "graphics/font.h"

namespace tessaronlib::charts {

// A tick of an axis: its pixel along the axis, its label and the box the label sits in.
struct AxisTick {
  int pixel = 0;
  std::string label;
  graphics::RectD label_box;
};

// The ticks of an x axis over r0 … r1 in the band: at pixel x = trunc((t − r0) · band width /
// (r1 − r0) + band left), the label one line centred in x − 100 … x + 100 below the tick of
// `tick_length`. `width` and `height` are the surface's.
std::vector<AxisTick> XAxisTicks(double r0, double r1, double step, int decimals,
                                 const PixelRect& band, int tick_length, int width, int height);
// The ticks of a y axis over r0 … r1 (r1 at the top): at pixel y = trunc((t − r1) · band height
// / (r0 − r1) + band top), the label right-aligned in `edge` − 100 … `edge` − 5, centred on y.
// `height` is the surface's.
std::vector<AxisTick> YAxisTicks(double r0, double r1, double step, int decimals,
                                 const PixelRect& band, int edge, int height);

// What both axes hold.
class ChartAxis {
 public:
  virtual ~ChartAxis() = default;

  // The title, cut after 255 characters (whole UTF-8 characters).
  void SetTitle(std::string_view title);
  // Holds `font` (the chart's) for the labels and the title.
  void SetFont(IFontDisp* font) { font_ = font; }
  void SetRange(double r0, double r1) {
    r0_ = r0;
    r1_ = r1;
  }
  void SetStep(double step) { step_ = step; }
  const std::string& title() const { return title_; }

 protected:
  graphics::Argb tick_color_ = graphics::kBlack;
  double r0_ = 0, r1_ = 10, step_ = 1;
  std::string title_;
  int tick_length_ = 3;
  int decimals_ = 1;
  ComPtr<IFontDisp> font_;
};

class CXAxis : public ChartAxis {
 public:
  // Nothing when the step is 0.
  void Draw(graphics::Canvas& canvas, const PixelRect& band) const;
};

class CYAxis : public ChartAxis {
 public:
  // Nothing when the step is 0.
  void Draw(graphics::Canvas& canvas, const PixelRect& band) const;

 private:
  int side_ = 1;  // 1: ticks on the band's right edge, pointing inward; 0: on its left edge
};

// The longest title an axis keeps, in characters.
inline constexpr std::size_t kMaxTitleCharacters = 255;

}  // namespace tessaronlib::charts
