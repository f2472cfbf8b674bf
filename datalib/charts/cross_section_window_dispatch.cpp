// The dispatch face of ICrossSectionWindow, with the interface's dispatch identifiers.
#include "tessaronlib/cross_section_window.h"

// Each property uses one DISPID for both its getter and its putter. XTitle and YTitle have only
// putters, and Redraw is a method. The table is a function-local static, built on the first call.
const DispatchTable<ICrossSectionWindow>& GetDispatchTable(ICrossSectionWindow*) {
  using I = ICrossSectionWindow;
  static const DispatchTable<ICrossSectionWindow> table{
      DispGet<&I::get_FlowData>("FlowData", 1001),
      DispPut<&I::put_FlowData>("FlowData", 1001),
      DispMethod<&I::Redraw>("Redraw", 1002),
      DispPut<&I::put_XTitle>("XTitle", 1003),
      DispPut<&I::put_YTitle>("YTitle", 1004),
      DispGet<&I::get_DistanceUnit>("DistanceUnit", 1005),
      DispPut<&I::put_DistanceUnit>("DistanceUnit", 1005),
      DispGet<&I::get_DrawBorder>("DrawBorder", 1006),
      DispPut<&I::put_DrawBorder>("DrawBorder", 1006),
      DispGet<&I::get_XAxisSize>("XAxisSize", 1007),
      DispPut<&I::put_XAxisSize>("XAxisSize", 1007),
      DispGet<&I::get_YAxisSize>("YAxisSize", 1008),
      DispPut<&I::put_YAxisSize>("YAxisSize", 1008),
      DispGet<&I::get_Font>("Font", 1009),
      DispPut<&I::put_Font>("Font", 1009),
  };
  return table;
}
