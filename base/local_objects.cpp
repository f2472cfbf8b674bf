/*
 * Builds, on first use, a map from each class identifier in the library's table to its create
 * function, and creates objects from it. Any identifier that is not in the map, or whose create
 * function is empty, answers CLASS_E_CLASSNOTAVAILABLE.
 */
#include "local_objects.h"

#include <unordered_map>

#include "base/base_classes.h"

namespace base {

namespace {

const std::unordered_map<CLSID, CreateFunction>& CreateFunctions() {
  // The map is allocated once and never freed, so it outlives static destruction.
  static const auto* functions = [] {
    auto* map = new std::unordered_map<CLSID, CreateFunction>;
    // When two entries share an identifier, emplace keeps the first.
    for (const ClassEntry& e : BaseClasses()) map->emplace(e.clsid, e.create);
    return map;
  }();
  return *functions;
}

}  // namespace

HRESULT CreateLocalInstance(const CLSID& clsid, IUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  const auto it = CreateFunctions().find(clsid);
  if (it == CreateFunctions().end() || !it->second) return CLASS_E_CLASSNOTAVAILABLE;
  return it->second(IUnknown::kIid, reinterpret_cast<void**>(out));
}

}  // namespace base
