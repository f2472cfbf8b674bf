// Helpers shared by the charts' tests: painting a control and probing what it painted.
#pragma once

#include <gtest/gtest.h>

#include "graphics/canvas.h"
#include "graphics/control.h"

namespace tessaronlib::testing {

// Levels per channel left to anti-aliasing.
inline constexpr int kTolerance = 6;

// An image of a control's extent, painted by it.
class Painted {
 public:
  explicit Painted(IUnknown* control) {
    auto view = QueryAs<IControlView>(control);
    EXPECT_TRUE(view);
    LONG w = 0, h = 0;
    if (view) view->GetExtent(&w, &h);
    image_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(image_);
    hr_ = view ? view->Paint(cr) : E_NOINTERFACE;
    cairo_destroy(cr);
  }
  ~Painted() { cairo_surface_destroy(image_); }
  Painted(const Painted&) = delete;
  Painted& operator=(const Painted&) = delete;

  HRESULT hr() const { return hr_; }
  cairo_surface_t* image() const { return image_; }
  graphics::Argb At(int x, int y) const { return graphics::PixelAt(image_, x, y); }
  bool Is(int x, int y, graphics::Argb c) const {
    return graphics::ColorDistance(At(x, y), c) <= kTolerance;
  }
  // Whether some pixel of the block is darker than mid-grey (text, ticks, outlines).
  bool Ink(int x0, int y0, int x1, int y1) const { return Count(x0, y0, x1, y1, kDark) > 0; }
  // How many pixels of the block are within kTolerance of `c` (kDark: darker than mid-grey).
  int Count(int x0, int y0, int x1, int y1, graphics::Argb c) const {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += c == kDark ? Dark(At(x, y)) : Is(x, y, c);
    return n;
  }
  static constexpr graphics::Argb kDark = 0x00000001;

 private:
  static bool Dark(graphics::Argb c) {
    return ((c >> 16) & 0xFF) < 128 && ((c >> 8) & 0xFF) < 128 && (c & 0xFF) < 128;
  }

  cairo_surface_t* image_;
  HRESULT hr_;
};

}  // namespace tessaronlib::testing
