// Painting: a window that draws itself is handed a canvas whenever it must be painted, and a
// window's redrawing can be held back while several changes are made to it.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/window.h"

namespace ui {

struct Color {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Color&, const Color&) = default;
};

constexpr Color kBlack{0, 0, 0};
constexpr Color kWhite{255, 255, 255};

// What a painter draws with, in the window's client coordinates. Nothing outside the client
// area is drawn; an empty rectangle draws nothing.
class Canvas {
 public:
  // Fills `rect` with `color`.
  virtual void Fill(const Rect& rect, Color color) = 0;
  // A 1-pixel line in `color` along the inside of `rect`.
  virtual void Frame(const Rect& rect, Color color) = 0;
  // A 1-pixel sunken edge along the inside of `rect`: `top_left` on the top and left sides,
  // `bottom_right` on the bottom and right.
  virtual void Edge(const Rect& rect, Color top_left, Color bottom_right) = 0;
  // `text` on one line in `color` over what is there, from the left of `rect`, centred
  // vertically in it and clipped to it.
  virtual void Text(const Rect& rect, std::string_view text, Color color) = 0;
  // The toolkit's own close-button glyph, filling `rect`.
  virtual void CloseGlyph(const Rect& rect) = 0;

 protected:
  ~Canvas() = default;
};

class PaintListener {
 public:
  // Window `w` must be painted: draw its whole client area.
  virtual void OnPaint(WindowHandle w, Canvas& canvas) = 0;

 protected:
  ~PaintListener() = default;
};

class Painting {
 public:
  // `painter` draws the client area of `w` from now on (null: the toolkit's plain background).
  // The painter must outlive the window or be replaced by null first.
  virtual void SetPainter(WindowHandle w, PaintListener* painter) = 0;
  // Asks for `w` to be painted again soon, not before its updates are unlocked.
  virtual void Invalidate(WindowHandle w) = 0;
  // Holds back the redrawing of `w` and its children until a matching UnlockUpdates; locks
  // nest. Unlocking the last lock redraws what changed meanwhile.
  virtual void LockUpdates(WindowHandle w) = 0;
  virtual void UnlockUpdates(WindowHandle w) = 0;

 protected:
  ~Painting() = default;
};

// Holds the updates of a window locked for its lifetime, also when a call throws.
class UpdateLock {
 public:
  explicit UpdateLock(WindowHandle w);
  ~UpdateLock();
  UpdateLock(const UpdateLock&) = delete;
  UpdateLock& operator=(const UpdateLock&) = delete;

 private:
  WindowHandle window_;
};

}  // namespace ui
