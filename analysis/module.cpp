// libstatvane.so: the four exports of an in-process server over the library's class table
// and type library. The module object lives as long as the library is loaded.
#include "com/module_exports.h"
#include "statvane/statvane_classes.h"
#include "statvane/type_library.h"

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
