/*
 * Tests the rendering cache through TestChart, whose frame colour encodes how many times it has
 * rendered (0xFF000001 after the first), so a painted pixel shows which rendering was used. Host
 * counts view-change notifications and Painted paints the view into a fresh image. The tests check
 * when rendering happens, the extent limits, painting with rendering disabled, and the PNG and SVG
 * output.
 */
#include "graphics/control.h"

#include <gtest/gtest.h>

#include <cstring>

namespace graphics {
namespace {

struct ITestChart : IDispatch {
  static constexpr IID kIid = MakeGuid("{5E1D7A40-2C3B-4F6A-8D9E-0A1B2C3D4E5F}");
};
const DispatchTable<ITestChart>& GetDispatchTable(ITestChart*) {
  static const DispatchTable<ITestChart> table{};
  return table;
}

// Draws its extent's outline in a colour that changes with each rendering.
class TestChart : public ControlObject<TestChart, ITestChart> {
 public:
  int renders = 0;
  bool can_render = true;
  void Render(Canvas& c) override {
    ++renders;
    c.FillPixels(0, 0, c.width(), c.height(), kWhite);
    // The blue channel carries the render count.
    c.FramePixels(0, 0, c.width(), c.height(), 0xFF000000 | renders);
  }
  bool CanRender() override { return can_render; }
  void Redraw() { Invalidate(); }
};

class Host : public ComObject<Host, IViewChangeSink> {
 public:
  void OnViewChange() override { ++changes; }
  int changes = 0;
};

// An image the size of the chart's extent, painted by it.
struct Painted {
  explicit Painted(IControlView* v, int w = 0, int h = 0) {
    LONG cw = 0, ch = 0;
    v->GetExtent(&cw, &ch);
    // A zero width or height means the view's own extent.
    image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w ? w : cw, h ? h : ch);
    cairo_t* cr = cairo_create(image);
    hr = v->Paint(cr);
    cairo_destroy(cr);
  }
  ~Painted() { cairo_surface_destroy(image); }
  Argb At(int x, int y) const { return PixelAt(image, x, y); }
  cairo_surface_t* image;
  HRESULT hr;
};

TEST(Control, RendersOnlyWhenDirtyAndPaintsItsCache) {
  ComPtr<TestChart> chart(new TestChart);
  ComPtr<Host> host(new Host);
  EXPECT_EQ(chart->SetViewChangeSink(host.get()), S_OK);

  EXPECT_EQ(Painted(chart.get()).At(99, 99), 0xFF000001u);  // 100 × 100 at first
  // Still 0xFF000001: a clean view paints its cache without rendering.
  EXPECT_EQ(Painted(chart.get()).At(0, 0), 0xFF000001u);    // clean: the cache again
  EXPECT_EQ(chart->renders, 1);

  chart->Redraw();
  EXPECT_EQ(host->changes, 1);
  EXPECT_EQ(Painted(chart.get()).At(0, 0), 0xFF000002u);

  ASSERT_EQ(chart->SetExtent(40, 30), S_OK);
  // Changing the extent also notifies the host.
  EXPECT_EQ(host->changes, 2);
  {
    Painted p(chart.get(), 60, 60);  // a paint stays within the extent
    EXPECT_EQ(p.At(39, 29), 0xFF000003u);
    // Pixels outside the extent stay transparent 0, as created.
    EXPECT_EQ(p.At(40, 29), 0u);
    EXPECT_EQ(p.At(39, 30), 0u);
  }
  for (auto [w, h] : {std::pair{0, 10}, {10, -1}, {32768, 10}})
    EXPECT_EQ(chart->SetExtent(w, h), E_INVALIDARG);
  LONG w = 0, h = 0;
  chart->GetExtent(&w, &h);
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 30);
  EXPECT_EQ(chart->Paint(nullptr), E_POINTER);

  // A control that cannot render shows its last drawing, and its dirty flag clears.
  chart->can_render = false;
  chart->SetExtent(50, 50);
  // Not dirty-rendered: the 40 × 30 cache from the third rendering is shown.
  EXPECT_EQ(Painted(chart.get()).At(39, 29), 0xFF000003u);
  chart->can_render = true;
  // The earlier Paint cleared the dirty flag, so turning rendering back on brings no new
  // rendering.
  EXPECT_EQ(Painted(chart.get()).At(39, 29), 0xFF000003u);
  EXPECT_EQ(chart->renders, 3);

  chart->SetViewChangeSink(nullptr);
  chart->Redraw();
  // Without a sink, Redraw notifies nobody.
  EXPECT_EQ(host->changes, 3);
}

TEST(Control, NothingIsPaintedBeforeTheFirstRendering) {
  ComPtr<TestChart> chart(new TestChart);
  chart->can_render = false;
  // With no cache yet, the image stays transparent.
  EXPECT_EQ(Painted(chart.get()).At(0, 0), 0u);
  EXPECT_EQ(chart->renders, 0);
}

// Consumes the view; asking for more bytes than remain is a read error.
cairo_status_t ReadBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* rest = static_cast<std::string_view*>(closure);
  if (rest->size() < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, rest->data(), length);
  rest->remove_prefix(length);
  return CAIRO_STATUS_SUCCESS;
}

TEST(Control, PngBytesDecodeToThePaintedPixelsAndSvgShowsThem) {
  ComPtr<TestChart> chart(new TestChart);
  chart->SetExtent(30, 20);
  std::string png;
  ASSERT_EQ(chart->PaintPng(&png), S_OK);
  std::string_view rest = png;
  cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(&ReadBytes, &rest);
  ASSERT_EQ(cairo_surface_status(decoded), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(decoded), 30);
  EXPECT_EQ(cairo_image_surface_get_height(decoded), 20);
  const Painted painted(chart.get());
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x)
      ASSERT_EQ(PixelAt(decoded, x, y), painted.At(x, y)) << x << "," << y;
  cairo_surface_destroy(decoded);

  std::string svg;
  ASSERT_EQ(chart->PaintSvg(&svg), S_OK);
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("width=\"30\""), std::string::npos);
  EXPECT_NE(svg.find("image"), std::string::npos);
  // PNG, Painted and SVG all used the single rendering.
  EXPECT_EQ(chart->renders, 1);
  EXPECT_EQ(chart->PaintPng(nullptr), E_POINTER);
}

}  // namespace
}  // namespace graphics
