// The class table of the Statvane library: FlowAnalyzer and VelocityIndex with their CLSIDs,
// ProgIDs and creation functions. The library's exports serve it; a program that links the
// library's code itself (a benchmark) registers it with RegisterClassObjects.
#pragma once

#include <vector>

#include "com/module.h"

namespace statvane {

std::vector<ClassEntry> StatvaneClasses();

}  // namespace statvane
