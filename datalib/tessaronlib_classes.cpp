#include "flowdata/flow_data_object.h"
#include "tessaronlib/tessaronlib_classes.h"

#include "tessaronlib/type_library.h"

namespace tessaronlib {

std::vector<ClassEntry> TessaronLibClasses() {
  return {
      {kClsidFlowData, "TessaronLib.FlowData.1", "TessaronLib.FlowData", "FlowData Class",
       &FlowData::CreateInstance},
  };
}

}  // namespace tessaronlib
