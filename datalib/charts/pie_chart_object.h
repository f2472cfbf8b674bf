// PieChart: the COM class behind IPieChart. The arithmetic of the drawing is in
// pie_layout.h; this class keeps the items and properties and calls the canvas.
#pragma once

#include <string>
#include <vector>

#include "common/object_tracker.h"
#include "graphics/control.h"
#include "tessaronlib/pie_chart.h"

namespace tessaronlib {

class PieChart : public graphics::ControlObject<PieChart, IPieChart> {
 public:
  PieChart();

  HRESULT Redraw() override;
  HRESULT get_DrawBorder(VARIANT_BOOL* out) override;
  HRESULT put_DrawBorder(VARIANT_BOOL draw) override;
  HRESULT AddItem(const std::string& name, double value, LONG draw_color) override;
  HRESULT get_Title(std::string* out) override;
  HRESULT put_Title(const std::string& title) override;
  HRESULT put_LegendFontSize(LONG points) override;
  HRESULT put_GraphFontSize(LONG points) override;

 protected:
  void Render(graphics::Canvas& canvas) override;

 private:
  struct PieItem {
    std::string name;
    double value;
    graphics::Argb draw_color;
  };

  ObjectTracker tracker_;
  std::vector<PieItem> items_;
  std::string title_;
  VARIANT_BOOL draw_border_ = static_cast<VARIANT_BOOL>(1);
  graphics::Argb background_ = graphics::kWhite;
  graphics::FontDesc legend_font_{"Arial", 8, graphics::kWeightRegular};
  graphics::FontDesc graph_font_{"Arial", 8, graphics::kWeightBold};
};

}  // namespace tessaronlib
