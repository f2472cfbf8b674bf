/*
 * Builds the table of the library's creatable classes. Each entry pairs a class ID with two names,
 * one ending in ".1" and one without, a description, and the CreateInstance function that makes an
 * object of that class. module.cpp hands this table, together with the type library's entry, to
 * its ComModule.
 */
#include "analysisdata/analysis_data_object.h"
#include "charts/cross_section_window_object.h"
#include "charts/pie_chart_object.h"
#include "flowdata/flow_data_object.h"
#include "textimport/parser_object.h"
#include "textimport/string_storage_object.h"
#include "textimport/template_manager_object.h"

#include "tessaronlib/tessaronlib_classes.h"
#include "tessaronlib/type_library.h"

namespace tessaronlib {

// A new vector is built on every call; module.cpp calls it once, while constructing its
// function-local static ComModule.
std::vector<ClassEntry> TessaronLibClasses() {
  return {
      {kClsidAnalysisData, "TessaronLib.AnalysisData.1", "TessaronLib.AnalysisData",
       "AnalysisData Class", &AnalysisData::CreateInstance},
      {kClsidFlowData, "TessaronLib.FlowData.1", "TessaronLib.FlowData", "FlowData Class",
       &FlowData::CreateInstance},
      {kClsidCrossSectionWindow, "TessaronLib.CrossSectionWindow.1",
       "TessaronLib.CrossSectionWindow", "CrossSectionWindow Class",
       &CrossSectionWindow::CreateInstance},
      {kClsidPieChart, "TessaronLib.PieChart.1", "TessaronLib.PieChart", "PieChart Class",
       &PieChart::CreateInstance},
      {kClsidParser, "TessaronLib.Parser.1", "TessaronLib.Parser", "Parser Class",
       &Parser::CreateInstance},
      {kClsidStringStorage, "TessaronLib.StringStorage.1", "TessaronLib.StringStorage",
       "StringStorage Class", &StringStorage::CreateInstance},
      {kClsidTemplateManager, "TessaronLib.TemplateManager.1", "TessaronLib.TemplateManager",
       "TemplateManager Class", &TemplateManager::CreateInstance},
  };
}

}  // namespace tessaronlib
