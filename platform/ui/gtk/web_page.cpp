/*
 * Hosts the app's pages in WebKit web views. WebSetup owns one ephemeral, sandboxed web context
 * shared by the pages. It serves a custom scheme for chart pictures and site images, and compiles
 * a content filter that blocks every load except those from the Resources folder and that scheme.
 * Each WebPage wraps a view whose navigations, new windows and crashes are policed. Messages from
 * bridge.js are queued to the main loop, handled by the page's PageBridge, and answered as JSON
 * text. WebSetup must exist and have compiled its filter before any page loads.
 */
#include "web_page.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <string_view>

#include "fs/file_read.h"
#include "fs/file_status.h"
#include "ui/resource_url.h"

namespace ui::gtk {
namespace {

// The handler name must match the detail of the signal connected in WebPage's constructor.
constexpr char kHandlerName[] = "tessaron";
constexpr char kScheme[] = "tessaron";
// The key under which each view holds its WebPage; WebPage::Of reads it back.
constexpr char kPageKey[] = "tessaron-web-page";
// The largest chart picture a page may ask for, and the largest site image served.
constexpr int kMaxChartSide = 8192;
// Both bounds apply together: 4096×4096 is 16,777,216 pixels and passes, while 8192×8192 passes
// the side bound but fails this one.
constexpr long kMaxChartPixels = 16L * 1024 * 1024;
// 256 MiB, passed to ReadFile as the most it reads.
constexpr std::size_t kMaxImageBytes = 256u * 1024 * 1024;

// Shown in place of a page when no filter could be compiled, or after repeated crashes.
constexpr char kErrorPage[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Tessaron</title></head>"
    "<body style=\"font-family: sans-serif; margin: 2em\"><h3>This page stopped "
    "unexpectedly.</h3><p>Choose the page again to show it.</p></body></html>";

// The regular expression of URLs that start with `prefix`, as the content filter reads it,
// written as a JSON string.
std::string PrefixPattern(const std::string& prefix) {
  // A regular-expression metacharacter gets a backslash, written doubled because the pattern sits
  // inside a JSON string. A quote gets one backslash for JSON. For example, "a.b" becomes "^a\\.b"
  // in the JSON, which the filter reads as ^a\.b.
  std::string out = "\"^";
  for (const char c : prefix) {
    if (std::string_view(".*+?^${}()|[]").find(c) != std::string_view::npos) out += "\\\\";
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

void FinishError(WebKitURISchemeRequest* request, const std::string& why) {
  // Every failure is reported as not found, with the reason as the message.
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, why.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void FinishBytes(WebKitURISchemeRequest* request, std::string bytes, const char* mime) {
  const gsize size = bytes.size();
  // The bytes move to the heap and are freed by the lambda when the last reference to the GBytes
  // drops. The stream keeps them alive after the unrefs below, which drop only this function's
  // references.
  auto* held = new std::string(std::move(bytes));
  GBytes* data = g_bytes_new_with_free_func(
      held->data(), held->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, held);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(size), mime);
  g_object_unref(stream);
  g_bytes_unref(data);
}

// The integer of `text`; nullopt unless it is all digits and fits.
std::optional<int> Whole(std::string_view text) {
  int v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // Accepts digits only. An empty text, "12x", " 7" and "+7" are rejected, and "-5" parses but is
  // refused by v < 0. "007" gives 7.
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || v < 0) {
    return std::nullopt;
  }
  return v;
}

// The value of `key` in a query "a=1&b=2".
std::string_view QueryValue(std::string_view query, std::string_view key) {
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view part = query.substr(0, amp);
    // A key matches only when followed by '=', so "ww=3" does not match "w" and a bare "w" is
    // skipped. "w=" gives an empty value, which Whole then refuses. The first match wins, and
    // there is no percent-decoding.
    if (part.size() > key.size() && part.substr(0, key.size()) == key && part[key.size()] == '=') {
      return part.substr(key.size() + 1);
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return {};
}

}  // namespace

// Builds the shared web context, registers and secures the custom scheme, and compiles the filter.
WebSetup::WebSetup(const DesktopOptions& options) : options_(options) {
  // Nothing of the pages is kept on disk: no cache, cookies or storage in the user's home.
  context_ = webkit_web_context_new_ephemeral();
  webkit_web_context_set_sandbox_enabled(context_, TRUE);
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // `this` is registered without a destroy function, and the context is released only at the end
  // of the destructor.
  webkit_web_context_register_uri_scheme(context_, kScheme, &WebSetup::OnSchemeRequest, this,
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  // Compiled now, before anything else waits in the loop that the compiling runs.
  Filter();
}

WebSetup::~WebSetup() {
  // The filter and the store are let go before their files are removed.
  if (filter_) webkit_user_content_filter_unref(filter_);
  if (store_) g_object_unref(store_);
  if (!store_dir_.empty()) {
    // The compiled filter's few files, then the folder.
    if (GDir* dir = g_dir_open(store_dir_.c_str(), 0, nullptr)) {
      while (const char* name = g_dir_read_name(dir)) {
        // Removes only the folder's direct entries, which lets rmdir then remove the empty folder.
        std::remove((store_dir_ + "/" + name).c_str());
      }
      g_dir_close(dir);
    }
    ::rmdir(store_dir_.c_str());
  }
  g_object_unref(context_);
}

WebKitUserContentFilter* WebSetup::Filter() {
  // A second call answers the first result, even a null one, so the constructor's call is the only
  // compile. A null filter makes Load show the error page.
  if (filter_tried_) return filter_;
  filter_tried_ = true;
  const auto resources = ResourcesFolder();
  // The store's files go to a fresh temporary folder, which the destructor removes.
  gchar* dir = g_dir_make_tmp("tessaron-filter-XXXXXX", nullptr);
  if (!resources || !dir) {
    g_free(dir);
    return nullptr;
  }
  store_dir_ = dir;
  g_free(dir);
  resources_ = *resources;
  // Everything is blocked, then the Resources folder and our scheme are let through.
  const std::string rules =
      "[{\"trigger\":{\"url-filter\":\".*\"},\"action\":{\"type\":\"block\"}},"
      "{\"trigger\":{\"url-filter\":" +
      PrefixPattern(FileUrlFromPath(resources_) + "/") +
      "},\"action\":{\"type\":\"ignore-previous-rules\"}},"
      "{\"trigger\":{\"url-filter\":" +
      PrefixPattern(std::string(kScheme) + ":") +
      "},\"action\":{\"type\":\"ignore-previous-rules\"}}]";
  store_ = webkit_user_content_filter_store_new(store_dir_.c_str());
  GBytes* source = g_bytes_new(rules.data(), rules.size());
  struct Wait {
    WebKitUserContentFilter* filter = nullptr;
    bool done = false;
  } wait;
  // The save runs asynchronously. Its callback fills in `wait`, which stays valid on this frame
  // because the loop below does not return until done is set.
  webkit_user_content_filter_store_save(
      store_, "resources", source, nullptr,
      [](GObject* store, GAsyncResult* result, gpointer data) {
        auto* w = static_cast<Wait*>(data);
        GError* error = nullptr;
        w->filter = webkit_user_content_filter_store_save_finish(
            WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
        if (error) {
          std::fprintf(stderr, "tessaron: the pages' content filter: %s\n", error->message);
          g_error_free(error);
        }
        w->done = true;
      },
      &wait);
  g_bytes_unref(source);
  // Compiling takes a few milliseconds.
  GMainContext* main = g_main_context_default();
  while (!wait.done) g_main_context_iteration(main, TRUE);
  // Null when compiling failed; the error was already printed to stderr.
  filter_ = wait.filter;
  return filter_;
}

void WebSetup::OnSchemeRequest(WebKitURISchemeRequest* request, gpointer data) {
  auto* self = static_cast<WebSetup*>(data);
  WebPage* page = WebPage::Of(webkit_uri_scheme_request_get_web_view(request));
  const std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  const std::string_view path = webkit_uri_scheme_request_get_path(request);
  // The page is found through the key that WebPage's constructor sets and its destructor clears,
  // so a request from a view with no page is refused.
  if (!page) return FinishError(request, "no page asked");
  // "tessaron://chart/7?w=..." has the host "chart" and the path "/7".
  const std::string_view rest = uri.substr(std::min(uri.size(), sizeof(kScheme) - 1 + 3));
  const auto query_at = rest.find('?');
  const std::string_view query =
      query_at == std::string_view::npos ? std::string_view{} : rest.substr(query_at + 1);
  // The host runs up to the first '/'. With no '/', it takes the whole rest, query included, and
  // matches no case below.
  const std::string_view where = rest.substr(0, std::min(rest.find('/'), rest.size()));
  // The path "/7" gives "7"; an empty path stays empty, which Whole refuses.
  const std::string_view index_text = path.empty() ? path : path.substr(1);

  if (where == "chart") {
    const auto handle = Whole(index_text);
    const auto w = Whole(QueryValue(query, "w"));
    const auto h = Whole(QueryValue(query, "h"));
    // A handle, width and height are all required, each side within 1 to 8192, with the pixel
    // bound on their product. For example, w=5000 and h=4000 makes 20,000,000 pixels and is
    // refused.
    if (!handle || !w || !h || *w < 1 || *h < 1 || *w > kMaxChartSide || *h > kMaxChartSide ||
        static_cast<long>(*w) * *h > kMaxChartPixels) {
      return FinishError(request, "a chart is asked for by handle, width and height");
    }
    std::string png, error;
    // The bridge's own error text is what the page receives.
    if (!page->bridge().ChartPng(*handle, *w, *h, &png, &error)) {
      return FinishError(request, error);
    }
    return FinishBytes(request, std::move(png), "image/png");
  }
  if (where == "site-image") {
    const auto index = Whole(index_text);
    // Without a site_image callback, or with an unreadable index, there is no file.
    const auto file = index && self->options_.site_image
                          ? self->options_.site_image(page->bridge().objects().get(), *index)
                          : std::nullopt;
    // A regular file itself, not a link to one elsewhere.
    std::string bytes;
    // Refuses a file that is no regular file when links are not followed, or that cannot be read
    // within kMaxImageBytes.
    if (!file || !fs::IsRegularFile(*file, fs::Links::kNotFollowed) ||
        !fs::ReadFile(*file, kMaxImageBytes, &bytes).ok()) {
      return FinishError(request, "no such site image");
    }
    gboolean uncertain = FALSE;
    // The type is guessed from the bytes alone, with no file name. Anything that is not an image/
    // type is refused as if it did not exist.
    gchar* type = g_content_type_guess(nullptr, reinterpret_cast<const guchar*>(bytes.data()),
                                       bytes.size(), &uncertain);
    gchar* mime = type ? g_content_type_get_mime_type(type) : nullptr;
    const std::string mime_type = mime ? mime : "";
    g_free(mime);
    g_free(type);
    if (mime_type.rfind("image/", 0) != 0) return FinishError(request, "no such site image");
    return FinishBytes(request, std::move(bytes), mime_type.c_str());
  }
  // Any other host is refused, with the URI in the message.
  FinishError(request, "nothing is served at " + std::string(uri));
}

// The filter is attached when one exists, and the view is tagged with the page. The bridge gets
// the answer callback and runs scripts in this view.
WebPage::WebPage(WebSetup& setup, std::function<void(const Variant&)> answer) : setup_(setup) {
  content_ = webkit_user_content_manager_new();
  if (WebKitUserContentFilter* filter = setup_.Filter()) {
    webkit_user_content_manager_add_filter(content_, filter);
  }
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, kHandlerName,
                                                                         nullptr);
  // The "::" detail must equal kHandlerName, or no message would reach OnMessage.
  g_signal_connect(content_, "script-message-with-reply-received::tessaron",
                   G_CALLBACK(&WebPage::OnMessage), this);

  WebKitSettings* settings = webkit_settings_new();
  // Blocks file URLs from reaching other files or origins, windows opened by script, data-URL top
  // navigations, WebGL and swipe navigation. Developer tools are enabled only when the options ask
  // for them.
  g_object_set(settings, "allow-file-access-from-file-urls", FALSE,
               "allow-universal-access-from-file-urls", FALSE, "allow-top-navigation-to-data-urls",
               FALSE, "javascript-can-open-windows-automatically", FALSE, "enable-developer-extras",
               setup_.options().developer_extras ? TRUE : FALSE, "enable-webgl", FALSE,
               "enable-back-forward-navigation-gestures", FALSE, nullptr);
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", setup_.context(),
                                       "user-content-manager", content_, "settings", settings,
                                       nullptr));
  g_object_unref(settings);
  // Takes ownership of the floating reference; the destructor destroys the widget and then drops
  // this reference.
  g_object_ref_sink(view_);
  g_object_set_data(G_OBJECT(view_), kPageKey, this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(&WebPage::OnLoadChanged), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&WebPage::OnDecidePolicy), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(&WebPage::OnTerminated), this);
  g_signal_connect(view_, "create", G_CALLBACK(&WebPage::OnCreate), this);
  ConnectKeyboard();

  PageBridge::Host host;
  host.options = &setup_.options();
  host.answer = std::move(answer);
  // The lambda captures this; the destructor detaches the bridge first.
  host.run_script = [this](const std::string& script) { RunScript(script); };
  bridge_ = std::make_shared<PageBridge>(std::move(host));
}

WebPage::~WebPage() {
  // The order matters. The bridge is detached and the signals and key are removed before the view
  // dies, so no callback, scheme request or script reaches a destroyed page.
  bridge_->Detach();
  g_signal_handlers_disconnect_by_data(content_, this);
  g_signal_handlers_disconnect_by_data(view_, this);
  g_object_set_data(G_OBJECT(view_), kPageKey, nullptr);
  webkit_user_content_manager_unregister_script_message_handler(content_, kHandlerName);
  bridge_->Reset(nullptr);
  gtk_widget_destroy(GTK_WIDGET(view_));
  g_object_unref(view_);
  g_object_unref(content_);
}

WebPage* WebPage::Of(WebKitWebView* view) {
  // Null for a null view, or for a view that no live page has tagged.
  return view ? static_cast<WebPage*>(g_object_get_data(G_OBJECT(view), kPageKey)) : nullptr;
}

void WebPage::Load(const std::string& url, std::shared_ptr<ScriptObjects> objects) {
  url_ = url;
  ++loads_started_;
  loaded_ = false;
  // A new load starts with no crashes counted, so it may be reloaded once again after a crash.
  crashes_of_page_ = 0;
  error_page_ = false;
  bridge_->Reset(std::move(objects));
  // Without the filter, the error page is shown instead of the URL, and no load begins.
  if (!setup_.Filter()) {
    // Without the filter nothing would stop a page's loads: show no page at all.
    webkit_web_view_load_alternate_html(view_, kErrorPage, url_.c_str(), nullptr);
    error_page_ = true;
    return;
  }
  webkit_web_view_load_uri(view_, url_.c_str());
}

void WebPage::RunScript(const std::string& script) {
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void WebPage::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<WebPage*>(data);
  if (event == WEBKIT_LOAD_STARTED) {
    // Runs for each new load, reloads included; the old page's handles are dropped and the script
    // objects are kept.
    self->bridge_->Reset(self->bridge_->objects());  // the handles of the old page go
  } else if (event == WEBKIT_LOAD_FINISHED) {
    ++self->loads_finished_;
    self->loaded_ = true;
  }
}

gboolean WebPage::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer) {
  // Requests for a new window are always refused.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // Other decisions, such as responses, are returned as not handled, leaving them to the default
  // handling.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string_view text = uri ? uri : "";
  // Only about:blank and URLs that ResolveResourceUrl accepts may be navigated to; every other
  // navigation is ignored.
  if (text == "about:blank" || ResolveResourceUrl(text)) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

GtkWidget* WebPage::OnCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;  // pages open no windows
}

void WebPage::OnTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                           gpointer data) {
  auto* self = static_cast<WebPage*>(data);
  // Ends ordered through the API are not counted and cause no reload.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  ++self->crashes_;
  // A crash before any Load is only counted.
  if (self->url_.empty()) return;
  ++self->loads_started_;
  self->loaded_ = false;
  // The first crash since Load reloads the URL. A second crash, or any crash while the error page
  // shows, drops the bridge's objects and shows the error page under the page's URL.
  if (++self->crashes_of_page_ == 1 && !self->error_page_) {
    webkit_web_view_load_uri(self->view_, self->url_.c_str());
  } else {
    self->bridge_->Reset(nullptr);
    self->error_page_ = true;
    webkit_web_view_load_alternate_html(self->view_, kErrorPage, self->url_.c_str(), nullptr);
  }
}

