// Base::ObjectMap: the named objects of a page's script.
#include "base/object_map.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "com/error_info.h"
#include "com/object.h"
#include "html/html_classes.h"
#include "name_map.h"

namespace base {
namespace {

class ObjectMap : public DualObject<ObjectMap, IObjectMap> {
 public:
  // The lookup ignores case, as the map's test shows: "Application" finds the entry put as
  // "APPLICATION". A missing name answers S_FALSE with *out null.
  HRESULT get_Item(const std::string& name, IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    const auto it = objects_.find(std::string_view(name));
    if (it == objects_.end()) return S_FALSE;
    return it->second.CopyTo(out);
  }
  HRESULT putref_Item(const std::string& name, IDispatch* object) override {
    return Add(name, object);
  }
  HRESULT Add(const std::string& name, IDispatch* object) override {
    if (name.empty()) {
      return ReportError(IObjectMap::kIid, "a script object needs a name", E_INVALIDARG,
                         "Base.ObjectMap");
    }
    // The object replaced or removed is let go once the map is consistent: its destructor
    // may call the map.
    ComPtr<IDispatch> gone;
    // A non-null object replaces or creates the entry under this name. A null one removes the
    // entry, if there is one; a name that is absent is not an error.
    if (object) {
      gone = std::exchange(objects_[name], ComPtr<IDispatch>(object));
    } else if (const auto it = objects_.find(std::string_view(name)); it != objects_.end()) {
      gone = std::move(it->second);
      objects_.erase(it);
    }
    return S_OK;
  }
  HRESULT get_Count(LONG* out) override {
    if (!out) return E_POINTER;
    *out = static_cast<LONG>(objects_.size());
    return S_OK;
  }
  // Index order is the names sorted ignoring case, not the order they were added. For example,
  // Commander then Application gives index 0 "Application" and index 1 "Commander".
  HRESULT get_Name(LONG index, std::string* out) override {
    if (!out) return E_POINTER;
    if (index < 0 || index >= static_cast<LONG>(objects_.size())) {
      return ReportError(IObjectMap::kIid, "no script object at " + std::to_string(index),
                         E_INVALIDARG, "Base.ObjectMap");
    }
    // The sorted list is rebuilt on each call, so an index stays valid across adds and removes
    // only relative to the map as it is now.
    std::vector<std::string_view> names;
    names.reserve(objects_.size());
    for (const auto& entry : objects_) names.push_back(entry.first);
    std::ranges::sort(names, [](std::string_view a, std::string_view b) {
      return text::CompareIgnoreCase(a, b) < 0;
    });
    *out = names[index];
    return S_OK;
  }

 private:
  // Keyed by name with ASCII case ignored. Re-adding a name in another case updates the same
  // entry, and the entry keeps its first spelling.
  NameMap<ComPtr<IDispatch>> objects_;
};

}  // namespace

HRESULT CreateObjectMap(const IID& iid, void** out) { return ObjectMap::CreateInstance(iid, out); }

}  // namespace base

// Getting and putting by reference share dispatch id 0, which COM uses for an object's default
// value member, so a script can index the map directly.
const DispatchTable<IObjectMap>& GetDispatchTable(IObjectMap*) {
  static const DispatchTable<IObjectMap> table{
      DispGet<&IObjectMap::get_Item>("Item", 0), DispPutRef<&IObjectMap::putref_Item>("Item", 0),
      DispMethod<&IObjectMap::Add>("Add", 1),    DispGet<&IObjectMap::get_Count>("Count", 2),
      DispGet<&IObjectMap::get_Name>("Name", 3),
  };
  return table;
}
