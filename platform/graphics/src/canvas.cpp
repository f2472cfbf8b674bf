/*
 * Draws charts onto an ARGB32 cairo image surface, with text laid out by Pango at 96 pixels per
 * inch. Path only collects figures (polylines, rectangles, ellipses); Canvas::AddPath turns them
 * into a cairo path once every coordinate has proved finite, clamps them to kFar and shifts them
 * half a pixel so that one-pixel strokes land on pixel centres. Text calls go through NewLayout,
 * which creates the Pango context on first use, applies the text matrix and hands back a layout
 * the caller must unref. The text matrix is canvas state: TurnText sets it for all later text
 * calls until ResetTurn. PixelAt, ColorDistance and FontFamilyUsed read results back.
 */
#include "graphics/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "drawing_calls.h"

namespace graphics {
namespace {

// Points convert to pixels at 96/72, so 7 points are 9.33 pixels; the font map and every context
// use the same value so measuring and drawing agree.
constexpr double kDpi = 96.0;
// Larger sizes would overflow Pango's integer units; nothing the charts draw comes near.
constexpr double kMaxPoints = 4096.0;
// Faces the fonts fall back to in order, so that "Arial" and unknown names alike draw with
// the metric-compatible face everywhere.
constexpr const char* kFallbackFamily = "Liberation Sans";

// One font map for the process, at the fixed resolution.
PangoFontMap* FontMap() {
  // The lambda runs once, on the first call; the map is kept for the life of the process and never
  // released.
  static PangoFontMap* const map = [] {
    PangoFontMap* m = pango_cairo_font_map_new();
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(m), kDpi);
    return m;
  }();
  return map;
}

// Anti-aliased, grid-fitted text.
const cairo_font_options_t* FontOptions() {
  // Built once and shared by every context NewContext makes; the options are never destroyed.
  static cairo_font_options_t* options = [] {
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
    return o;
  }();
  return options;
}

// Each call returns a new context that the caller releases with g_object_unref; Canvas keeps one
// in pango_, FontFamilyUsed releases its own.
PangoContext* NewContext() {
  PangoContext* ctx = pango_font_map_create_context(FontMap());
  pango_cairo_context_set_resolution(ctx, kDpi);
  pango_cairo_context_set_font_options(ctx, FontOptions());
  return ctx;
}

// Rejects zero, negative, NaN and infinite sizes (NaN fails the first test); NewLayout then
// returns null, so text of such a font is neither drawn nor measured.
bool Usable(const FontDesc& font) {
  return font.size_points > 0.0 && std::isfinite(font.size_points);
}

// "Arial" becomes the family list "Arial,Liberation Sans" and an empty name the fallback alone. A
// 10-point size becomes 10 × PANGO_SCALE units. Weight 0 means regular; any other weight is
// clamped, so 50 becomes 100. Only italic is set here, underline and strikethrough are layout
// attributes. The caller frees the description.
PangoFontDescription* NewDescription(const FontDesc& font) {
  PangoFontDescription* d = pango_font_description_new();
  const std::string family =
      font.name.empty() ? kFallbackFamily : font.name + "," + kFallbackFamily;
  pango_font_description_set_family(d, family.c_str());
  const double points = std::min(font.size_points, kMaxPoints);
  pango_font_description_set_size(d, static_cast<int>(points * PANGO_SCALE));
  const int weight = font.weight == 0 ? kWeightRegular : std::clamp(font.weight, 100, 1000);
  pango_font_description_set_weight(d, static_cast<PangoWeight>(weight));
  pango_font_description_set_style(d, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return d;
}

// Cairo keeps coordinates in fixed point, good to about 8 million pixels; shapes reaching
// further are held at this distance.
constexpr double kFar = 4194304;
double Safe(double v) { return std::clamp(v, -kFar, kFar); }
// Both edges are clamped and the size rebuilt from them, so a rectangle at left 10 with width 1e9
// keeps its left edge and gets width kFar − 10.
RectD Safe(RectD r) {
  const double left = Safe(r.left), top = Safe(r.top);
  return {left, top, Safe(r.left + r.width) - left, Safe(r.top + r.height) - top};
}

bool Finite(PointD p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool Finite(RectD r) {
  return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.width) &&
         std::isfinite(r.height);
}
// Empty, inverted or non-finite boxes have no area; pies and ellipses are skipped for them.
bool HasArea(RectD r) { return Finite(r) && r.width > 0 && r.height > 0; }

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

}  // namespace

// ---- Path ----

void Path::MoveTo(PointD p) {
  // A new polyline figure holding its first point; open_ lets the following LineTo calls extend
  // it.
  figures_.push_back({Kind::kLines, {p}, {}});
  open_ = true;
}

// With no open polyline (an empty path, or one ending in a rectangle or ellipse) the point starts
// a new figure instead of drawing from an earlier point.
void Path::LineTo(PointD p) {
  if (!open_) {
    MoveTo(p);
    return;
  }
  figures_.back().points.push_back(p);
}

// Rectangles and ellipses are closed figures of their own; clearing open_ makes the next LineTo
// start afresh.
void Path::AddRectangle(RectD r) {
  figures_.push_back({Kind::kRectangle, {}, r});
  open_ = false;
}

void Path::AddEllipse(RectD box) {
  figures_.push_back({Kind::kEllipse, {}, box});
  open_ = false;
}

// ---- Canvas ----

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)),
      pango_(nullptr) {
  // Even-odd makes overlapping figures cut holes, such as an ellipse inside a rectangle. Butt caps
  // end strokes exactly at their end points; Line lengthens its strokes itself.
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
  // With the identity matrix, text positions are surface pixels until TurnText is called.
  cairo_matrix_init_identity(&text_matrix_);
}