gboolean WebPage::OnMessage(WebKitUserContentManager*, JSCValue* message,
                            WebKitScriptMessageReply* reply, gpointer data) {
  auto* self = static_cast<WebPage*>(data);
  // Carried out from the event loop, not inside the web view's signal: the call may show
  // another page in this view, close it, or run a dialog's loop.
  struct Pending {
    std::weak_ptr<PageBridge> bridge;
    JSCValue* message;
    WebKitScriptMessageReply* reply;
  };
  // Both objects are referenced, so they outlive the signal; the destroy function releases them
  // after the single idle run. The bridge is held weakly, so a page destroyed in the meantime gets
  // the error "the page is gone".
  auto* pending = new Pending{self->bridge_, JSC_VALUE(g_object_ref(message)),
                              webkit_script_message_reply_ref(reply)};
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        auto* work = static_cast<Pending*>(p);
        const std::shared_ptr<PageBridge> bridge = work->bridge.lock();
        std::string error = "the page is gone";
        std::optional<std::string> json;
        // Only a string message is handled; any other kind is answered with an error.
        if (bridge && !jsc_value_is_string(work->message)) {
          error = "a request is JSON text, as bridge.js sends it";
        } else if (bridge) {
          gchar* text = jsc_value_to_string(work->message);
          // Handle answers the reply JSON, or nullopt with the reason set in error.
          json = bridge->Handle(text ? std::string_view(text) : std::string_view(), &error);
          g_free(text);
        }
        // The reply goes as text, which the page parses: far cheaper than a value made here
        // and copied into the page.
        if (json) {
          JSCValue* value =
              jsc_value_new_string(jsc_value_get_context(work->message), json->c_str());
          webkit_script_message_reply_return_value(work->reply, value);
          g_object_unref(value);
        } else {
          webkit_script_message_reply_return_error_message(work->reply, error.c_str());
        }
        return G_SOURCE_REMOVE;
      },
      pending,
      [](gpointer p) {
        auto* work = static_cast<Pending*>(p);
        g_object_unref(work->message);
        webkit_script_message_reply_unref(work->reply);
        delete work;
      });
  // TRUE means the reply is kept and answered later from the idle callback.
  return TRUE;
}

}  // namespace ui::gtk
