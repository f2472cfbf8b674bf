// IPieChart: the control that draws a pie chart of named values with a legend (class
// PieChart, kClsidPieChart). Pages add items and call Redraw; the control renders only when
// marked dirty (by Redraw and a new size) and paints its cached drawing otherwise; hosts show
// it through IControlView (graphics/control.h).
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/dispatch_table.h"
#include "tessaronlib/type_library.h"

struct IPieChart : IDispatch {
  static constexpr IID kIid = MakeGuid("{0FBBD7A0-3532-43BE-A856-E4F96899B737}");

  // dispid 1. Marks the control dirty and asks its host to paint it.
  virtual HRESULT Redraw() = 0;
  // dispid 2. A flag kept for pages (1 at first); the drawing does not use it.
  virtual HRESULT get_DrawBorder(VARIANT_BOOL* out) = 0;
  virtual HRESULT put_DrawBorder(VARIANT_BOOL draw) = 0;
  // dispid 3. Appends an item: its name, value and colour (ARGB as given: an alpha of 0 draws
  // an invisible slice). Not redrawn. A value that is not finite is listed in the legend but
  // left out of the total and the pie.
  virtual HRESULT AddItem(const std::string& name, double value, LONG draw_color) = 0;
  // dispid 4. The legend's heading.
  virtual HRESULT get_Title(std::string* out) = 0;
  virtual HRESULT put_Title(const std::string& title) = 0;
  // dispid 5. The size in points of the title and the item names (8 at first, regular); at 0
  // and below they are not drawn.
  virtual HRESULT put_LegendFontSize(LONG points) = 0;
  // dispid 6. The size in points of the percentage labels (8 at first, bold); at 0 and below
  // they are not drawn.
  virtual HRESULT put_GraphFontSize(LONG points) = 0;
};

const DispatchTable<IPieChart>& GetDispatchTable(IPieChart*);
