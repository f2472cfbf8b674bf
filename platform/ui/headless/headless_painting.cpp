// The headless toolkit's painting: what a painter draws is listed, never rendered.
#include "headless_window.h"

namespace ui {
namespace {

// Each call appends one PaintOp in call order, with the fields it has no value for left default,
// so tests can compare what was drawn.
class RecordingCanvas final : public Canvas {
 public:
  void Fill(const Rect& rect, Color color) override {
    ops.push_back({PaintOp::Kind::kFill, rect, color, {}, {}});
  }
  void Frame(const Rect& rect, Color color) override {
    ops.push_back({PaintOp::Kind::kFrame, rect, color, {}, {}});
  }
  void Edge(const Rect& rect, Color top_left, Color bottom_right) override {
    ops.push_back({PaintOp::Kind::kEdge, rect, top_left, bottom_right, {}});
  }
  void Text(const Rect& rect, std::string_view text, Color color) override {
    ops.push_back({PaintOp::Kind::kText, rect, color, {}, std::string(text)});
  }
  void CloseGlyph(const Rect& rect) override {
    ops.push_back({PaintOp::Kind::kCloseGlyph, rect, {}, {}, {}});
  }
  std::vector<PaintOp> ops;
};

}  // namespace

// Setting a painter neither paints nor counts an invalidation.
void Headless::SetPainter(WindowHandle w, PaintListener* painter) {
  if (Window* win = Find(w)) win->painter = painter;
}

// Only counted; nothing repaints until PaintNow.
void Headless::Invalidate(WindowHandle w) {
  if (Window* win = Find(w)) ++win->invalidations;
}

void Headless::LockUpdates(WindowHandle w) {
  if (Window* win = Find(w)) ++win->lock_depth;
}

void Headless::UnlockUpdates(WindowHandle w) {
  // Unlocking at depth 0 is ignored, so the depth never goes negative.
  if (Window* win = Find(w); win && win->lock_depth > 0) --win->lock_depth;
}

// Runs the painter at once on a fresh canvas and returns its ops; no window or no painter gives an
// empty list.
std::vector<PaintOp> Headless::PaintNow(WindowHandle w) {
  const Window* win = Find(w);
  if (!win || !win->painter) return {};
  RecordingCanvas canvas;
  win->painter->OnPaint(w, canvas);
  return std::move(canvas.ops);
}

int Headless::InvalidationsOf(WindowHandle w) const {
  const Window* win = Find(w);
  return win ? win->invalidations : 0;
}

int Headless::UpdateLockDepth(WindowHandle w) const {
  const Window* win = Find(w);
  return win ? win->lock_depth : 0;
}

}  // namespace ui
