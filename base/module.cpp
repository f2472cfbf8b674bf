// The Base library's module: its class table and the four exports of an in-process server.
#include "class_lists.h"
#include "com/module_exports.h"

std::vector<ClassEntry> BaseClasses() {
  std::vector<ClassEntry> classes = CollectionClasses();
  for (auto&& list : {UnitClasses(), DataModelClasses()}) {
    classes.insert(classes.end(), list.begin(), list.end());
  }
  return classes;
}

namespace {

const int kAnchor = 0;

const ComModule& ThisModule() {
  static const ComModule module(BaseClasses(), std::nullopt, &kAnchor);
  return module;
}

}  // namespace
