/*
 * Builds the class table handed to the module object: each entry pairs a class ID with its
 * versioned and plain ProgIDs, a description and a factory.
 */
#include "flow_analyzer_object.h"
#include "velocity_index_object.h"

#include "statvane/statvane_classes.h"

namespace statvane {

std::vector<ClassEntry> StatvaneClasses() {
  return {
      {kClsidFlowAnalyzer, "Statvane.FlowAnalyzer.1", "Statvane.FlowAnalyzer",
       "FlowAnalyzer Object", &FlowAnalyzer::CreateInstance},
      {kClsidVelocityIndex, "Statvane.VelocityIndex.1", "Statvane.VelocityIndex",
       "VelocityIndex Object", &VelocityIndex::CreateInstance},
  };
}

}  // namespace statvane
