#include "shell/windows/page_view.h"

#include "base/type_library.h"
#include "com/error_info.h"
#include "com/runtime.h"
#include "ui/resource_url.h"

namespace tessaron {

PageView::PageView()
    : view_(CreateComObject<IHtmlView>(base::kClsidHtmlView)),
      map_(CreateComObject<IObjectMap>(base::kClsidObjectMap)) {}

void PageView::Attach(ui::WindowHandle host) {
  if (view_) Check<IHtmlView>(view_->put_HostWindow(ui::ToLong(host)));
}

void PageView::Navigate(const std::string& path) {
  if (!view_) throw ComError(E_POINTER, IHtmlView::kIid, "no HTML view");
  Check<IHtmlView>(view_->Navigate(ui::FileUrlFromPath(path)));
  view_->SetScriptObjects(&Map());  // its answer tells nothing the page needs
}

IObjectMap& PageView::Map() {
  if (!map_) throw ComError(E_POINTER, IObjectMap::kIid, "no object map");
  return *map_;
}

}  // namespace tessaron
