#include "desktop_test_util.h"

#include <filesystem>
#include <fstream>

#include "testing/test_env.h"
#include "ui/resource_url.h"

namespace ui::gtk::testing {
namespace stdfs = std::filesystem;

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
  while (!done() && !expired && g_get_monotonic_time() < deadline) {
    g_main_context_iteration(nullptr, TRUE);
  }
  if (!expired) g_source_remove(timer);
  return done();
}

std::string WriteWorkFile(const std::string& relative, const std::string& contents) {
  const stdfs::path path = stdfs::path(testenv::WorkDir()) / relative;
  stdfs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << contents;
  return path.string();
}

std::string PageWithBridge(const std::string& body) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><script "
         "src=\"../bridge.js\"></script></head><body>" +
         body + "</body></html>";
}

void DesktopTest::SetUpTestSuite() { ASSERT_TRUE(OpenDisplay()) << "no display"; }

void DesktopTest::SetUp() {
  const stdfs::path resources = stdfs::path(testenv::WorkDir()) / "Resources";
  stdfs::remove_all(resources);
  stdfs::create_directories(resources / "Views");
  stdfs::copy_file(stdfs::path(TESSARON_SOURCE_DIR) / "Resources/bridge.js",
                   resources / "bridge.js");
}

void DesktopTest::TearDown() {
  Install(nullptr);
  toolkit_.reset();
  // What the destroyed widgets left is let go before the next test.
  SpinUntil([] { return !g_main_context_pending(nullptr); }, 2000);
}

DesktopToolkit& DesktopTest::toolkit() {
  if (!toolkit_) {
    toolkit_ = std::make_unique<DesktopToolkit>(options);
    Install(toolkit_.get());
  }
  return *toolkit_;
}

WindowHandle DesktopTest::ShowPage(const std::string& relative,
                                   std::shared_ptr<ScriptObjects> objects) {
  DesktopToolkit& t = toolkit();
  if (!t.IsWindow(frame)) {
    frame = t.CreateWindow(
        {WindowKind::kFrame, WindowHandle::kNone, "Test", {0, 0, 640, 480}, true}, nullptr);
  }
  const WindowHandle host =
      t.CreateWindow({WindowKind::kChild, frame, "", {0, 0, 640, 480}, true}, nullptr);
  const auto path = ResolveResourceUrl(
      FileUrlFromPath((stdfs::path(testenv::WorkDir()) / "Resources" / relative).string()));
  EXPECT_TRUE(path) << relative;
  t.ShowPage(host, FileUrlFromPath(*path), std::move(objects));
  WebPage* page = t.PageOf(host);
  EXPECT_TRUE(SpinUntil([&] { return page->loads_finished() > 0; })) << "the page did not load";
  return host;
}

std::string DesktopTest::Run(WindowHandle host, const std::string& body) {
  WebPage* page = toolkit().PageOf(host);
  if (!page) return "error: no page";
  return Run(*page, body);
}

std::string DesktopTest::Run(WebPage& page, const std::string& body) {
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
  if (!SpinUntil([&] { return wait->done; })) {
    wait->abandoned = true;
    return "timed out";
  }
  std::string result = std::move(wait->result);
  delete wait;
  return result;
}

}  // namespace ui::gtk::testing
