// Creation functions of the HTML part's classes, for its class table.
#pragma once

#include "com/guid.h"
#include "com/types.h"

namespace base {

HRESULT CreateObjectMap(const IID& iid, void** out);   // object_map.cpp
HRESULT CreateHtmlView(const IID& iid, void** out);    // html_view.cpp
HRESULT CreateHtmlDialog(const IID& iid, void** out);  // html_view.cpp

}  // namespace base
