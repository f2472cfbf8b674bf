#include "local_objects.h"

#include <unordered_map>

#include "base/base_classes.h"
#include "base/type_library.h"
#include "base/units.h"

namespace base {

namespace {

const std::unordered_map<CLSID, CreateFunction>& CreateFunctions() {
  static const auto* functions = [] {
    auto* map = new std::unordered_map<CLSID, CreateFunction>;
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

IUnitManager* SharedUnitManager() {
  // Held to the end of the process on purpose: no destruction-order questions at exit.
  static IUnitManager* const manager = CreateLocal<IUnitManager>(base::kClsidUnitManager).detach();
  return manager;
}

}  // namespace base
