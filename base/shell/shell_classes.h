// Creation functions of the shell part's classes, for its class table.
#pragma once

#include "com/guid.h"
#include "com/types.h"

namespace base {

HRESULT CreateProgressMonitor(const IID& iid, void** out);  // progress_monitor.cpp
HRESULT CreateFileSelector(const IID& iid, void** out);     // file_selector.cpp
HRESULT CreateObjectInspector(const IID& iid, void** out);  // object_inspector.cpp

}  // namespace base
