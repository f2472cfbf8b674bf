/*
 * Turns axis settings into tick marks, labels and titles on a canvas. XAxisTicks and YAxisTicks
 * map TickValues to clamped pixels and label boxes without drawing anything. CXAxis::Draw and
 * CYAxis::Draw call them with the canvas size, stroke each tick, write its label and then the
 * title. SetTitle trims the title to whole UTF-8 characters. Range, step and font have to be set
 * before Draw, and a step of 0 draws nothing, not even the title.
 */
#include "charts/chart_axes.h"

#include <cmath>

#include "text/number.h"

namespace tessaronlib::charts {
namespace {

using graphics::Align;
using graphics::RectD;
using graphics::TextFormat;

// The turn of the y title, as the chart has always drawn it (a hair short of a quarter).
constexpr double kTitleAngle = 1.57075;
// Room on each side of a tick for its label.
constexpr double kLabelHalfWidth = 100;

// In UTF-8, continuation bytes have the form 10xxxxxx. Every other byte begins a character, so
// counting these bytes counts characters.
bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

}  // namespace

std::vector<AxisTick> XAxisTicks(double r0, double r1, double step, int decimals,
                                 const PixelRect& band, int tick_length, int width, int height) {
  std::vector<AxisTick> ticks;
  if (step == 0) return ticks;
  // Labels begin below the end of the tick. With a band top of 245 and a tick length of 3, the
  // label box top is 248.
  const double top = ToPixel(static_cast<double>(band.top + tick_length), height).value_or(0);
  for (double t : TickValues(r0, r1, step)) {
    // This is a linear map from r0 … r1 onto band.left … band.right. Example: r0 −0.4, r1 4.4,
    // left 55, width 340. Then t = 0 gives 0.4·340/4.8 + 55 ≈ 83.3, which truncates to pixel 83.
    const auto x = ToPixel(
        (t - r0) * static_cast<double>(band.width) / (r1 - r0) + static_cast<double>(band.left),
        width);
    // Only a coordinate that is not a number is dropped here. Values beyond the surface are
    // clamped to −1 or the extent, so they are kept.
    if (!x) continue;
    ticks.push_back({*x, text::FormatFixed(t, decimals),
                     RectD{*x - kLabelHalfWidth, top, 2 * kLabelHalfWidth, 50}});
  }
  return ticks;
}

std::vector<AxisTick> YAxisTicks(double r0, double r1, double step, int decimals,
                                 const PixelRect& band, int edge, int height) {
  std::vector<AxisTick> ticks;
  if (step == 0) return ticks;
  for (double t : TickValues(r0, r1, step)) {
    // This map is inverted: r1 lands on band.top and r0 on the band's bottom, so larger values sit
    // higher. Example: r0 −0.1, r1 1.1, top 5, height 240. Then t = 0 gives (−1.1)·240/(−1.2) + 5
    // = 225.
    const auto y = ToPixel(
        (t - r1) * static_cast<double>(band.height) / (r0 - r1) + static_cast<double>(band.top),
        height);
    if (!y) continue;
    // The box ends 5 pixels short of the edge and is 40 pixels tall, centred on the tick. With
    // edge 55 it starts at −45 and is 95 wide.
    ticks.push_back({*y, text::FormatFixed(t, decimals),
                     RectD{edge - kLabelHalfWidth, *y - 20.0, kLabelHalfWidth - 5, 40}});
  }
  return ticks;
}

void ChartAxis::SetTitle(std::string_view title) {
  // The loop stops at the byte that would begin character 256, so a multi-byte character is never
  // split. For example, 300 two-byte characters keep 510 bytes.
  std::size_t characters = 0, end = 0;
  for (; end < title.size(); ++end) {
    // Because of short-circuiting, only bytes that begin a character advance the count.
    if (StartsCharacter(title[end]) && ++characters > kMaxTitleCharacters) break;
  }
  title_.assign(title.substr(0, end));
}

void CXAxis::Draw(graphics::Canvas& canvas, const PixelRect& band) const {
  if (step_ == 0) return;
  const graphics::Pen pen{tick_color_, 1, true};
  const graphics::FontDesc font = graphics::DescribeFont(font_.get());
  // Ticks hang down from the band's top edge, clamped to the surface.
  const double top = ToPixel(static_cast<double>(band.top), canvas.height()).value_or(0);
  for (const AxisTick& tick : XAxisTicks(r0_, r1_, step_, decimals_, band, tick_length_,
                                         canvas.width(), canvas.height())) {
    canvas.Line({double(tick.pixel), top}, {double(tick.pixel), top + tick_length_}, pen);
    canvas.DrawText(tick.label, font, tick.label_box, TextFormat{Align::kCenter, Align::kNear},
                    graphics::kBlack);
  }
  // The title goes in a 30-pixel strip at the bottom of the visible part of the band. It is inset
  // by one pixel and aligned to the strip's far edge.
  const PixelRect shown = ClampToSurface(band, canvas.width(), canvas.height());
  const RectD title_box{static_cast<double>(shown.left) + 1,
                        static_cast<double>(shown.bottom()) - 30 + 1,
                        static_cast<double>(shown.width) - 2, 30 - 2};
  canvas.DrawText(title_, font, title_box, TextFormat{Align::kCenter, Align::kFar},
                  graphics::kBlack);
}

void CYAxis::Draw(graphics::Canvas& canvas, const PixelRect& band) const {
  if (step_ == 0) return;
  const graphics::Pen pen{tick_color_, 1, true};
  const graphics::FontDesc font = graphics::DescribeFont(font_.get());
  const int edge_pixel =
      ToPixel(static_cast<double>(side_ ? band.right() : band.left), canvas.width()).value_or(0);
  const double from = edge_pixel;
  const double to = side_ ? from - tick_length_ : from + tick_length_;
  for (const AxisTick& tick :
       YAxisTicks(r0_, r1_, step_, decimals_, band, edge_pixel, canvas.height())) {
    canvas.Line({from, double(tick.pixel)}, {to, double(tick.pixel)}, pen);
    canvas.DrawText(tick.label, font, tick.label_box, TextFormat{Align::kFar, Align::kCenter},
                    graphics::kBlack);
  }
  if (title_.empty()) return;

  // The title in the band's left quarter, turned to read upward: laid out across the box's
  // height (less a pixel each side) with wrapped, centred lines, and centred across its width.
  const PixelRect quarter = ClampToSurface(
      PixelRect{band.left, band.top, band.width / 4, band.height}, canvas.width(), canvas.height());
  const std::int64_t left = quarter.left, top = quarter.top;
  const std::int64_t right = quarter.right(), bottom = quarter.bottom();
  // The box must be at least 3 pixels each way so the one-pixel insets leave it a positive size.
  if (right - left <= 2 || bottom - top <= 2) return;
  const double along = static_cast<double>(bottom - top - 2);
  const double across = static_cast<double>(right - left - 2);
  const double need = canvas.WrappedHeight(title_, font, along);
  // The wrapped block is centred across the quarter's width when it fits. trunc keeps the shift to
  // whole pixels. A block that is too wide starts at the inset.
  const double shift = need < across ? std::trunc((across - need) / 2) : 0.0;
  canvas.TurnText({static_cast<double>(right), static_cast<double>(bottom)}, kTitleAngle);
  // This box is given in the turned frame: its width runs along the quarter's height, and its top
  // is pulled back by the quarter's width from the pivot at the bottom-right corner.
  canvas.DrawText(title_, font,
                  RectD{1, -static_cast<double>(right - left) + 1 + shift, along, across},
                  TextFormat{Align::kCenter, Align::kNear, true, false}, graphics::kBlack);
  canvas.ResetTurn();
}

}  // namespace tessaronlib::charts
