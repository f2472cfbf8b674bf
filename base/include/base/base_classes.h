// The class table of the Base library: every creatable class with its CLSID, ProgIDs and
// creation function. The library's exports serve it; a program that links the library's
// code itself (a benchmark, a fuzz target) registers it with RegisterClassObjects.
#pragma once

#include <vector>

#include "com/module.h"

namespace base {

// Collections, then units, the data model, and the shell services (commands, HTML views
// and dialogs, progress, file selection, inspection).
std::vector<ClassEntry> BaseClasses();

}  // namespace base
