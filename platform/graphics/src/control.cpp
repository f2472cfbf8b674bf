/*
 * ControlView keeps its last rendering as a cairo image surface and paints copies of it.
 * Invalidate marks the view dirty and tells the sink; Paint renders again only when dirty and
 * rendering is allowed, and clears the dirty flag either way. PaintToPng and PaintToSvg run a
 * paint callback on a new surface and gather the encoded bytes through Append.
 */
#include "graphics/control.h"

#include <algorithm>
#include <utility>

#include "drawing_calls.h"

namespace graphics {

namespace {
constexpr LONG kMaxExtent = 32767;  // the largest image cairo makes
}

ControlView::~ControlView() {
  if (cache_) cairo_surface_destroy(cache_);
}

bool ControlView::SetExtent(LONG width, LONG height) {
  // Out-of-range sizes are refused and the old extent kept.
  if (width < 1 || height < 1 || width > kMaxExtent || height > kMaxExtent) return false;
  width_ = width;
  height_ = height;
  return true;
}

void ControlView::Invalidate() {
  dirty_ = true;
  if (sink_) sink_->OnViewChange();
}

HRESULT ControlView::Paint(cairo_t* target, bool can_render,
                           const std::function<void(Canvas&)>& render) {
  if (!target) return E_POINTER;
  HRESULT hr = S_OK;
  if (dirty_ && can_render) {
    // The old cache goes before rendering, so a failed canvas leaves no cache and nothing is
    // painted.
    if (cache_) cairo_surface_destroy(std::exchange(cache_, nullptr));
    Canvas canvas(width_, height_);
    if (canvas.ok()) {
      render(canvas);
      cairo_surface_flush(canvas.surface());
      // The extra reference keeps the image after the Canvas destructor drops its own.
      cache_ = cairo_surface_reference(canvas.surface());
    } else {
      hr = E_OUTOFMEMORY;
    }
  }
  // Cleared even when rendering was not allowed, so the last drawing shows until the next
  // Invalidate.
  dirty_ = false;
  if (!cache_) return hr;
  // A plain copy of the cache into the extent's rectangle.
  const int w = std::min(width_, cairo_image_surface_get_width(cache_));
  const int h = std::min(height_, cairo_image_surface_get_height(cache_));
  cairo_save(target);
  cairo_rectangle(target, 0, 0, w, h);
  cairo_clip(target);
  // SOURCE replaces the target's pixels, alpha included, instead of blending over them.
  cairo_set_operator(target, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(target, cache_, 0, 0);
  cairo_paint(target);
  cairo_restore(target);
  return hr;
}

namespace {

// The closure is the std::string receiving the bytes; appending always reports success.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

HRESULT PaintToPng(int width, int height, const std::function<HRESULT(cairo_t*)>& paint,
                   std::string* png) {
  if (!png) return E_POINTER;
  png->clear();
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(image);
  // paint runs only on a working context.
  HRESULT hr = cairo_status(cr) == CAIRO_STATUS_SUCCESS ? paint(cr) : E_OUTOFMEMORY;
  cairo_destroy(cr);
  if (SUCCEEDED(hr) &&
      cairo_surface_write_to_png_stream(image, &Append, png) != CAIRO_STATUS_SUCCESS) {
    // No partial PNG is left behind.
    png->clear();
    hr = E_FAIL;
  }
  cairo_surface_destroy(image);
  return hr;
}

HRESULT PaintToSvg(int width, int height, const std::function<HRESULT(cairo_t*)>& paint,
                   std::string* svg) {
  if (!svg) return E_POINTER;
  svg->clear();
  std::string out;
  cairo_surface_t* surface = cairo_svg_surface_create_for_stream(&Append, &out, width, height);
  cairo_t* cr = cairo_create(surface);
  HRESULT hr = cairo_status(cr) == CAIRO_STATUS_SUCCESS ? paint(cr) : E_OUTOFMEMORY;
  cairo_destroy(cr);
  // Finishing writes out the SVG before its status is checked and before out is handed over; on
  // failure svg stays empty.
  cairo_surface_finish(surface);
  if (SUCCEEDED(hr) && cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) hr = E_FAIL;
  cairo_surface_destroy(surface);
  if (SUCCEEDED(hr)) *svg = std::move(out);
  return hr;
}

}  // namespace graphics
