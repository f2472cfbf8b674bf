// The dispatch face of IPieChart, with the interface's dispatch identifiers.
#include "tessaronlib/pie_chart.h"

// Each getter and setter pair shares one dispatch identifier, so DrawBorder and Title appear
// twice; the two font sizes can only be put.
const DispatchTable<IPieChart>& GetDispatchTable(IPieChart*) {
  using I = IPieChart;
  // Built once on the first call; every later call returns the same table.
  static const DispatchTable<IPieChart> table{
      DispMethod<&I::Redraw>("Redraw", 1),
      DispGet<&I::get_DrawBorder>("DrawBorder", 2),
      DispPut<&I::put_DrawBorder>("DrawBorder", 2),
      DispMethod<&I::AddItem>("AddItem", 3),
      DispGet<&I::get_Title>("Title", 4),
      DispPut<&I::put_Title>("Title", 4),
      DispPut<&I::put_LegendFontSize>("LegendFontSize", 5),
      DispPut<&I::put_GraphFontSize>("GraphFontSize", 6),
  };
  return table;
}
