// The desktop toolkit's pages: a web page filling its host window, and modal HTML dialogs
// whose nested loop ends with the page's answer or with the dialog's close.
#include "desktop_toolkit.h"

namespace ui::gtk {
namespace {

// Every HTML dialog opens at this fixed 640 by 480 rectangle, and its web view is sized to the
// same width and height.
constexpr Rect kDialogRect{0, 0, 640, 480};

}  // namespace

WebPage* DesktopToolkit::PageOf(WindowHandle host) {
  Win* win = Find(host);
  return win ? win->page.get() : nullptr;
}

WindowHandle DesktopToolkit::RunningDialog() const {
  // Dialogs can nest, so the innermost running dialog is the last one pushed; kNone when no dialog
  // runs.
  return dialogs_running_.empty() ? WindowHandle::kNone : dialogs_running_.back();
}

void DesktopToolkit::ShowPage(WindowHandle host, const std::string& url,
                              std::shared_ptr<ScriptObjects> objects) {
  Win* win = Find(host);
  if (!win || !win->client_area) return;
  // The web page is created once per host and tagged with the host handle, so the view maps back
  // to its window; later calls reuse it and only load the new URL.
  if (!win->page) {
    win->page = std::make_unique<WebPage>(*web_, nullptr);
    GtkWidget* view = win->page->widget();
    g_object_set_data(G_OBJECT(view), "tessaron-window", GINT_TO_POINTER(static_cast<int>(host)));
    gtk_layout_put(GTK_LAYOUT(win->client_area), view, 0, 0);
    // Kept at least 1 by 1, so a host with an empty client area still requests a view of positive
    // size.
    gtk_widget_set_size_request(view, std::max(win->client.width, 1),
                                std::max(win->client.height, 1));
    gtk_widget_show(view);
  }
  win->page->Load(url, std::move(objects));
}

bool DesktopToolkit::RunHtmlDialog(WindowHandle owner, const std::string& caption,
                                   const std::string& url, std::shared_ptr<ScriptObjects> objects) {
  Win* win = static_cast<Win*>(
      Add({WindowKind::kTopLevel, owner, caption, kDialogRect, true}, nullptr, Role::kHtmlDialog));
  const WindowHandle handle = win->self;
  MakeTopLevel(*win);
  gtk_window_set_modal(GTK_WINDOW(win->top), TRUE);
  gtk_window_set_position(GTK_WINDOW(win->top), GTK_WIN_POS_CENTER_ON_PARENT);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  win->dialog_loop = loop;
  win->page = std::make_unique<WebPage>(*web_, [this, handle](const Variant& value) {
    // Looked up by handle rather than through the captured window, because the dialog may already
    // be destroyed when its page answers.
    Win* dialog = Find(handle, Role::kHtmlDialog);
    if (!dialog) return;
    VARIANT_BOOL accepted = VARIANT_FALSE;
    // Accepted only when the answer converts to a nonzero boolean: -1 accepts, false declines, and
    // a value that fails to convert declines too.
    dialog->accepted = SUCCEEDED(VariantToBool(value, &accepted)) && accepted != VARIANT_FALSE;
    if (dialog->dialog_loop) g_main_loop_quit(dialog->dialog_loop);
  });
  GtkWidget* view = win->page->widget();
  gtk_layout_put(GTK_LAYOUT(win->client_area), view, 0, 0);
  gtk_widget_set_size_request(view, kDialogRect.width, kDialogRect.height);
  gtk_widget_show(view);
  gtk_widget_show(win->top);
  SetActive(handle);
  win->page->Load(url, std::move(objects));
  dialogs_running_.push_back(handle);
  {
    // The raised nesting count holds back frame close requests until the loop returns; the loop
    // ends from the page's answer or from CloseRequested on the dialog.
    const Nested nested(*this);
    g_main_loop_run(loop);
  }
  std::erase(dialogs_running_, handle);
  g_main_loop_unref(loop);
  bool accepted = false;
  // The window is looked up again, since it may be gone after the loop; dialog_loop is cleared
  // before destruction because the loop was already unreferenced.
  if (Win* done = Find(handle, Role::kHtmlDialog)) {
    done->dialog_loop = nullptr;
    accepted = done->accepted;
    DestroyWindow(handle);
  }
  // Activation returns to the owner only if the owner still exists.
  if (Find(owner)) Activate(owner);
  return accepted;
}

}  // namespace ui::gtk
