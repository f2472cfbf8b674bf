// The Statvane module: its class table, type library entry and the four exports of an
// in-process server. The module object lives as long as the library is loaded.
#include "com/module_exports.h"
#include "statvane/type_library.h"
#include "statvane_classes.h"

namespace {

const int kAnchor = 0;

const ComModule& ThisModule() {
  static const ComModule module(
      statvane::StatvaneClasses(),
      TypeLibEntry{statvane::kLibidStatvane, statvane::kTypeLibName, statvane::kTypeLibVersion},
      &kAnchor);
  return module;
}

}  // namespace
