#include "statvane_classes.h"

#include "flow_analyzer_object.h"
#include "velocity_index_object.h"

namespace statvane {

std::vector<ClassEntry> StatvaneClasses() {
  return {
      {CLSID_FlowAnalyzer, "Statvane.FlowAnalyzer.1", "Statvane.FlowAnalyzer",
       "FlowAnalyzer Object", &FlowAnalyzer::CreateInstance},
      {CLSID_VelocityIndex, "Statvane.VelocityIndex.1", "Statvane.VelocityIndex",
       "VelocityIndex Object", &VelocityIndex::CreateInstance},
  };
}

}  // namespace statvane
