// The desktop toolkit's painting: a window with a painter draws its client area with cairo
// and Pango when GTK draws it, under the child windows; locked windows wait to be drawn.
#include <pango/pangocairo.h>

#include "desktop_toolkit.h"

namespace ui::gtk {
namespace {

// Channels run 0 to 255 and are scaled to cairo's 0 to 1 range, e.g. a red of 255 becomes 1.0.
void SetColor(cairo_t* cr, Color c) {
  cairo_set_source_rgb(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0);
}

// Draws straight onto the cairo context GTK hands a draw handler, for the span of one OnPaint
// call; every method ignores rectangles with zero or negative width or height.
class CairoCanvas final : public Canvas {
 public:
  CairoCanvas(cairo_t* cr, GtkWidget* widget) : cr_(cr), widget_(widget) {}

  void Fill(const Rect& r, Color color) override {
    if (r.width <= 0 || r.height <= 0) return;
    SetColor(cr_, color);
    cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
    cairo_fill(cr_);
  }
  void Frame(const Rect& r, Color color) override {
    if (r.width <= 0 || r.height <= 0) return;
    SetColor(cr_, color);
    cairo_set_line_width(cr_, 1);
    // The half-pixel offset puts the 1-pixel line on pixel centres inside r, e.g. x 10 and width 5
    // stroke from 10.5 to 14.5, covering pixels 10 through 14.
    cairo_rectangle(cr_, r.x + 0.5, r.y + 0.5, r.width - 1, r.height - 1);
    cairo_stroke(cr_);
  }
  void Edge(const Rect& r, Color top_left, Color bottom_right) override {
    if (r.width <= 0 || r.height <= 0) return;
    cairo_set_line_width(cr_, 1);
    // A bevel along the same inner pixels as Frame: left and top edges in top_left, then right and
    // bottom in bottom_right.
    const double left = r.x + 0.5, top = r.y + 0.5;
    const double right = r.x + r.width - 0.5, bottom = r.y + r.height - 0.5;
    SetColor(cr_, top_left);
    cairo_move_to(cr_, left, bottom);
    cairo_line_to(cr_, left, top);
    cairo_line_to(cr_, right, top);
    cairo_stroke(cr_);
    SetColor(cr_, bottom_right);
    cairo_move_to(cr_, right, top);
    cairo_line_to(cr_, right, bottom);
    cairo_line_to(cr_, left, bottom);
    cairo_stroke(cr_);
  }
  void Text(const Rect& r, std::string_view text, Color color) override {
    if (r.width <= 0 || r.height <= 0) return;
    // The clip keeps the text inside r; save and restore drop the clip again afterwards.
    cairo_save(cr_);
    cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
    cairo_clip(cr_);
    PangoLayout* layout = gtk_widget_create_pango_layout(widget_, nullptr);
    // Text that is no valid UTF-8 shows each bad byte as U+FFFD.
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    pango_layout_set_text(layout, valid, -1);
    g_free(valid);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    SetColor(cr_, color);
    // Centred vertically: r.height 20 with a text height of 14 starts at r.y + 3; text taller than
    // r starts above it and is clipped.
    cairo_move_to(cr_, r.x, r.y + (r.height - height) / 2.0);
    pango_cairo_show_layout(cr_, layout);
    g_object_unref(layout);
    cairo_restore(cr_);
  }
  void CloseGlyph(const Rect& r) override {
    if (r.width <= 0 || r.height <= 0) return;
    // The icon is square, sized to the smaller side and centred, e.g. a 20 by 16 rect gets a
    // 16-pixel icon shifted 2 to the right.
    const int size = std::min(r.width, r.height);
    GdkPixbuf* icon =
        gtk_icon_theme_load_icon(gtk_icon_theme_get_default(), "window-close-symbolic", size,
                                 GTK_ICON_LOOKUP_FORCE_SIZE, nullptr);
    if (icon) {
      gdk_cairo_set_source_pixbuf(cr_, icon, r.x + (r.width - size) / 2.0,
                                  r.y + (r.height - size) / 2.0);
      cairo_paint(cr_);
      g_object_unref(icon);
      return;
    }
    // Without the icon theme, a cross.
    SetColor(cr_, kBlack);
    cairo_set_line_width(cr_, 1.5);
    // The cross is inset 4 pixels from each corner of r.
    cairo_move_to(cr_, r.x + 4, r.y + 4);
    cairo_line_to(cr_, r.x + r.width - 4, r.y + r.height - 4);
    cairo_move_to(cr_, r.x + r.width - 4, r.y + 4);
    cairo_line_to(cr_, r.x + 4, r.y + r.height - 4);
    cairo_stroke(cr_);
  }

