// Creation functions of the command part's classes, for its class table.
#pragma once

#include "com/guid.h"
#include "com/types.h"

namespace base {

HRESULT CreateCommander(const IID& iid, void** out);  // commander.cpp
HRESULT CreateUIManager(const IID& iid, void** out);  // ui_manager.cpp

}  // namespace base