// pango_ stays null for canvases that never drew text.
Canvas::~Canvas() {
  if (pango_) g_object_unref(pango_);
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

// Cairo reports failure through status rather than a null object, so this is how a caller learns
// that, say, an oversized surface could not be made.
bool Canvas::ok() const {
  return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS &&
         cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
}

// Argb is 0xAARRGGBB; 0x64006400 gives alpha 100/255 ≈ 0.39 and green 100/255, with red and blue
// 0.
void Canvas::SetColor(Argb c) {
  cairo_set_source_rgba(cr_, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                        (c & 0xFF) / 255.0, ((c >> 24) & 0xFF) / 255.0);
}

// A dotted pen alternates one pen width of dash with one of gap; dash_offset shifts that pattern
// so a clipped line keeps its dots where the whole line would have them.
void Canvas::SetPen(const Pen& pen, double dash_offset) {
  SetColor(pen.color);
  cairo_set_line_width(cr_, pen.width);
  if (pen.dotted) {
    const double dashes[] = {pen.width, pen.width};
    cairo_set_dash(cr_, dashes, 2, dash_offset);
  } else {
    cairo_set_dash(cr_, nullptr, 0, 0);
  }
}

// Antialiasing is off so whole-number rectangles cover whole pixels with no blended edge; save and
// restore return the antialias mode and source to what other calls expect.
void Canvas::FillPixels(int x, int y, int w, int h, Argb color) {
  if (w <= 0 || h <= 0) return;
  cairo_save(cr_);
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
  cairo_rectangle(cr_, x, y, w, h);
  SetColor(color);
  cairo_fill(cr_);
  cairo_restore(cr_);
}

// Four one-pixel strips, top, bottom, left and right, all inside x … x+w−1 and y … y+h−1.
void Canvas::FramePixels(int x, int y, int w, int h, Argb color) {
  if (w <= 0 || h <= 0) return;
  FillPixels(x, y, w, 1, color);
  FillPixels(x, y + h - 1, w, 1, color);
  FillPixels(x, y, 1, h, color);
  FillPixels(x + w - 1, y, 1, h, color);
}

// Non-finite input and zero length draw nothing; !(length > 0) also catches a NaN length.
void Canvas::Line(PointD from, PointD to, const Pen& pen) {
  if (!Finite(from) || !Finite(to) || !std::isfinite(pen.width)) return;
  const double dx = to.x - from.x, dy = to.y - from.y, length = std::hypot(dx, dy);
  if (!(length > 0) || !std::isfinite(length)) return;
  // Half a pixel further at each end, so that both end pixels are covered whole and the dots
  // of a dotted line fall on whole pixels.
  const double ux = dx / length, uy = dy / length;
  // For a vertical line from (10, 5) to (10, 50), a is (10.5, 5) and b is (10.5, 51): a one-pixel
  // stroke then covers column 10, rows 5 to 50.
  const PointD a{from.x - ux / 2 + 0.5, from.y - uy / 2 + 0.5};
  const PointD b{to.x + ux / 2 + 0.5, to.y + uy / 2 + 0.5};
  // Only the part near the surface is stroked (Liang-Barsky), so that a long dotted line
  // costs what its visible part does; the dots keep their places.
  const double margin = std::fabs(pen.width) + 1, full = length + 1;
  double t0 = 0, t1 = 1;
  // Each edge gives a constraint p·t ≤ q: p < 0 raises the entry t0, p > 0 lowers the exit t1, and
  // a parallel edge (p = 0) keeps the line only when q ≥ 0. An empty interval means the line
  // misses the surface.
  const auto clip = [&](double p, double q) {
    if (p == 0) return q >= 0;
    const double r = q / p;
    if (p < 0)
      t0 = std::max(t0, r);
    else
      t1 = std::min(t1, r);
    return t0 <= t1;
  };
  const double ddx = b.x - a.x, ddy = b.y - a.y;
  // Left, right, top and bottom edges in turn. For a.x = −1000, b.x = 100 and margin 2, the left
  // edge gives t0 = 998/1100 ≈ 0.907, so the stroke starts near x = −2.
  if (!clip(-ddx, a.x + margin) || !clip(ddx, width_ + margin - a.x) || !clip(-ddy, a.y + margin) ||
      !clip(ddy, height_ + margin - a.y))
    return;
  cairo_move_to(cr_, a.x + t0 * ddx, a.y + t0 * ddy);
  cairo_line_to(cr_, a.x + t1 * ddx, a.y + t1 * ddy);
  // t0 · full is the distance from a to the clipped start; taken modulo the dash period 2 · width,
  // it keeps the dots in phase. With width 1 and a distance of 7, the offset is 1.
  SetPen(pen, pen.dotted ? std::fmod(t0 * full, 2 * pen.width) : 0);
  cairo_stroke(cr_);
}

void Canvas::StrokeRectangle(RectD r, const Pen& pen) {
  Path p;
  p.AddRectangle(r);
  StrokePath(p, pen);
}

void Canvas::FillRectangle(RectD r, Argb color) {
  Path p;
  p.AddRectangle(r);
  FillPath(p, color);
}

// Every figure is checked before anything is added, because a path left half-built would stay in
// cairo's current path and join the next fill or stroke.
bool Canvas::AddPath(const Path& path) {
  for (const auto& f : path.figures_) {
    if (f.kind != Path::Kind::kLines && !Finite(f.box)) return false;
    if (!std::all_of(f.points.begin(), f.points.end(), [](PointD p) { return Finite(p); }))
      return false;
  }
  for (const auto& f : path.figures_) {
    const RectD b = Safe(f.box);
    switch (f.kind) {
      case Path::Kind::kLines:
        // A kLines figure always has at least one point, since MoveTo creates it with one. Fill
        // closes open polylines, stroke leaves them open.
        cairo_move_to(cr_, Safe(f.points[0].x) + 0.5, Safe(f.points[0].y) + 0.5);
        for (std::size_t i = 1; i < f.points.size(); ++i)
          cairo_line_to(cr_, Safe(f.points[i].x) + 0.5, Safe(f.points[i].y) + 0.5);
        break;
      case Path::Kind::kRectangle:
        // Only the origin is shifted, so a one-pixel outline of {10, 10, 80, 80} runs along 10.5
        // and 90.5 and covers columns 10 and 90.
        cairo_rectangle(cr_, b.left + 0.5, b.top + 0.5, b.width, b.height);
        break;
      case Path::Kind::kEllipse:
        // A zero-area box is skipped: scaling by zero gives cairo a singular matrix and puts the
        // context in an error state.
        if (!HasArea(b)) break;
        cairo_save(cr_);
        // A unit circle scaled to the half-width and half-height. The new sub-path keeps it from
        // joining the previous point; cairo holds the path in device space, so restoring the
        // matrix leaves the ellipse as drawn.
        cairo_translate(cr_, b.left + b.width / 2 + 0.5, b.top + b.height / 2 + 0.5);
        cairo_scale(cr_, b.width / 2, b.height / 2);
        cairo_new_sub_path(cr_);
        cairo_arc(cr_, 0, 0, 1, 0, 2 * std::numbers::pi);
        cairo_close_path(cr_);
        cairo_restore(cr_);
        break;
    }
  }
  return true;
}

void Canvas::FillPath(const Path& path, Argb color) {
  if (!AddPath(path)) return;
  SetColor(color);
  cairo_fill(cr_);
}

void Canvas::StrokePath(const Path& path, const Pen& pen) {
  if (!AddPath(path)) return;
  SetPen(pen);
  cairo_stroke(cr_);
}

void Canvas::StrokeEllipse(RectD box, const Pen& pen) {
  Path p;
  p.AddEllipse(box);
  StrokePath(p, pen);
}

// Callers check area and finite angles first. Angles are degrees from the +x axis; with y growing
// downward positive sweeps run clockwise, so start −90 sweep 90 is the top-right quarter. Sweeps
// beyond a full turn, such as 900, are clamped to 360; the path runs from the centre out to the
// arc and closes back.
void Canvas::AddPie(RectD box, double start, double sweep) {
  box = Safe(box);
  sweep = std::clamp(sweep, -360.0, 360.0);
  cairo_save(cr_);
  cairo_translate(cr_, box.left + box.width / 2 + 0.5, box.top + box.height / 2 + 0.5);
  cairo_scale(cr_, box.width / 2, box.height / 2);
  cairo_move_to(cr_, 0, 0);
  if (sweep >= 0)
    cairo_arc(cr_, 0, 0, 1, Radians(start), Radians(start + sweep));
  else
    cairo_arc_negative(cr_, 0, 0, 1, Radians(start), Radians(start + sweep));
  cairo_close_path(cr_);
  cairo_restore(cr_);
}

void Canvas::FillPie(RectD box, double start, double sweep, Argb color) {
  if (!HasArea(box) || !std::isfinite(start) || !std::isfinite(sweep)) return;
  AddPie(box, start, sweep);
  SetColor(color);
  cairo_fill(cr_);
}

void Canvas::StrokePie(RectD box, double start, double sweep, const Pen& pen) {
  if (!HasArea(box) || !std::isfinite(start) || !std::isfinite(sweep)) return;
  AddPie(box, start, sweep);
  SetPen(pen);
  cairo_stroke(cr_);
}

// ---- Text ----

PangoLayout* Canvas::NewLayout(std::string_view text, const FontDesc& font) {
  // A null result means nothing to draw; otherwise the caller owns the layout and must unref it.
  if (!Usable(font)) return nullptr;
  if (!pango_) pango_ = NewContext();  // fonts are loaded only by drawings with text
  cairo_save(cr_);
  // The context takes the text matrix so Pango shapes for the transform ShowLayout will draw with;
  // save and restore leave cr_'s own matrix untouched.
  cairo_set_matrix(cr_, &text_matrix_);
  pango_cairo_update_context(cr_, pango_);
  cairo_restore(cr_);
  PangoLayout* layout = pango_layout_new(pango_);
  PangoFontDescription* desc = NewDescription(font);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  if (font.underline || font.strikethrough) {
    PangoAttrList* attrs = pango_attr_list_new();
    if (font.underline)
      pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.strikethrough) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  // Text from scripts and files may not be valid UTF-8; Pango takes only valid text.
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  } else {
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    pango_layout_set_text(layout, valid, -1);
    g_free(valid);
  }
  return layout;
}

