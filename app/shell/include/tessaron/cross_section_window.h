// ICrossSectionWindow of the main program's CrossSectionWindow control (class
// kClsidCrossSectionWindow): an interface without members, in namespace tessaron apart from
// TessaronLib's interface of that name. The pages use TessaronLib's chart control; this one
// only draws a placeholder.
#pragma once

#include "com/dispatch.h"
#include "com/dispatch_table.h"

namespace tessaron {

struct ICrossSectionWindow : IDispatch {
  static constexpr IID kIid = MakeGuid("{5387C772-626B-4231-8FF9-25AB435C8257}");
};

const DispatchTable<ICrossSectionWindow>& GetDispatchTable(ICrossSectionWindow*);

}  // namespace tessaron
