// Canvas: drawing on a cairo image surface: anti-aliased paths filled by the even-odd rule,
// ARGB pens and brushes, dotted pens, ellipses and pies, measured and wrapped text through
// Pango at a fixed 96 pixels per inch, so that point sizes give the same pixels everywhere.
//
// Shape coordinates are pixels with (x, y) at the centre of pixel (x, y): a 1-pixel line at a
// whole coordinate covers one row or column exactly. Text boxes and whole-pixel fills take
// pixel edges: (x, y) is the top-left corner of pixel (x, y). A shape with a coordinate that is
// not finite, and an ellipse or pie without width or height, draws nothing, so the surface
// never enters cairo's error state from what it is given; coordinates beyond four million
// pixels are held there (cairo's fixed-point range ends soon after).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/font.h"

// Pango's own declarations, so that this header need not include Pango.
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;

namespace graphics {

// 0xAARRGGBB, not premultiplied.
using Argb = std::uint32_t;
inline constexpr Argb kBlack = 0xFF000000;
inline constexpr Argb kWhite = 0xFFFFFFFF;

struct Pen {
  Argb color = kBlack;
  double width = 1.0;
  bool dotted = false;  // one width on, one width off
};

struct PointD {
  double x = 0, y = 0;
};

struct RectD {
  double left = 0, top = 0, width = 0, height = 0;
};

// Figures filled and outlined together: polylines (open or closed), rectangles and
// ellipses. Filling closes an open polyline; outlining does not.
class Path {
 public:
  // Starts a polyline at `p`; LineTo extends the current one (or starts one).
  void MoveTo(PointD p);
  void LineTo(PointD p);
  void AddRectangle(RectD r);
  // The ellipse inscribed in `box`.
  void AddEllipse(RectD box);

 private:
  friend class Canvas;
  enum class Kind { kLines, kRectangle, kEllipse };
  struct Figure {
    Kind kind;
    std::vector<PointD> points;  // kLines
    RectD box;                   // the others
  };
  std::vector<Figure> figures_;
  bool open_ = false;  // whether LineTo extends the last figure
};

enum class Align { kNear, kCenter, kFar };

// How text sits in its box: alignment on each axis, and wrapping at word breaks to the box's
// width (lines centred or aligned as `horizontal` says). Text outside the box is cut unless
// `clip` is false.
struct TextFormat {
  Align horizontal = Align::kNear;
  Align vertical = Align::kNear;
  bool wrap = false;
  bool clip = true;
};

struct TextSize {
  double width = 0, height = 0;
};

class Canvas {
 public:
  // A transparent surface of `width` × `height` pixels; ok() is false when cairo cannot make
  // it (sizes beyond 32767, no memory), and then nothing draws.
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  bool ok() const;
  int width() const { return width_; }
  int height() const { return height_; }
  cairo_surface_t* surface() const { return surface_; }

  // Pixels [x, x + w) × [y, y + h) in `color`, without smoothing; and the 1-pixel outline
  // of that block (its border pixels).
  void FillPixels(int x, int y, int w, int h, Argb color);
  void FramePixels(int x, int y, int w, int h, Argb color);

  // A line that covers the pixels at both of its ends (nothing for a line of no length).
  void Line(PointD from, PointD to, const Pen& pen);
  void StrokeRectangle(RectD r, const Pen& pen);
  void FillRectangle(RectD r, Argb color);
  void FillPath(const Path& path, Argb color);
  void StrokePath(const Path& path, const Pen& pen);
  void StrokeEllipse(RectD box, const Pen& pen);
  // The slice of the ellipse in `box` from `start` over `sweep` degrees, clockwise from the
  // positive x axis (a negative sweep runs the other way; beyond a full turn is a full turn).
  void FillPie(RectD box, double start, double sweep, Argb color);
  void StrokePie(RectD box, double start, double sweep, const Pen& pen);

  // The size of `text` laid out on one line (as many lines as it has line breaks), without
  // a width: what text of that font needs from its origin.
  TextSize MeasureText(std::string_view text, const FontDesc& font);
  // The height that `text` needs when wrapped to `width` with centred lines.
  double WrappedHeight(std::string_view text, const FontDesc& font, double width);
  // Text with its top-left corner at `at`.
  void DrawText(std::string_view text, const FontDesc& font, PointD at, Argb color);
  // Text placed in `box` as `format` says.
  void DrawText(std::string_view text, const FontDesc& font, RectD box, const TextFormat& format,
                Argb color);

  // From here on, text is drawn in a frame turned `angle` radians counter-clockwise (as
  // seen on the screen) about `origin`: text of that frame reads upward for a quarter turn.
  void TurnText(PointD origin, double angle);
  // Text is drawn unturned again.
  void ResetTurn();

 private:
  void SetColor(Argb color);
  void SetPen(const Pen& pen, double dash_offset = 0);
  bool AddPath(const Path& path);  // false, adding nothing, for a non-finite coordinate
  void AddPie(RectD box, double start, double sweep);
  void ShowLayout(PangoLayout* layout, PointD at, Argb color);
  PangoLayout* NewLayout(std::string_view text, const FontDesc& font);

  int width_, height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
  PangoContext* pango_;
  cairo_matrix_t text_matrix_;
};

// The colour of pixel (x, y) of an image surface, not premultiplied; 0 outside it.
Argb PixelAt(cairo_surface_t* image, int x, int y);

// The largest difference of two colours in one channel (alpha included), 0 … 255.
int ColorDistance(Argb a, Argb b);

// The face fontconfig draws `font` with ("Liberation Sans" for "Arial").
std::string FontFamilyUsed(const FontDesc& font);

}  // namespace graphics
