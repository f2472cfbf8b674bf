// Base::ObjectInspector: a window listing the objects it was given.
#include "base/object_inspector.h"

#include <map>
#include <vector>

#include "com/error_info.h"
#include "com/object.h"
#include "shell/inspector_listing.h"
#include "shell/shell_classes.h"
#include "ui/toolkit.h"

namespace base {
namespace {

// The source named in this class's error reports.
constexpr char kSource[] = "Base.ObjectInspector";
// The window's size, which the tree view is also given at first.
constexpr ui::Rect kWindowRect{0, 0, 480, 640};

// Inspector windows outlive their inspector: each closes on the user's request and keeps
// its tree filling it.
class InspectorWindows : public ui::WindowListener {
 public:
  // A close request destroys the window at once, with no question asked.
  void OnCloseRequest(ui::WindowHandle w) override { ui::Windows().DestroyWindow(w); }
  // The tree is kept filling the client area. A window with no recorded tree is ignored.
  void OnSized(ui::WindowHandle w, ui::Size client) override {
    if (const auto it = trees.find(w); it != trees.end()) {
      ui::Windows().Move(it->second, {0, 0, client.width, client.height});
    }
  }
  // The entry is dropped so the map never holds a window that is gone.
  void OnDestroyed(ui::WindowHandle w) override { trees.erase(w); }
  std::map<ui::WindowHandle, ui::WindowHandle> trees;  // window -> its tree view
};

InspectorWindows& Listener() {
  // The listener is never deleted, so it keeps serving windows after every inspector is released.
  static InspectorWindows* const listener = new InspectorWindows;  // lives as long as windows may
  return *listener;
}

// Depth first, each line before its children, so the tree keeps the listing's order.
void AddLines(ui::WindowHandle tree, ui::TreeItem parent, const ListingLine& line) {
  const ui::TreeItem item = ui::Trees().InsertItem(tree, parent, {line.text, 0, 0});
  for (const ListingLine& child : line.children) AddLines(tree, item, child);
}

class ObjectInspector : public DualObject<ObjectInspector, IObjectInspector> {
 public:
  // Duplicate names are kept. A null object is refused with error info.
  HRESULT Add(const std::string& name, IDispatch* object) override {
    if (!object)
      return ReportError(IObjectInspector::kIid, "nothing to inspect", E_POINTER, kSource);
    objects_.emplace_back(name, ComPtr<IDispatch>(object));
    return S_OK;
  }
  // Only mode 0 is accepted. Each call opens a new window over the active one, listing the objects
  // as they are at that moment. Later Add calls do not change a window already shown.
  HRESULT Show(LONG mode) override {
    if (mode != 0) {
      return ReportError(IObjectInspector::kIid, "no inspector mode " + std::to_string(mode),
                         E_INVALIDARG, kSource);
    }
    const ui::WindowHandle window = ui::Windows().CreateWindow(
        {ui::WindowKind::kTopLevel, ui::Windows().Active(), "Object Inspector", kWindowRect, true},
        &Listener());
    const ui::WindowHandle tree = ui::Trees().CreateTreeView(
        window, {0, 0, kWindowRect.width, kWindowRect.height}, true, nullptr);
    // The tree is recorded before it is filled, so OnSized can find it from then on.
    Listener().trees[window] = tree;
    for (const auto& [name, object] : objects_)
      AddLines(tree, ui::TreeItem::kNone, ListObject(name, object.get()));
    return S_OK;
  }
  HRESULT get_Count(LONG* out) override {
    if (!out) return E_POINTER;
    *out = static_cast<LONG>(objects_.size());
    return S_OK;
  }

 private:
  // The objects in the order they were added, each with a reference held.
  std::vector<std::pair<std::string, ComPtr<IDispatch>>> objects_;
};

}  // namespace

HRESULT CreateObjectInspector(const IID& iid, void** out) {
  return ObjectInspector::CreateInstance(iid, out);
}

}  // namespace base

// Add has dispid 1, Show has dispid 2 and Count has dispid 3.
const DispatchTable<IObjectInspector>& GetDispatchTable(IObjectInspector*) {
  static const DispatchTable<IObjectInspector> table{
      DispMethod<&IObjectInspector::Add>("Add", 1),
      DispMethod<&IObjectInspector::Show>("Show", 2),
      DispGet<&IObjectInspector::get_Count>("Count", 3),
  };
  return table;
}