// The layout's top-left goes to `at` in text-matrix space.
void Canvas::ShowLayout(PangoLayout* layout, PointD at, Argb color) {
  cairo_save(cr_);
  cairo_set_matrix(cr_, &text_matrix_);
  SetColor(color);
  cairo_move_to(cr_, Safe(at.x), Safe(at.y));
  pango_cairo_show_layout(cr_, layout);
  cairo_restore(cr_);
}

namespace {

// Logical extents include line spacing, not only ink, and are converted from Pango units to
// pixels.
TextSize LogicalSize(PangoLayout* layout) {
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  return {static_cast<double>(logical.width) / PANGO_SCALE,
          static_cast<double>(logical.height) / PANGO_SCALE};
}

// For start 20, room 160 and need 40, centring gives 80 and far gives 140; text larger than its
// room gets an offset before start.
double Placed(Align a, double start, double room, double need) {
  switch (a) {
    case Align::kNear:
      return start;
    case Align::kCenter:
      return start + (room - need) / 2;
    case Align::kFar:
      return start + room - need;
  }
  return start;
}

void SetWrap(PangoLayout* layout, double width, Align align) {
  // The clamp keeps the width times PANGO_SCALE well inside an int.
  pango_layout_set_width(layout, static_cast<int>(std::clamp(width, 0.0, 1e5) * PANGO_SCALE));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
  pango_layout_set_alignment(layout, align == Align::kCenter ? PANGO_ALIGN_CENTER
                                     : align == Align::kFar  ? PANGO_ALIGN_RIGHT
                                                             : PANGO_ALIGN_LEFT);
}

}  // namespace

