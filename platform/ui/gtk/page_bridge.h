// The program's side of the bridge of one web page (docs/bridge.md): requests of the page's
// bridge.js carried out on the page's named objects and on the objects handed out to it, and
// values converted both ways (page_values.h), events passed on and charts drawn. A request is
// outside input: whatever it holds, it is answered with a value or with the text of its failure,
// and a failure changes nothing.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "com/com_ptr.h"
#include "com/connection_point.h"
#include "com/dispatch.h"
#include "graphics/control.h"
#include "page_request.h"
#include "ui/page_host.h"
#include "ui_gtk/desktop.h"

namespace ui::gtk {

class PageBridge {
 public:
  // What the bridge needs of its page: the classes and events offered, the dialog's answer,
  // and a way to run script in the page (for events and redrawn charts).
  struct Host {
    const DesktopOptions* options = nullptr;
    std::function<void(const Variant&)> answer;  // empty: the page is no dialog
    std::function<void(const std::string& script)> run_script;
  };

  explicit PageBridge(Host host);
  ~PageBridge();
  PageBridge(const PageBridge&) = delete;
  PageBridge& operator=(const PageBridge&) = delete;

  // The page is going: nothing more reaches it, and no dialog hears an answer.
  void Detach();
  const std::shared_ptr<ScriptObjects>& objects() const { return objects_; }
  // A new load: the objects of the new page; every handle of the old one is released.
  void Reset(std::shared_ptr<ScriptObjects> objects);

  // Carries out a message (the JSON text bridge.js sends, within the bounds of page_request.h)
  // and answers the reply's JSON text, or nullopt with `*error` set. One request's reply is
  // {"value": ..., "charts": {...}}; a list's is the list of its requests' replies, each
  // carried out after the one before it returned, a failed one {"error": TEXT} in its place.
  std::optional<std::string> Handle(std::string_view message, std::string* error);

  // The chart control of `handle` as a PNG of `width` × `height`, drawn again only when the
  // control was redrawn or the size changed; false with `*error` for no such chart.
  bool ChartPng(int handle, int width, int height, std::string* png, std::string* error);

  // The handle of `object` in this page, made on first sight, as a value handed to the page
  // gets it.
  int HandleFor(IDispatch* object);
  // The number of handles held (for tests).
  std::size_t handle_count() const { return handles_.size(); }

 private:
  class EventSink;
  class ViewSink;
  struct Held {
    ComPtr<IDispatch> object;
    ComPtr<IControlView> chart;  // when the object is a chart control
    long version = 0;            // the chart's redraws
    // The chart's last PNG and what it showed.
    std::string png;
    int png_width = 0, png_height = 0;
    long png_version = -1;
    std::vector<std::pair<ComPtr<IConnectionPoint>, DWORD>> connections;
  };
  // A request of the page, its arguments converted.
  struct Request {
    const JsonValue* value = nullptr;  // the request as the page sent it
    std::string member;
    std::vector<Variant> args;
  };
  // One kind of request ("get", "call", ...): the reply's JSON text, or nullopt with `*error`.
  using Op = std::optional<std::string> (PageBridge::*)(Request& request, std::string* error);
  static const std::pair<std::string_view, Op> kOps[];

  // ---- Handles and values (page_bridge.cpp) ----
  // The request's target: the named object or the handle's; null with `*error`.
  ComPtr<IDispatch> Target(const JsonValue& request, std::string* name, std::string* error);
  // Converts a page value; false with `*error` for one that cannot go to the program.
  bool FromJson(const JsonValue& value, Variant* out, std::string* error);
  bool ArrayFromJson(const JsonValue& value, Variant* out, std::string* error);
  void ToJson(const Variant& value, std::string& out);
  // Writes `object` as an array; false when it is none.
  bool ArrayToJson(IUnknown* object, std::string& out);
  std::string Reply(const Variant& value);
  static std::string NoObject(const std::string& handle);
  // The failure's own description, else `fallback` with the HRESULT.
  static std::string ErrorText(HRESULT hr, const std::string& fallback);

  // ---- The requests (page_bridge_ops.cpp) ----
  // One request of a message: its reply's JSON text, or nullopt with `*error`.
  std::optional<std::string> Carry(const JsonValue& request, std::string* error);
  std::optional<std::string> Get(Request& request, std::string* error);
  std::optional<std::string> Put(Request& request, std::string* error);
  std::optional<std::string> Call(Request& request, std::string* error);
  std::optional<std::string> Create(Request& request, std::string* error);
  std::optional<std::string> Answer(Request& request, std::string* error);
  std::optional<std::string> On(Request& request, std::string* error);
  std::optional<std::string> Click(Request& request, std::string* error);
  // A get, put or call of the request's member on its target.
  std::optional<std::string> Invoke(Request& request, std::uint16_t flags, std::string* error);

  // ---- Events (page_bridge_events.cpp) ----
  std::optional<std::string> Listen(int handle, const std::string& event, std::string* error);

  // ---- Charts (page_bridge_charts.cpp) ----
  // Hears the redraws of the chart of `handle`.
  void WatchChart(IControlView* chart, int handle);
  void ChartChanged(int handle);
  // A left click at x, y (the arguments, with the button) on the chart of `handle`.
  std::optional<std::string> ClickChart(int handle, const std::vector<Variant>& args,
                                        std::string* error);

  Host host_;
  std::shared_ptr<ScriptObjects> objects_;
  std::map<int, Held> handles_;
  std::map<IUnknown*, int> by_identity_;
  std::map<int, long> changed_charts_;  // redrawn since the last reply
  bool resizing_ = false;               // a chart takes the size a page asked for
  // A handle is never reused, across every page of the process.
  static int next_handle_;
};

}  // namespace ui::gtk
