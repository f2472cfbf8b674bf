// The class table of the TessaronLib library: each class with its CLSID, ProgIDs and
// creation function. The library's exports serve it; a program that links the library's
// code itself (a benchmark) registers it with RegisterClassObjects.
#pragma once

#include <vector>

#include "com/module.h"

namespace tessaronlib {

std::vector<ClassEntry> TessaronLibClasses();

}  // namespace tessaronlib
