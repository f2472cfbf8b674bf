// Base::HtmlView and Base::HtmlDialog: a page from the Resources folder whose script sees
// an object map, shown in a host window or run as a modal dialog.
#include "base/html_view.h"
#include "data_model/multi_dual_object.h"

#include <memory>
#include <vector>

#include "base/object_map.h"
#include "com/error_info.h"
#include "com/object.h"
#include "html/html_classes.h"
#include "ui/resource_url.h"
#include "ui/toolkit.h"

namespace base {
namespace {

// The view's map as its page sees it: looked up at each call, so a map handed over after
// the navigation, or objects added to it later, are seen.
class MapObjects : public ui::ScriptObjects {
 public:
  // A missing name leaves `object` null, since get_Item answers S_FALSE and null for it. No map
  // yet also gives null, so the page finds nothing under that name.
  ComPtr<IDispatch> Find(std::string_view name) override {
    ComPtr<IDispatch> object;
    if (map) map->get_Item(std::string(name), object.put());
    return object;
  }
  // Names come in get_Name's index order, which the map sorts ignoring case. A name whose lookup
  // fails is left out, so the list can be shorter than the count.
  std::vector<std::string> Names() override {
    std::vector<std::string> names;
    LONG count = 0;
    if (!map || FAILED(map->get_Count(&count))) return names;
    for (LONG i = 0; i < count; ++i) {
      std::string name;
      if (SUCCEEDED(map->get_Name(i, &name))) names.push_back(std::move(name));
    }
    return names;
  }
  // Null until SetScriptObjects. It is replaced in place inside the one shared MapObjects, so a
  // page already holding that object sees the new map.
  ComPtr<IObjectMap> map;
};

// What a view and a dialog share: the page, its objects and the host window.
template <class Derived, class Faces, class Primary, class... Others>
class PageObject : public MultiDualObject<Derived, Faces, Primary, Others...> {
 public:
  // The page is shown only when ResolveResourceUrl accepts the URL. On refusal, url_ and whatever
  // the host already shows stay as they were.
  HRESULT Navigate(const std::string& url) override {
    const auto path = ui::ResolveResourceUrl(url);
    if (!path) {
      return ReportError(IHtmlView::kIid,
                         "pages come only from files in the program's Resources folder, not " + url,
                         E_INVALIDARG, Derived::kSource);
    }
    url_ = ui::FileUrlFromPath(*path);
    ShowInHost();
    return S_OK;
  }
  HRESULT SetScriptObjects(IObjectMap* objects) override {
    // `previous` keeps the old map alive until the method returns, so it is released only after
    // the new map is in place and the page has been told.
    const ComPtr<IObjectMap> previous = std::exchange(objects_->map, ComPtr<IObjectMap>(objects));
    // The page is told only when one is shown in a live host. Otherwise ShowInHost hands the same
    // objects_ later when the page is first shown.
    if (!url_.empty() && ui::Windows().IsWindow(host_)) ui::Pages().ObjectsHanded(host_);
    return S_OK;
  }
  HRESULT get_LocationURL(std::string* out) override {
    if (!out) return E_POINTER;
    *out = url_;
    return S_OK;
  }
  HRESULT get_HostWindow(LONG* out) override {
    if (!out) return E_POINTER;
    *out = ui::ToLong(host_);
    return S_OK;
  }
  // A value that is not a live window is still stored; ShowInHost then does nothing until both a
  // URL and a live host exist.
  HRESULT put_HostWindow(LONG window) override {
    host_ = ui::WindowFromLong(window);
    ShowInHost();
    return S_OK;
  }

 protected:
  // Navigate and put_HostWindow both call this, so the page appears with whichever of the two
  // comes last, in either order.
  void ShowInHost() {
    if (!url_.empty() && ui::Windows().IsWindow(host_)) ui::Pages().ShowPage(host_, url_, objects_);
  }
  std::string url_;
  ui::WindowHandle host_ = ui::WindowHandle::kNone;
  // Made once per object and handed to pages by shared_ptr, so a page or a running dialog can keep
  // it beyond this object's life.
  std::shared_ptr<MapObjects> objects_ = std::make_shared<MapObjects>();
};

class HtmlView
    : public PageObject<HtmlView, DispFaces<IHtmlView>, IHtmlView, IOleInPlaceActiveObject> {
 public:
  static constexpr char kSource[] = "Base.HtmlView";

  // S_FALSE tells the caller the key was not taken: there is no page or no live host, or the page
  // declined it.
  HRESULT TranslateAccelerator(const ui::KeyEvent& event) override {
    if (url_.empty() || !ui::Windows().IsWindow(host_)) return S_FALSE;
    return ui::Pages().OfferKey(host_, event) ? S_OK : S_FALSE;
  }
};

class HtmlDialog : public PageObject<HtmlDialog, DispFaces<IHtmlDialog, IHtmlView>, IHtmlDialog> {
 public:
  static constexpr char kSource[] = "Base.HtmlDialog";

  HRESULT get_Caption(std::string* out) override {
    if (!out) return E_POINTER;
    *out = caption_;
    return S_OK;
  }
  HRESULT put_Caption(const std::string& caption) override {
    caption_ = caption;
    return S_OK;
  }
  HRESULT ShowModal(LONG owner, VARIANT_BOOL* accepted) override {
    if (!accepted) return E_POINTER;
    if (url_.empty()) {
      return ReportError(IHtmlDialog::kIid, "the dialog was shown before it had a page",
                         E_UNEXPECTED, kSource);
    }
    // Held until the page has answered: its commands may release the dialog.
    const ComPtr<IHtmlDialog> self(this);
    // The dialog run gets its own copies of the objects pointer, URL and caption, not references
    // into this object's members.
    const std::shared_ptr<MapObjects> objects = objects_;
    const std::string url = url_, caption = caption_;
    *accepted =
        ToVariantBool(ui::Pages().RunHtmlDialog(ui::WindowFromLong(owner), caption, url, objects));
    return S_OK;
  }

 private:
  std::string caption_;
};

}  // namespace

HRESULT CreateHtmlView(const IID& iid, void** out) { return HtmlView::CreateInstance(iid, out); }
HRESULT CreateHtmlDialog(const IID& iid, void** out) {
  return HtmlDialog::CreateInstance(iid, out);
}

}  // namespace base

// Getter and setter of HostWindow share dispatch id 4, as one property.
const DispatchTable<IHtmlView>& GetDispatchTable(IHtmlView*) {
  static const DispatchTable<IHtmlView> table{
      DispMethod<&IHtmlView::Navigate>("Navigate", 1),
      DispMethod<&IHtmlView::SetScriptObjects>("SetScriptObjects", 2),
      DispGet<&IHtmlView::get_LocationURL>("LocationURL", 3),
      DispGet<&IHtmlView::get_HostWindow>("HostWindow", 4),
      DispPut<&IHtmlView::put_HostWindow>("HostWindow", 4),
  };
  return table;
}

// Numbered from 10, apart from IHtmlView's 1 to 4, which the dialog also answers to through its
// DispFaces.
const DispatchTable<IHtmlDialog>& GetDispatchTable(IHtmlDialog*) {
  static const DispatchTable<IHtmlDialog> table{
      DispGet<&IHtmlDialog::get_Caption>("Caption", 10),
      DispPut<&IHtmlDialog::put_Caption>("Caption", 10),
      DispMethod<&IHtmlDialog::ShowModal>("ShowModal", 11),
  };
  return table;
}