 private:
  cairo_t* cr_;
  GtkWidget* widget_;
};

}  // namespace

void DesktopToolkit::SetPainter(WindowHandle w, PaintListener* painter) {
  Win* win = Find(w);
  if (!win || !win->client_area) return;
  // The draw handler is connected when a painter is set on a window that has none; OnDraw returns
  // early while the painter is null.
  if (!win->painter && painter) {
    g_signal_connect(win->client_area, "draw", G_CALLBACK(&DesktopToolkit::OnDraw), this);
  }
  win->painter = painter;
  gtk_widget_queue_draw(win->client_area);
}

gboolean DesktopToolkit::OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self) {
  auto* t = static_cast<DesktopToolkit*>(self);
  // The layout's own window, not a child's that shares the widget.
  if (!gtk_cairo_should_draw_window(cr, gtk_layout_get_bin_window(GTK_LAYOUT(widget)))) {
    return FALSE;
  }
  const WindowHandle w = t->WindowOfWidget(widget);
  Win* win = t->Find(w);
  if (!win || !win->painter) return FALSE;
  // While updates are locked the draw is skipped and remembered, and UnlockUpdates requests it
  // again when the last lock is released.
  if (win->lock_depth > 0) {
    win->paint_pending = true;
  } else {
    CairoCanvas canvas(cr, widget);
    win->painter->OnPaint(w, canvas);
  }
  return FALSE;  // the child windows draw over it
}

void DesktopToolkit::Invalidate(WindowHandle w) {
  Win* win = Find(w);
  if (!win) return;
  if (win->lock_depth > 0) {
    win->paint_pending = true;
    return;
  }
  // A window without a client area redraws its outer widget instead.
  if (GtkWidget* widget = win->client_area ? win->client_area : win->outer)
    gtk_widget_queue_draw(widget);
}

void DesktopToolkit::LockUpdates(WindowHandle w) {
  if (Win* win = Find(w)) ++win->lock_depth;
}

void DesktopToolkit::UnlockUpdates(WindowHandle w) {
  Win* win = Find(w);
  // Unbalanced unlocks are ignored, and only the unlock that brings the depth to zero repaints,
  // once, however many invalidations were held: two locks need two unlocks.
  if (!win || win->lock_depth == 0 || --win->lock_depth > 0) return;
  if (std::exchange(win->paint_pending, false)) Invalidate(w);
}

// ---- Tab strips: sides and height ----

void DesktopToolkit::DoSetTabSide(Record& strip) {
  // Tabs go to the bottom only for TabSide::kBottom; every other side puts them on top.
  gtk_notebook_set_tab_pos(GTK_NOTEBOOK(static_cast<Win&>(strip).outer),
                           strip.tab_side == TabSide::kBottom ? GTK_POS_BOTTOM : GTK_POS_TOP);
}

int DesktopToolkit::PreferredHeight(WindowHandle strip) const {
  const Win* win = Find(strip, Role::kTabStrip);
  if (!win) return 0;
  int minimum = 0, natural = 0;
  gtk_widget_get_preferred_height(win->outer, &minimum, &natural);
  // The larger of the minimum and natural heights, or 0 for a handle that is not a tab strip.
  return std::max(minimum, natural);
}

}  // namespace ui::gtk