TextSize Canvas::MeasureText(std::string_view text, const FontDesc& font) {
  PangoLayout* layout = NewLayout(text, font);
  if (!layout) return {};
  const TextSize size = LogicalSize(layout);
  g_object_unref(layout);
  return size;
}

double Canvas::WrappedHeight(std::string_view text, const FontDesc& font, double width) {
  PangoLayout* layout = NewLayout(text, font);
  if (!layout) return 0;
  // Alignment does not change the wrapped height; only the width does.
  SetWrap(layout, width, Align::kCenter);
  const double height = LogicalSize(layout).height;
  g_object_unref(layout);
  return height;
}

void Canvas::DrawText(std::string_view text, const FontDesc& font, PointD at, Argb color) {
  if (!Finite(at)) return;
  PangoLayout* layout = NewLayout(text, font);
  if (!layout) return;
  ShowLayout(layout, at, color);
  g_object_unref(layout);
}

void Canvas::DrawText(std::string_view text, const FontDesc& font, RectD box,
                      const TextFormat& format, Argb color) {
  if (!Finite(box)) return;
  PangoLayout* layout = NewLayout(text, font);
  if (!layout) return;
  // When wrapping, Pango aligns each line within box.width, so x stays at box.left; otherwise
  // Placed offsets by the measured width. Vertical placement always uses Placed.
  if (format.wrap) SetWrap(layout, box.width, format.horizontal);
  const TextSize need = LogicalSize(layout);
  const PointD at{
      format.wrap ? box.left : Placed(format.horizontal, box.left, box.width, need.width),
      Placed(format.vertical, box.top, box.height, need.height)};
  // The clip rectangle is built under the text matrix so it turns with the text; the first restore
  // keeps that path in device space, and the second save limits the clip to this one text.
  if (format.clip) {
    cairo_save(cr_);
    cairo_set_matrix(cr_, &text_matrix_);
    const RectD clip = Safe(box);
    cairo_rectangle(cr_, clip.left, clip.top, clip.width, clip.height);
    cairo_restore(cr_);
    cairo_save(cr_);
    cairo_clip(cr_);
    ShowLayout(layout, at, color);
    cairo_restore(cr_);
  } else {
    ShowLayout(layout, at, color);
  }
  g_object_unref(layout);
}

