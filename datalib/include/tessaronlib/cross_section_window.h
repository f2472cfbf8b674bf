// ICrossSectionWindow: the control that draws a FlowData's channel cross-section (class
// CrossSectionWindow, kClsidCrossSectionWindow): the ground as a translucent green shape, a
// dotted grid, x and y axes with labels and titles, and a frame. Pages create it and hand it a
// FlowData; a left click raises OnMClick. The control renders only when marked dirty (by
// Redraw, Font put and a new size) and paints its cached drawing otherwise; hosts show it
// through IControlView (graphics/control.h).
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/dispatch_table.h"
#include "graphics/font.h"
#include "tessaronlib/flow_data.h"

struct ICrossSectionWindow : IDispatch {
  static constexpr IID kIid = MakeGuid("{7116787C-1748-458D-B419-2F1AF97B73E8}");

  // dispid 1001. The drawn FlowData (get hands out a reference; null detaches). Not redrawn.
  virtual HRESULT get_FlowData(IFlowData** out) = 0;
  virtual HRESULT put_FlowData(IFlowData* flow_data) = 0;
  // dispid 1002. Marks the control dirty and asks its host to paint it.
  virtual HRESULT Redraw() = 0;
  // dispids 1003, 1004. The axis titles (at most 255 characters are kept).
  virtual HRESULT put_XTitle(const std::string& title) = 0;
  virtual HRESULT put_YTitle(const std::string& title) = 0;
  // dispid 1005. The unit the axes count in ("m" at first); give the FlowData the same unit,
  // since the ground is drawn from its getters. Put takes the conversion from "m" (scale
  // only); a name that does not convert from "m" is E_INVALIDARG and changes nothing.
  virtual HRESULT get_DistanceUnit(std::string* out) = 0;
  virtual HRESULT put_DistanceUnit(const std::string& unit) = 0;
  // dispid 1006. Whether the outline of the control is black (TRUE at first) or white.
  virtual HRESULT get_DrawBorder(VARIANT_BOOL* out) = 0;
  virtual HRESULT put_DrawBorder(VARIANT_BOOL draw) = 0;
  // dispid 1007. The height in pixels of the x-axis band (50 at first).
  virtual HRESULT get_XAxisSize(LONG* out) = 0;
  virtual HRESULT put_XAxisSize(LONG size) = 0;
  // dispid 1008. The width in pixels of the y-axis band (50 at first).
  virtual HRESULT get_YAxisSize(LONG* out) = 0;
  virtual HRESULT put_YAxisSize(LONG size) = 0;
  // dispid 1009. The font of labels and titles ("Arial", 7 points, weight 300 at first). Put
  // hands the new font to both axes and redraws; a null font is E_POINTER, the old one kept.
  virtual HRESULT get_Font(IFontDisp** out) = 0;
  virtual HRESULT put_Font(IFontDisp* font) = 0;
};

// The control's events (the type library's _ICrossSectionWindowEvents). Sinks are called
// through IDispatch::Invoke; a sink's failure does not stop the others.
struct ICrossSectionWindowEvents : IDispatch {
  static constexpr IID kIid = MakeGuid("{1B0607A2-96AC-4101-93EE-12DF6B235C21}");

  // dispid 1. A left click: `button` 0, and the point in the control's client coordinates.
  virtual HRESULT OnMClick(LONG button, LONG x, LONG y) = 0;
};

const DispatchTable<ICrossSectionWindow>& GetDispatchTable(ICrossSectionWindow*);
