// The class table of the Statvane library: FlowAnalyzer and VelocityIndex with their CLSIDs,
// ProgIDs and descriptions.
#pragma once

#include <vector>

#include "com/module.h"

namespace statvane {

std::vector<ClassEntry> StatvaneClasses();

}  // namespace statvane
