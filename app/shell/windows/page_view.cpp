/*
 * Wraps one HTML view object for a host window. The view is made in the constructor and may be
 * null; Attach binds it to a host, Navigate loads a URL, SetScriptObjects hands the page its
 * objects, and OfferKey lets the page see a key. Only Navigate raises when the view is missing.
 */
#include "shell/windows/page_view.h"

#include "base/type_library.h"
#include "com/error_info.h"
#include "com/runtime.h"
#include "ui/resource_url.h"

namespace tessaron {

// The frame test expects blanks and hashes in the path to come out percent-encoded.
std::string PageUrl(const std::string& absolute_path) { return ui::FileUrlFromPath(absolute_path); }

ComPtr<IObjectMap> NewObjectMap() { return CreateComObject<IObjectMap>(base::kClsidObjectMap); }

PageView::PageView() : view_(CreateComObject<IHtmlView>(base::kClsidHtmlView)) {}

void PageView::Attach(ui::WindowHandle host) {
  if (view_) Check<IHtmlView>(view_->put_HostWindow(ui::ToLong(host)));
}

void PageView::Navigate(const std::string& url) {
  if (!view_) throw ComError(E_POINTER, IHtmlView::kIid, "no HTML view");
  Check<IHtmlView>(view_->Navigate(url));
}

void PageView::SetScriptObjects(IObjectMap* map) {
  if (view_) view_->SetScriptObjects(map);  // its answer tells nothing the page needs
}

bool PageView::OfferKey(const ui::KeyEvent& event) const {
  const auto keys = view_ ? view_.As<IOleInPlaceActiveObject>() : nullptr;
  // Only S_OK counts as consumed; a missing view or interface answers false.
  return keys && keys->TranslateAccelerator(event) == S_OK;
}

}  // namespace tessaron
