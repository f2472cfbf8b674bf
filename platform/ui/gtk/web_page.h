// Web pages: the one web context of the process with its security (content filter,
// sandbox, the "tessaron:" scheme), and a page shown in one WebKitWebView with its bridge.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "page_bridge.h"
#include "ui/page_host.h"
#include "ui_gtk/desktop.h"

namespace ui::gtk {

class WebPage;

class WebSetup {
 public:
  explicit WebSetup(const DesktopOptions& options);
  ~WebSetup();
  WebSetup(const WebSetup&) = delete;
  WebSetup& operator=(const WebSetup&) = delete;

  WebKitWebContext* context() const { return context_; }
  const DesktopOptions& options() const { return options_; }
  // The compiled content filter: every load blocked but the Resources folder and our
  // scheme. Compiled when the setup is made (the Resources folder of that moment); null when
  // it cannot be compiled, and then every web view refuses to show pages.
  WebKitUserContentFilter* Filter();

 private:
  static void OnSchemeRequest(WebKitURISchemeRequest* request, gpointer self);

  const DesktopOptions& options_;
  WebKitWebContext* context_ = nullptr;
  WebKitUserContentFilterStore* store_ = nullptr;
  WebKitUserContentFilter* filter_ = nullptr;
  std::string resources_;  // the Resources folder the filter allows
  std::string store_dir_;
  bool filter_tried_ = false;
};

// One web view showing the program's pages. A web process that ends unexpectedly shows its
// page again once; when it ends again the view shows our error page.
class WebPage {
 public:
  // `answer` ends a dialog with the page's answer; empty for a view.
  WebPage(WebSetup& setup, std::function<void(const Variant&)> answer);
  ~WebPage();
  WebPage(const WebPage&) = delete;
  WebPage& operator=(const WebPage&) = delete;

  GtkWidget* widget() const { return GTK_WIDGET(view_); }
  WebKitWebView* view() const { return view_; }
  PageBridge& bridge() { return *bridge_; }
  // Shows the page at `url` (a resolved Resources URL) with `objects`.
  void Load(const std::string& url, std::shared_ptr<ScriptObjects> objects);
  const std::string& url() const { return url_; }
  // Loads the program started (a page shown, or shown again after its web process ended),
  // loads finished, and web processes ended unexpectedly, since the view was made.
  int loads_started() const { return loads_started_; }
  int loads_finished() const { return loads_finished_; }
  // Whether the load the program started last has finished.
  bool loaded() const { return loaded_; }
  int crashes() const { return crashes_; }
  bool showing_error_page() const { return error_page_; }

  // The page of a web view; null for a view of no page.
  static WebPage* Of(WebKitWebView* view);

 private:
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static void OnTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                           gpointer self);
  static gboolean OnMessage(WebKitUserContentManager* manager, JSCValue* message,
                            WebKitScriptMessageReply* reply, gpointer self);
  static GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
  void RunScript(const std::string& script);

  // ---- The keyboard (web_page_keyboard.cpp) ----
  // Tab and Shift+Tab move between the page's controls, then on to the window's widgets.
  void ConnectKeyboard();
  static gboolean OnKey(GtkWidget* view, GdkEventKey* event, gpointer self);
  // GTK's focus chain reaches the view: coming in, the keyboard goes to the page's first
  // control (last, backwards); asked again while it has it, the chain goes on past the view.
  static gboolean OnFocus(GtkWidget* view, GtkDirectionType direction, gpointer self);
  // Moves the page's focus to its next or previous control (from outside the page when
  // `entering`); past the last or first, the window's next or previous widget takes it.
  void MoveFocus(bool forward, bool entering);

  WebSetup& setup_;
  WebKitUserContentManager* content_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::shared_ptr<PageBridge> bridge_;
  std::string url_;
  int loads_started_ = 0;
  int loads_finished_ = 0;
  bool loaded_ = false;
  int crashes_ = 0;
  int crashes_of_page_ = 0;
  bool error_page_ = false;
};

}  // namespace ui::gtk