void Canvas::TurnText(PointD origin, double angle) {
  if (!Finite(origin) || !std::isfinite(angle)) return;
  // Positions of later text are relative to origin; rotating by −angle turns positive angles
  // counter-clockwise on screen, so about π/2 makes text run upward from origin.
  cairo_matrix_init_translate(&text_matrix_, Safe(origin.x), Safe(origin.y));
  cairo_matrix_rotate(&text_matrix_, -angle);
}

void Canvas::ResetTurn() { cairo_matrix_init_identity(&text_matrix_); }

Argb PixelAt(cairo_surface_t* image, int x, int y) {
  // Returns 0 for non-image surfaces, other formats and points outside.
  if (!image || cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE) return 0;
  const cairo_format_t format = cairo_image_surface_get_format(image);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return 0;
  // Flushing makes pending drawing visible in the raw data.
  cairo_surface_flush(image);
  const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
  if (x < 0 || y < 0 || x >= w || y >= h) return 0;
  const unsigned char* row = cairo_image_surface_get_data(image) +
                             static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(image);
  std::uint32_t p;
  // Cairo keeps each pixel as a native 32-bit word, so memcpy into a uint32 gives 0xAARRGGBB;
  // RGB24 leaves the top byte unused, so it is forced opaque.
  std::memcpy(&p, row + 4 * x, 4);
  if (format == CAIRO_FORMAT_RGB24) return p | 0xFF000000;
  const std::uint32_t a = p >> 24;
  if (a == 0) return 0;
  // Channels are stored premultiplied; this divides by alpha with rounding. For a = 100 and a
  // stored 39, (39 · 255 + 50) / 100 = 99.
  const auto un = [a](std::uint32_t c) {
    return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a);
  };
  return (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
}

// The largest difference of any one channel, alpha included; 0xFF9BC29B against 0xFF9DC09B gives
// 2.
int ColorDistance(Argb a, Argb b) {
  int most = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    most = std::max(most, d < 0 ? -d : d);
  }
  return most;
}

// Loads the font to report the family actually chosen, which is the fallback when the named face
// is missing; an empty string when loading fails.
std::string FontFamilyUsed(const FontDesc& font) {
  PangoContext* ctx = NewContext();
  PangoFontDescription* desc = NewDescription(font);
  std::string family;
  if (PangoFont* f = pango_font_map_load_font(FontMap(), ctx, desc)) {
    PangoFontDescription* used = pango_font_describe(f);
    if (const char* name = pango_font_description_get_family(used)) family = name;
    pango_font_description_free(used);
    g_object_unref(f);
  }
  pango_font_description_free(desc);
  g_object_unref(ctx);
  return family;
}

}  // namespace graphics
