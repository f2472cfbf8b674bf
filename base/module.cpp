// libbase.so: the four exports of an in-process server over the library's class table.
#include "base/base_classes.h"
#include "com/module_exports.h"

namespace {

const int kAnchor = 0;

const ComModule& ThisModule() {
  static const ComModule module(base::BaseClasses(), std::nullopt, &kAnchor);
  return module;
}

}  // namespace
