// libtessaronlib.so: the four exports of an in-process server over the library's class
// table and type library.
#include "com/module_exports.h"
#include "tessaronlib/tessaronlib_classes.h"
#include "tessaronlib/type_library.h"

namespace {

const int kAnchor = 0;

const ComModule& ThisModule() {
  static const ComModule module(
      tessaronlib::TessaronLibClasses(),
      TypeLibEntry{tessaronlib::kLibidTessaronLib, tessaronlib::kTypeLibName,
                   tessaronlib::kTypeLibVersion},
      &kAnchor);
  return module;
}

}  // namespace
