#include "page_bridge.h"

#include <glib.h>

#include <charconv>
#include <cmath>
#include <cstdio>

#include "base/double_array.h"
#include "base/type_library.h"
#include "com/connection_point.h"
#include "com/error_info.h"
#include "com/object.h"
#include "com/runtime.h"
#include "ui/script_call.h"

namespace ui::gtk {
namespace {

// Owns one reference of a JSCValue.
struct JsRef {
  explicit JsRef(JSCValue* v) : value(v) {}
  ~JsRef() {
    if (value) g_object_unref(value);
  }
  JsRef(const JsRef&) = delete;
  JsRef& operator=(const JsRef&) = delete;
  JSCValue* value;
};

std::string JsString(JSCValue* v) {
  char* text = jsc_value_to_string(v);
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

// The property `name` of an object, or null when it is missing or undefined.
JsRef Property(JSCValue* object, const char* name) {
  if (!jsc_value_is_object(object) || !jsc_value_object_has_property(object, name)) {
    return JsRef(nullptr);
  }
  JSCValue* v = jsc_value_object_get_property(object, name);
  if (v && jsc_value_is_undefined(v)) {
    g_object_unref(v);
    return JsRef(nullptr);
  }
  return JsRef(v);
}

bool IsWholeInt32(double d) {
  return std::isfinite(d) && d == std::trunc(d) && d >= -2147483648.0 && d <= 2147483647.0;
}

// The length of an array, or -1 when `v` is none.
long ArrayLength(JSCValue* v) {
  if (!v || !jsc_value_is_array(v)) return -1;
  JsRef length(jsc_value_object_get_property(v, "length"));
  return length.value ? static_cast<long>(jsc_value_to_double(length.value)) : -1;
}

void AppendNumber(double d, std::string& out) {
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, d);
  out.append(buf, r.ptr);
}

void AppendString(std::string_view text, std::string& out) {
  // Text that is no valid UTF-8 crosses with each bad byte as U+FFFD.
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  out += '"';
  for (const char* p = valid; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  g_free(valid);
}

std::string ErrorText(HRESULT hr, const std::string& fallback) {
  if (auto info = GetErrorInfo(); info && !info->description.empty()) return info->description;
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
  return fallback + " (" + buf + ")";
}

// One object reached by handle, as the script-call helper wants it.
class OneObject final : public ScriptObjects {
 public:
  explicit OneObject(ComPtr<IDispatch> object) : object_(std::move(object)) {}
  ComPtr<IDispatch> Find(std::string_view) override { return object_; }

 private:
  ComPtr<IDispatch> object_;
};

}  // namespace

int PageBridge::next_handle_ = 1;

// Hears a chart's redraws.
class PageBridge::ViewSink final : public ComObject<ViewSink, IViewChangeSink> {
 public:
  explicit ViewSink(std::function<void()> changed) : changed_(std::move(changed)) {}
  void OnViewChange() override {
    if (changed_) changed_();
  }
  void Detach() { changed_ = nullptr; }

