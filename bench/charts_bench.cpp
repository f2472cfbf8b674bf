// The chart controls at full size: a cross-section of 1,000 irregular points and a pie of 20
// items rendered at 800 × 600 (Redraw, then a paint that renders), beside a clean paint that
// only copies the cached drawing, and the PNG a host would serve.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "com/runtime.h"
#include "graphics/control.h"
#include "tessaronlib/cross_section_window.h"
#include "tessaronlib/pie_chart.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

// An image the controls paint onto, as a host's window would be.
struct Target {
  // Wraps an 800 × 600 ARGB32 image and a cairo context drawing on it; the destructor releases the
  // context before the surface it draws on.
  Target()
      : image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight)),
        cr(cairo_create(image)) {}
  ~Target() {
    cairo_destroy(cr);
    cairo_surface_destroy(image);
  }
  cairo_surface_t* image;
  cairo_t* cr;
};

// Builds 1,000 points with x from 0 to 49.95 in steps of 0.05; y falls from 10 at both ends to
// about 0 at t = 0.5, plus a 0.3 ripple that makes the line irregular.
ComPtr<ICrossSectionWindow> Section() {
  auto fd = CreateComObject<IFlowData>(tessaronlib::kClsidFlowData);
  fd->put_GeometryType(0);
  for (LONG i = 0; i < 1000; ++i) {
    const double t = i / 999.0;
    // Each point is inserted at index i before PutPoint fills it.
    fd->InsertPoint(i);
    fd->PutPoint(
        i, "", i * 0.05,
        10.0 - 10.0 * std::sqrt(std::sin(3.14159265358979 * t)) + 0.3 * std::sin(i * 0.37));
  }
  auto window = CreateComObject<ICrossSectionWindow>(tessaronlib::kClsidCrossSectionWindow);
  window->put_FlowData(fd.get());
  window->put_XTitle("Distance (m)");
  window->put_YTitle("Elevation (m)");
  QueryAs<IControlView>(window.get())->SetExtent(kWidth, kHeight);
  return window;
}

// Gives each of 20 items a value of 1 + (i·7) mod 11, so values run from 1 to 11; for example, i =
// 2 gives 4.
ComPtr<IPieChart> Pie() {
  auto pie = CreateComObject<IPieChart>(tessaronlib::kClsidPieChart);
  pie->put_Title("Residuals by group");
  for (int i = 0; i < 20; ++i) {
    pie->AddItem("Group " + std::to_string(i + 1), 1.0 + (i * 7) % 11,
                 static_cast<LONG>(0xFF000000u | (i * 0x0B3A71u)));
  }
  QueryAs<IControlView>(pie.get())->SetExtent(kWidth, kHeight);
  return pie;
}

// Redraw before each Paint means every timed paint renders the chart again, not the cached
// drawing; a failed paint ends the run with an error.
template <class Chart>
void Render(benchmark::State& state, const ComPtr<Chart>& chart) {
  auto view = QueryAs<IControlView>(chart.get());
  Target target;
  for (auto _ : state) {
    chart->Redraw();
    if (FAILED(view->Paint(target.cr))) state.SkipWithError("paint failed");
  }
}

template <class Chart>
void CleanPaint(benchmark::State& state, const ComPtr<Chart>& chart) {
  auto view = QueryAs<IControlView>(chart.get());
  Target target;
  // This untimed first paint fills the cache, so the timed paints only copy it.
  view->Paint(target.cr);
  for (auto _ : state) view->Paint(target.cr);
}

void BM_RenderSection1000Points(benchmark::State& state) { Render(state, Section()); }
void BM_CleanPaintSection(benchmark::State& state) { CleanPaint(state, Section()); }
void BM_RenderPie20Items(benchmark::State& state) { Render(state, Pie()); }
void BM_CleanPaintPie(benchmark::State& state) { CleanPaint(state, Pie()); }

void BM_SectionPng(benchmark::State& state) {
  auto view = QueryAs<IControlView>(Section().get());
  std::string png;
  // An untimed first call makes the PNG; the counter reports the size of the last one.
  view->PaintPng(&png);
  for (auto _ : state) view->PaintPng(&png);
  state.counters["bytes"] = static_cast<double>(png.size());
}

// Renders are reported in milliseconds and clean paints in microseconds, matching their scale.
BENCHMARK(BM_RenderSection1000Points)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CleanPaintSection)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderPie20Items)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CleanPaintPie)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SectionPng)->Unit(benchmark::kMillisecond);

}  // namespace
