// Controls: objects that pages embed and the program shows. A control draws into a cached
// surface of its extent only when it was marked dirty, and a paint copies that cache; the
// host learns of a needed repaint through its view sink and forwards left clicks in client
// coordinates.
//
//   class Chart : public graphics::ControlObject<Chart, IChart> {
//     void Render(graphics::Canvas& canvas) override;  // draws the whole picture
//   };
#pragma once

#include <cairo.h>

#include <functional>
#include <string>

#include "com/error_info.h"
#include "com/object.h"
#include "graphics/canvas.h"

// The host's side of a control's view: told when the control wants to be painted again.
struct IViewChangeSink : IUnknown {
  static constexpr IID kIid = MakeGuid("{7A3F1C52-6E2B-4D8A-9C41-0B5E7D2F8A16}");
  virtual void OnViewChange() = 0;
};

// What a host does with a control.
struct IControlView : IUnknown {
  static constexpr IID kIid = MakeGuid("{7A3F1C53-6E2B-4D8A-9C41-0B5E7D2F8A16}");

  // The control's size in pixels, 1 … 32767 each (E_INVALIDARG otherwise, nothing changed);
  // a new size marks it dirty and asks the host to paint. 100 × 100 at first.
  virtual HRESULT SetExtent(LONG width, LONG height) = 0;
  virtual HRESULT GetExtent(LONG* width, LONG* height) = 0;
  // Paints the control at the origin of `target`, within its extent: renders the cache
  // first when the control is dirty (and has what it draws), then copies the cache. Clears
  // the dirty flag. Before the first rendering nothing is painted.
  virtual HRESULT Paint(cairo_t* target) = 0;
  // Paints onto a new transparent image of the extent and answers it as PNG bytes, or as an
  // SVG document that shows the same image.
  virtual HRESULT PaintPng(std::string* png) = 0;
  virtual HRESULT PaintSvg(std::string* svg) = 0;
  // A left button press at the client point (x, y); answers what the control's handling of
  // it answers (the result of the event it raises, S_OK when it raises none).
  virtual HRESULT LeftButtonDown(LONG x, LONG y) = 0;
  // The host's sink for repaint requests; null detaches it. The control holds a reference.
  virtual HRESULT SetViewChangeSink(IViewChangeSink* sink) = 0;
};

// Told by a control's container of changed properties; controls offer a connection point
// for it.
struct IPropertyNotifySink : IUnknown {
  static constexpr IID kIid = MakeGuid("{9BFBBC02-EFF1-101A-84ED-00AA00686F13}");
  virtual HRESULT OnChanged(DISPID id) = 0;
  virtual HRESULT OnRequestEdit(DISPID id) = 0;
};

namespace graphics {

// The state every control shares: extent, dirty flag, cached surface and the host's sink.
class ControlView {
 public:
  ControlView() = default;
  ~ControlView();
  ControlView(const ControlView&) = delete;
  ControlView& operator=(const ControlView&) = delete;

  bool SetExtent(LONG width, LONG height);  // false out of range
  int width() const { return width_; }
  int height() const { return height_; }
  bool dirty() const { return dirty_; }
  // Sets the dirty flag and asks the host to paint.
  void Invalidate();
  void SetSink(IViewChangeSink* sink) { sink_ = sink; }

  // The paint of IControlView: `render` draws a fresh canvas of the extent when the
  // control is dirty and `can_render`. E_OUTOFMEMORY when no canvas can be made (the
  // cache is then dropped).
  HRESULT Paint(cairo_t* target, bool can_render, const std::function<void(Canvas&)>& render);

 private:
  int width_ = 100, height_ = 100;
  bool dirty_ = true;
  cairo_surface_t* cache_ = nullptr;
  ComPtr<IViewChangeSink> sink_;
};

// Paints through `paint` onto an image or SVG surface of `width` × `height` and answers the
// PNG bytes or the SVG document.
HRESULT PaintToPng(int width, int height, const std::function<HRESULT(cairo_t*)>& paint,
                   std::string* png);
HRESULT PaintToSvg(int width, int height, const std::function<HRESULT(cairo_t*)>& paint,
                   std::string* svg);

// The COM side of a control with the dual interface `Primary` (and `Others`): IControlView
// over a ControlView. The derived class draws in Render, may refuse to draw in CanRender,
// and handles clicks in OnLeftButtonDown.
template <class Derived, class Primary, class... Others>
class ControlObject : public DualObject<Derived, Primary, IControlView, Others...> {
 public:
  HRESULT SetExtent(LONG width, LONG height) override {
    if (!view_.SetExtent(width, height)) return E_INVALIDARG;
    view_.Invalidate();
    return S_OK;
  }
  HRESULT GetExtent(LONG* width, LONG* height) override {
    if (!width || !height) return E_POINTER;
    *width = view_.width();
    *height = view_.height();
    return S_OK;
  }
  HRESULT Paint(cairo_t* target) override {
    return ComBoundary(IControlView::kIid, "control", [&] {
      return view_.Paint(target, CanRender(), [this](Canvas& c) { Render(c); });
    });
  }
  HRESULT PaintPng(std::string* png) override {
    return PaintToPng(
        view_.width(), view_.height(), [this](cairo_t* t) { return Paint(t); }, png);
  }
  HRESULT PaintSvg(std::string* svg) override {
    return PaintToSvg(
        view_.width(), view_.height(), [this](cairo_t* t) { return Paint(t); }, svg);
  }
  HRESULT LeftButtonDown(LONG x, LONG y) override { return OnLeftButtonDown(x, y); }
  HRESULT SetViewChangeSink(IViewChangeSink* sink) override {
    view_.SetSink(sink);
    return S_OK;
  }

 protected:
  // Draws the whole picture on a fresh transparent canvas of the extent.
  virtual void Render(Canvas& canvas) = 0;
  // Whether a dirty control renders on its next paint (else it shows its last cache).
  virtual bool CanRender() { return true; }
  virtual HRESULT OnLeftButtonDown(LONG, LONG) { return S_OK; }
  // Sets the dirty flag and asks the host to paint: what Redraw does.
  void Invalidate() { view_.Invalidate(); }

 private:
  ControlView view_;
};

}  // namespace graphics
