// libtessaronlib.so: the class table of the TessaronLib library and its four exports.
#include "com/module_exports.h"
#include "flowdata/flow_data.h"
#include "tessaronlib/class_ids.h"

namespace {

const int kAnchor = 0;

const ComModule& ThisModule() {
  static const ComModule module(
      {
          ClassEntry{tessaronlib::kClsidFlowData, "TessaronLib.FlowData.1", "TessaronLib.FlowData",
                     "FlowData Class", &tessaronlib::FlowData::CreateInstance},
      },
      TypeLibEntry{tessaronlib::kLibidTessaronLib, tessaronlib::kTypeLibName,
                   tessaronlib::kTypeLibVersion},
      &kAnchor);
  return module;
}

}  // namespace
