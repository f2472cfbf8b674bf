#include "analysisdata/analysis_data_object.h"
#include "flowdata/flow_data_object.h"

#include "tessaronlib/tessaronlib_classes.h"
#include "tessaronlib/type_library.h"

namespace tessaronlib {

std::vector<ClassEntry> TessaronLibClasses() {
  return {
      {kClsidAnalysisData, "TessaronLib.AnalysisData.1", "TessaronLib.AnalysisData",
       "AnalysisData Class", &AnalysisData::CreateInstance},
      {kClsidFlowData, "TessaronLib.FlowData.1", "TessaronLib.FlowData", "FlowData Class",
       &FlowData::CreateInstance},
  };
}

}  // namespace tessaronlib
