// PieChart: items, properties and the rendering of legend and pie.
#include "charts/pie_chart_object.h"

#include <cmath>

#include "charts/pie_layout.h"

namespace tessaronlib {
namespace {

// Source name given to the object tracker.
constexpr const char* kSource = "TessaronLib.PieChart";

}  // namespace

PieChart::PieChart() : tracker_(kSource) {}

HRESULT PieChart::Redraw() {
  Invalidate();
  return S_OK;
}

HRESULT PieChart::get_DrawBorder(VARIANT_BOOL* out) {
  if (!out) return E_POINTER;
  *out = draw_border_;
  return S_OK;
}

HRESULT PieChart::put_DrawBorder(VARIANT_BOOL draw) {
  draw_border_ = draw;
  return S_OK;
}

// Items are only appended: duplicates and any value are accepted, and nothing is redrawn. The LONG
// colour is reinterpreted as an Argb.
HRESULT PieChart::AddItem(const std::string& name, double value, LONG draw_color) {
  items_.push_back({name, value, static_cast<graphics::Argb>(draw_color)});
  return S_OK;
}

HRESULT PieChart::get_Title(std::string* out) {
  if (!out) return E_POINTER;
  *out = title_;
  return S_OK;
}

HRESULT PieChart::put_Title(const std::string& title) {
  title_ = title;
  return S_OK;
}

// Only the point size changes; the rest of the font description stays.
HRESULT PieChart::put_LegendFontSize(LONG points) {
  legend_font_.size_points = points;
  return S_OK;
}

HRESULT PieChart::put_GraphFontSize(LONG points) {
  graph_font_.size_points = points;
  return S_OK;
}

void PieChart::Render(graphics::Canvas& canvas) {
  using graphics::kBlack;
  const graphics::Pen pen{};
  const int w = canvas.width(), h = canvas.height();
  canvas.FillPixels(0, 0, w, h, background_);

  // The legend.
  std::vector<graphics::TextSize> measured{canvas.MeasureText(title_, legend_font_)};
  for (const auto& item : items_) measured.push_back(canvas.MeasureText(item.name, legend_font_));
  const charts::Legend legend = charts::LayOutLegend(w, measured);
  canvas.FillRectangle(charts::ToRect(legend.box), graphics::kWhite);
  canvas.StrokeRectangle(charts::ToRect(legend.box), pen);
  canvas.DrawText(title_, legend_font_, legend.title_at, kBlack);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const auto& row = legend.rows[i];
    canvas.DrawText(items_[i].name, legend_font_, row.name_at, kBlack);
    canvas.FillRectangle(charts::ToRect(row.swatch), items_[i].draw_color);
    canvas.StrokeRectangle(charts::ToRect(row.swatch), pen);
  }

  // The pie, when there is room for it and its total is a number.
  const charts::PieSquare pie = charts::LayOutPie(w, h, legend.d);
  std::vector<double> values;
  for (const auto& item : items_) values.push_back(item.value);
  // An empty square or a non-finite total skips all slices and the outline.
  if (pie.empty() || !std::isfinite(charts::PieTotal(values))) return;
  const graphics::RectD square{static_cast<double>(pie.left), static_cast<double>(pie.top),
                               static_cast<double>(pie.diameter),
                               static_cast<double>(pie.diameter)};
  // Each slice names its item, whose colour fills it. A label is centred on label_centre by
  // subtracting half its measured size.
  for (const charts::Slice& s : charts::PieSlices(values, pie)) {
    canvas.FillPie(square, s.start, s.sweep, items_[s.item].draw_color);
    canvas.StrokePie(square, s.start, s.sweep, pen);
    if (!s.labelled) continue;
    const graphics::TextSize size = canvas.MeasureText(s.label, graph_font_);
    canvas.DrawText(
        s.label, graph_font_,
        graphics::PointD{s.label_centre.x - size.width / 2, s.label_centre.y - size.height / 2},
        kBlack);
  }
  // The outline circle is drawn last, over the slice edges.
  canvas.StrokeEllipse(square, pen);
}

}  // namespace tessaronlib
