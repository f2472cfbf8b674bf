#include "ui_gtk/page_driving.h"

#include "web_page.h"

namespace ui::gtk {

bool SpinUntil(const std::function<bool()>& done, int timeout_ms) {
  const gint64 deadline = g_get_monotonic_time() + gint64{timeout_ms} * 1000;
  bool expired = false;
  const guint timer = g_timeout_add(
      static_cast<guint>(timeout_ms),
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &expired);
  // A tick now and then, so that a condition on something outside the loop (a process, a
  // file) is looked at again even when no event comes.
  const guint tick = g_timeout_add(
      20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!done() && !expired && g_get_monotonic_time() < deadline) {
    g_main_context_iteration(nullptr, TRUE);
  }
  g_source_remove(tick);
  if (!expired) g_source_remove(timer);
  return done();
}

bool WaitUntilLoaded(WebPage& page, int timeout_ms) {
  return SpinUntil([&page] { return page.loaded(); }, timeout_ms);
}

std::string RunPageScript(WebPage& page, const std::string& body, int timeout_ms) {
  // On the heap: a reply after the deadline must find it.
  struct Wait {
    bool done = false;
    bool abandoned = false;
    std::string result;
  };
  auto* wait = new Wait;
  // The result crosses as JSON text, so that every kind of value compares as text.
  const std::string function = "try { const v = await (async () => { " + body +
                               " })(); return JSON.stringify(v === undefined ? null : v); } "
                               "catch (e) { return 'error: ' + (e && e.message); }";
  webkit_web_view_call_async_javascript_function(
      page.view(), function.c_str(), static_cast<gssize>(function.size()), nullptr, nullptr,
      nullptr, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        auto* w = static_cast<Wait*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(view), result, &error);
        if (error) {
          w->result = std::string("script failed: ") + error->message;
          g_error_free(error);
        } else {
          char* text = jsc_value_to_string(value);
          w->result = text ? text : "";
          g_free(text);
          g_object_unref(value);
        }
        w->done = true;
        if (w->abandoned) delete w;
      },
      wait);
  if (!SpinUntil([&] { return wait->done; }, timeout_ms)) {
    wait->abandoned = true;
    return "timed out";
  }
  std::string result = std::move(wait->result);
  delete wait;
  return result;
}

std::string RunPageScriptOnceLoaded(WebPage& page, const std::string& body, int timeout_ms) {
  // The script's end can be reported gone before the new load is: a failure that says its
  // page went away waits a moment for that load as well.
  std::string result;
  for (int attempt = 0; attempt < 4; ++attempt) {
    // What the program queued first (a page shown again from the loop starts its load here).
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    // As long as the script may take: a loaded machine starts web processes slowly.
    SpinUntil([&page] { return page.loaded() && !webkit_web_view_is_loading(page.view()); },
              timeout_ms);
    const int load = page.loads_started();
    result = RunPageScript(page, body, timeout_ms);
    if (result.rfind("script failed", 0) != 0) break;
    const bool page_went = result.find("no longer reachable") != std::string::npos;
    if (page_went) SpinUntil([&] { return page.loads_started() != load; }, 2000);
    if (page.loads_started() == load && !page_went) break;
  }
  return result;
}

}  // namespace ui::gtk
