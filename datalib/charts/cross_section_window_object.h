// CrossSectionWindow: the COM class behind ICrossSectionWindow. The arithmetic of the
// drawing is in cross_section_layout.h, the axes in chart_axes.h; this class reads the
// FlowData, keeps the properties and calls the canvas.
#pragma once

#include <string>

#include "base/units.h"
#include "charts/chart_axes.h"
#include "charts/cross_section_layout.h"
#include "com/connection_point.h"
#include "common/object_tracker.h"
#include "graphics/control.h"
#include "tessaronlib/cross_section_window.h"

namespace tessaronlib {

class CrossSectionWindow : public graphics::ControlObject<CrossSectionWindow, ICrossSectionWindow,
                                                          ConnectionPointContainer> {
 public:
  CrossSectionWindow();
  // Creates the unit manager with the unit "m" and the default font; fails without the
  // Base library's units.
  HRESULT FinalConstruct();

  HRESULT get_FlowData(IFlowData** out) override;
  HRESULT put_FlowData(IFlowData* flow_data) override;
  HRESULT Redraw() override;
  HRESULT put_XTitle(const std::string& title) override;
  HRESULT put_YTitle(const std::string& title) override;
  HRESULT get_DistanceUnit(std::string* out) override;
  HRESULT put_DistanceUnit(const std::string& unit) override;
  HRESULT get_DrawBorder(VARIANT_BOOL* out) override;
  HRESULT put_DrawBorder(VARIANT_BOOL draw) override;
  HRESULT get_XAxisSize(LONG* out) override;
  HRESULT put_XAxisSize(LONG size) override;
  HRESULT get_YAxisSize(LONG* out) override;
  HRESULT put_YAxisSize(LONG size) override;
  HRESULT get_Font(IFontDisp** out) override;
  HRESULT put_Font(IFontDisp* font) override;

  // Raises OnMClick(button, x, y) on every connected sink; S_OK, or the last sink's failure.
  HRESULT Fire_OnMClick(LONG button, LONG x, LONG y);

 protected:
  void Render(graphics::Canvas& canvas) override;
  bool CanRender() override { return flow_data_ != nullptr; }
  HRESULT OnLeftButtonDown(LONG x, LONG y) override { return Fire_OnMClick(0, x, y); }

 private:
  // The ground of the current geometry, from the FlowData's getters.
  charts::GroundShape Ground(const charts::SectionView& view, const charts::PixelRect& plot,
                             int width, int height);

  ObjectTracker tracker_;
  ComPtr<IFlowData> flow_data_;
  VARIANT_BOOL draw_border_ = VARIANT_TRUE;
  charts::CrossSectionLayout layout_;
  LONG x_axis_size_ = 50;
  LONG y_axis_size_ = 50;
  charts::AxisRanges ranges_;
  charts::CXAxis x_axis_;
  charts::CYAxis y_axis_;
  double unit_scale_ = 1.0;  // metres into the distance unit (its offset is not applied)
  ComPtr<IUnitManager> unit_manager_;
  ComPtr<IUnit> metre_;
  ComPtr<IUnit> unit_;
  charts::SectionView view_;
  ComPtr<IFontDisp> font_;
  ConnectionPoint* events_;  // owned by the container
};

}  // namespace tessaronlib