 private:
  std::function<void()> changed_;
};

// Hears one object's events and hands them to the page by name.
class PageBridge::EventSink final : public ComObject<EventSink, IDispatch> {
 public:
  EventSink(std::vector<std::pair<DISPID, std::string>> events,
            std::function<void(const std::string&, std::span<Variant>)> fire)
      : events_(std::move(events)), fire_(std::move(fire)) {}
  HRESULT GetIDsOfNames(std::string_view name, DISPID* id) override {
    for (const auto& [dispid, event] : events_) {
      if (event == name) {
        *id = dispid;
        return S_OK;
      }
    }
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT Invoke(DISPID id, std::uint16_t, std::span<Variant> args, Variant*) override {
    for (const auto& [dispid, event] : events_) {
      if (dispid == id && fire_) {
        fire_(event, args);
        return S_OK;
      }
    }
    return S_OK;
  }
  void Detach() { fire_ = nullptr; }

 private:
  std::vector<std::pair<DISPID, std::string>> events_;
  std::function<void(const std::string&, std::span<Variant>)> fire_;
};

PageBridge::PageBridge(Host host) : host_(std::move(host)) {}

PageBridge::~PageBridge() { Reset(nullptr); }

void PageBridge::Detach() {
  host_.answer = nullptr;
  host_.run_script = nullptr;
}

void PageBridge::Reset(std::shared_ptr<ScriptObjects> objects) {
  // Out of the tables first: what a release runs may call back into the bridge.
  std::map<int, Held> gone = std::move(handles_);
  handles_.clear();
  by_identity_.clear();
  changed_charts_.clear();
  const std::shared_ptr<ScriptObjects> previous = std::exchange(objects_, std::move(objects));
  for (auto& [handle, held] : gone) {
    for (auto& [point, cookie] : held.connections) point->Unadvise(cookie);
    if (held.chart) held.chart->SetViewChangeSink(nullptr);
  }
}

int PageBridge::HandleFor(IDispatch* object) {
  const ComPtr<IUnknown> identity = QueryAs<IUnknown>(object);
  if (const auto it = by_identity_.find(identity.get()); it != by_identity_.end()) {
    return it->second;
  }
  const int handle = next_handle_++;
  Held held;
  held.object = ComPtr<IDispatch>(object);
  held.chart = QueryAs<IControlView>(object);
  if (held.chart) {
    const auto sink = ViewSink::Create<IViewChangeSink>([this, handle] { ChartChanged(handle); });
    held.chart->SetViewChangeSink(sink.get());
  }
  by_identity_[identity.get()] = handle;
  handles_.emplace(handle, std::move(held));
  return handle;
}

void PageBridge::ChartChanged(int handle) {
  const auto it = handles_.find(handle);
  if (it == handles_.end() || resizing_) return;
  changed_charts_[handle] = ++it->second.version;
  // A redraw outside a call of the page reaches it at once; within a call the reply says so.
  if (host_.run_script) {
    host_.run_script("Tessaron._charts({\"" + std::to_string(handle) +
                     "\":" + std::to_string(it->second.version) + "})");
  }
}

bool PageBridge::FromJs(JSCValue* value, Variant* out, std::string* error) {
  if (!value || jsc_value_is_undefined(value)) {
    *out = Variant();
  } else if (jsc_value_is_null(value)) {
    *out = Variant::Null();
  } else if (jsc_value_is_boolean(value)) {
    *out = Variant(jsc_value_to_boolean(value) != FALSE);
  } else if (jsc_value_is_number(value)) {
    const double d = jsc_value_to_double(value);
    *out = IsWholeInt32(d) ? Variant(static_cast<LONG>(d)) : Variant(d);
  } else if (jsc_value_is_string(value)) {
    *out = Variant(JsString(value));
  } else if (JsRef handle = Property(value, "$object"); handle.value) {
    const double d = jsc_value_is_number(handle.value) ? jsc_value_to_double(handle.value) : 0;
    const auto it = IsWholeInt32(d) ? handles_.find(static_cast<int>(d)) : handles_.end();
    if (it == handles_.end()) {
      *error = "the page holds no object " + JsString(handle.value) + " (it is gone or never was)";
      return false;
    }
    *out = Variant(it->second.object.get());
  } else if (JsRef name = Property(value, "$name"); name.value) {
    // A named object of the page, looked up now.
    const std::string text = JsString(name.value);
    const ComPtr<IDispatch> object = objects_ ? objects_->Find(text) : nullptr;
    if (!jsc_value_is_string(name.value) || !object) {
      *error = "the page has no script object \"" + text + "\"";
      return false;
    }
    *out = Variant(object.get());
  } else if (JsRef date = Property(value, "$date"); date.value) {
    if (!jsc_value_is_number(date.value) || !std::isfinite(jsc_value_to_double(date.value))) {
      *error = "a date must be a number of days";
      return false;
    }
    *out = Variant::Date(jsc_value_to_double(date.value));
  } else if (JsRef values = Property(value, "$array"); values.value) {
    JsRef valid = Property(value, "$valid");
    const long count = ArrayLength(values.value);
    if (count < 0 || (valid.value && ArrayLength(valid.value) != count)) {
      *error = "an array needs a list of numbers and, if any, as many validity flags";
      return false;
    }
    const auto array = CreateComObject<IDoubleArray>(base::kClsidDoubleArray);
    double* data = nullptr;
    BYTE* mask = nullptr;
    if (!array || FAILED(array->Size(count)) ||
        (count > 0 && (FAILED(array->DataPtr(&data)) || FAILED(array->MaskPtr(&mask))))) {
      *error = "no array can be made";
      return false;
    }
    for (long i = 0; i < count; ++i) {
      JsRef item(jsc_value_object_get_property_at_index(values.value, static_cast<guint>(i)));
      if (!jsc_value_is_number(item.value)) {
        *error = "an array holds numbers only";
        return false;
      }
      data[i] = jsc_value_to_double(item.value);
      if (valid.value) {
        JsRef flag(jsc_value_object_get_property_at_index(valid.value, static_cast<guint>(i)));
        mask[i] = jsc_value_to_boolean(flag.value) ? 1 : 0;
      }
    }
    *out = Variant(static_cast<IDispatch*>(array.get()));
  } else {
    *error = "a value of this kind cannot go to the program";
    return false;
  }
  return true;
}

void PageBridge::ToJson(const Variant& value, std::string& out) {
  switch (value.vt()) {
    case VT_I2:
      out += std::to_string(value.iVal());
      return;
    case VT_I4:
      out += std::to_string(value.lVal());
      return;
    case VT_UI1:
      out += std::to_string(value.bVal());
      return;
    case VT_R8:
      AppendNumber(value.dblVal(), out);
      return;
    case VT_BOOL:
      out += value.boolVal() != VARIANT_FALSE ? "true" : "false";
      return;
    case VT_BSTR:
      AppendString(value.bstrVal(), out);
      return;
    case VT_DATE:
      out += "{\"$date\":";
      AppendNumber(value.date(), out);
      out += '}';
      return;
    case VT_DISPATCH:
    case VT_UNKNOWN: {
      IUnknown* unk =
          value.vt() == VT_DISPATCH ? static_cast<IUnknown*>(value.pdispVal()) : value.punkVal();
      const auto array = QueryAs<IDoubleArray>(unk);
      if (array) {
        LONG count = 0;
        double* data = nullptr;
        BYTE* mask = nullptr;
        array->get_Count(&count);
        if (count > 0 && (FAILED(array->DataPtr(&data)) || FAILED(array->MaskPtr(&mask)))) {
          count = 0;
        }
        out += "{\"$array\":[";
        for (LONG i = 0; i < count; ++i) {
          if (i) out += ',';
          AppendNumber(data[i], out);
        }
        out += "],\"$valid\":[";
        for (LONG i = 0; i < count; ++i) {
          if (i) out += ',';
          out += (mask[i] & 1) ? "true" : "false";
        }
        out += "]}";
        return;
      }
      const auto object = QueryAs<IDispatch>(unk);
      if (!object) {
        out += "null";
        return;
      }
      out += "{\"$object\":" + std::to_string(HandleFor(object.get())) + "}";
      return;
    }
    default:
      out += "null";
      return;
  }
}

std::string PageBridge::Reply(const Variant& value) {
  std::string out = "{\"value\":";
  ToJson(value, out);
  out += ",\"charts\":{";
  bool first = true;
  for (const auto& [handle, version] : changed_charts_) {
    if (!first) out += ',';
    first = false;
    out += "\"" + std::to_string(handle) + "\":" + std::to_string(version);
  }
  changed_charts_.clear();
  out += "}}";
  return out;
}

ComPtr<IDispatch> PageBridge::Target(JSCValue* request, std::string* name, std::string* error) {
  if (JsRef object = Property(request, "object"); object.value) {
    *name = JsString(object.value);
    if (!jsc_value_is_string(object.value) || !objects_ || !objects_->Find(*name)) {
      *error = "the page has no script object \"" + *name + "\"";
      return nullptr;
    }
    return objects_->Find(*name);
  }
  JsRef handle = Property(request, "handle");
  const double d =
      handle.value && jsc_value_is_number(handle.value) ? jsc_value_to_double(handle.value) : 0;
  const auto it = IsWholeInt32(d) ? handles_.find(static_cast<int>(d)) : handles_.end();
  if (it == handles_.end()) {
    *error = "the page holds no object " + (handle.value ? JsString(handle.value) : "") +
             " (it is gone or never was)";
    return nullptr;
  }
  *name = "#" + std::to_string(it->first);
  return it->second.object;
}

std::optional<std::string> PageBridge::Create(const std::string& name, std::string* error) {
  for (const CreatableClass& c : host_.options->creatable) {
    if (c.name != name) continue;
    const auto object = CreateComObject<IDispatch>(c.clsid);
    if (!object) {
      *error = "the page cannot create \"" + name + "\" now";
      return std::nullopt;
    }
    return Reply(Variant(object.get()));
  }
  *error = "pages cannot create \"" + name + "\"";
  return std::nullopt;
}

std::optional<std::string> PageBridge::Listen(int handle, const std::string& event,
                                              std::string* error) {
  const auto it = handles_.find(handle);
  if (it == handles_.end()) {
    *error = "the page holds no object " + std::to_string(handle) + " (it is gone or never was)";
    return std::nullopt;
  }
  const auto container = QueryAs<IConnectionPointContainer>(it->second.object.get());
  for (const EventInterface& events : host_.options->events) {
    bool named = false;
    for (const auto& [dispid, e] : events.events) named = named || e == event;
    ComPtr<IConnectionPoint> point;
    if (!named || !container || FAILED(container->FindConnectionPoint(events.iid, point.put()))) {
      continue;
    }
    for (const auto& [p, cookie] : it->second.connections) {
      if (p.get() == point.get()) return Reply(Variant());  // listened to already
    }
    const auto sink = EventSink::Create<IDispatch>(
        events.events, [this, handle](const std::string& name, std::span<Variant> args) {
          std::string script = "Tessaron._event(" + std::to_string(handle) + ",";
          AppendString(name, script);
          script += ",[";
          for (std::size_t i = 0; i < args.size(); ++i) {
            if (i) script += ',';
            ToJson(args[i], script);
          }
          script += "])";
          if (host_.run_script) host_.run_script(script);
        });
    DWORD cookie = 0;
    if (FAILED(point->Advise(sink.get(), &cookie))) break;
    it->second.connections.emplace_back(point, cookie);
    return Reply(Variant());
  }
  *error = "the object has no event \"" + event + "\"";
  return std::nullopt;
}

std::optional<std::string> PageBridge::Handle(JSCValue* request, std::string* error) {
  JsRef op_value = Property(request, "op");
  const std::string op = op_value.value ? JsString(op_value.value) : "";
  JsRef member_value = Property(request, "member");
  const std::string member = member_value.value && jsc_value_is_string(member_value.value)
                                 ? JsString(member_value.value)
                                 : "";
  // The arguments, all converted before anything is called.
  std::vector<Variant> args;
  if (JsRef list = Property(request, "args"); list.value) {
    const long count = ArrayLength(list.value);
    if (count < 0) {
      *error = "the arguments must be a list";
      return std::nullopt;
    }
    for (long i = 0; i < count; ++i) {
      JsRef item(jsc_value_object_get_property_at_index(list.value, static_cast<guint>(i)));
      Variant v;
      if (!FromJs(item.value, &v, error)) return std::nullopt;
      args.push_back(std::move(v));
    }
  }

  if (op == "create") return Create(member, error);
  if (op == "answer") {
    if (!host_.answer) {
      *error = "only a dialog's page answers";
      return std::nullopt;
    }
    const Variant value = args.empty() ? Variant() : args.front();
    // Replied first: the answer ends the dialog, and its page with it.
    host_.answer(value);
    return Reply(Variant());
  }
  if (op == "on" || op == "click") {
    JsRef handle_value = Property(request, "handle");
    const double d = handle_value.value && jsc_value_is_number(handle_value.value)
                         ? jsc_value_to_double(handle_value.value)
                         : 0;
    const int handle = IsWholeInt32(d) ? static_cast<int>(d) : 0;
    if (op == "on") return Listen(handle, member, error);
    const auto it = handles_.find(handle);
    if (it == handles_.end() || !it->second.chart) {
      *error = "the page holds no chart " + std::to_string(handle);
      return std::nullopt;
    }
    LONG x = 0, y = 0, button = 0;
    if (args.size() != 3 || FAILED(VariantToLong(args[0], &x)) ||
        FAILED(VariantToLong(args[1], &y)) || FAILED(VariantToLong(args[2], &button))) {
      *error = "a click needs x, y and a button";
      return std::nullopt;
    }
    if (button != 0) return Reply(Variant());             // the charts take left clicks only
    const ComPtr<IControlView> chart = it->second.chart;  // the click may release the handle
    GetErrorInfo();
    const HRESULT hr = chart->LeftButtonDown(x, y);
    if (FAILED(hr)) {
      *error = ErrorText(hr, "the click failed");
      return std::nullopt;
    }
    return Reply(Variant());
  }

  std::uint16_t flags = 0;
  if (op == "get") {
    flags = DISPATCH_PROPERTYGET;
    if (!args.empty()) {
      *error = "a property get takes no arguments";
      return std::nullopt;
    }
  } else if (op == "put") {
    flags = DISPATCH_PROPERTYPUT;
    if (args.empty()) {
      *error = "a property put takes a value";
      return std::nullopt;
    }
  } else if (op == "call") {
    flags = DISPATCH_METHOD;
  } else {
    *error = "the program knows no request \"" + op + "\"";
    return std::nullopt;
  }
  if (member.empty()) {
    *error = "the request names no member";
    return std::nullopt;
  }
  std::string name;
  const ComPtr<IDispatch> target = Target(request, &name, error);
  if (!target) return std::nullopt;
  // The page's objects and the target are held for the whole call: the call may show the
  // page again (releasing every handle) or close its window.
  const std::shared_ptr<ScriptObjects> objects = objects_;
  OneObject one(target);
  Variant result;
  const HRESULT hr = CallScriptObject(one, name, member, flags, args, &result);
  if (FAILED(hr)) {
    *error = ErrorText(hr, name + "." + member + " failed");
    return std::nullopt;
  }
  return Reply(result);
}

bool PageBridge::ChartPng(int handle, int width, int height, std::string* png, std::string* error) {
  const auto it = handles_.find(handle);
  if (it == handles_.end() || !it->second.chart) {
    *error = "no chart " + std::to_string(handle);
    return false;
  }
  Held& held = it->second;
  if (held.png_version == held.version && held.png_width == width && held.png_height == height) {
    *png = held.png;
    return true;
  }
  LONG w = 0, h = 0;
  held.chart->GetExtent(&w, &h);
  // A new size marks the control dirty without being a redraw the page must hear of.
  resizing_ = true;
  const HRESULT sized = w != width || h != height ? held.chart->SetExtent(width, height) : S_OK;
  resizing_ = false;
  if (FAILED(sized)) {
    *error = "a chart cannot be drawn at " + std::to_string(width) + " x " + std::to_string(height);
    return false;
  }
  std::string bytes;
  if (FAILED(held.chart->PaintPng(&bytes))) {
    *error = "the chart cannot be drawn";
    return false;
  }
  const auto again = handles_.find(handle);  // the paint may have run the page's events
  if (again == handles_.end()) {
    *png = std::move(bytes);
    return true;
  }
  again->second.png = bytes;
  again->second.png_width = width;
  again->second.png_height = height;
  again->second.png_version = again->second.version;
  *png = std::move(bytes);
  return true;
}

}  // namespace ui::gtk
