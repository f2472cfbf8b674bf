// The page bridge's requests: each kind ("get", "put", "call", "create", "answer", "on",
// "click") a member of its own, found by name in one table.
#include <cstdio>

#include "com/error_info.h"
#include "com/runtime.h"
#include "page_bridge.h"
#include "page_values.h"
#include "ui/script_call.h"

namespace ui::gtk {
namespace {

// One object reached by handle, as the script-call helper wants it.
class OneObject final : public ScriptObjects {
 public:
  // Holds the one target that Invoke resolved, so the script-call helper can reach it through the
  // ScriptObjects interface.
  explicit OneObject(ComPtr<IDispatch> object) : object_(std::move(object)) {}
  // Answers the held object for every name asked, so the name Target gave always resolves to the
  // target.
  ComPtr<IDispatch> Find(std::string_view) override { return object_; }

 private:
  ComPtr<IDispatch> object_;
};

}  // namespace

// Prefers the description in the current error info, such as the one a failing object sets with
// ReportError. Otherwise it answers the fallback with hr as eight hex digits: an hr of 0x80004005
// gives "Echo.Value failed (0x80004005)". The 16-byte buffer fits "0x", eight digits and the
// terminator.
std::string PageBridge::ErrorText(HRESULT hr, const std::string& fallback) {
  if (auto info = GetErrorInfo(); info && !info->description.empty()) return info->description;
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
  return fallback + " (" + buf + ")";
}

// Carry scans this table linearly and matches op names exactly. A new kind of request needs a
// member of type Op and an entry here.
const std::pair<std::string_view, PageBridge::Op> PageBridge::kOps[] = {
    {"answer", &PageBridge::Answer}, {"call", &PageBridge::Call}, {"click", &PageBridge::Click},
    {"create", &PageBridge::Create}, {"get", &PageBridge::Get},   {"on", &PageBridge::On},
    {"put", &PageBridge::Put},
};

// A single request answers its own reply, or fails with *error. A list answers a JSON array with
// one item per request, in order. A failing request puts {"error": reason} in its place, and the
// requests after it still run. A message that fails to parse fails as a whole.
std::optional<std::string> PageBridge::Handle(std::string_view text, std::string* error) {
  const std::optional<PageMessage> message = ParseMessage(text, error);
  if (!message) return std::nullopt;
  // ParseMessage puts exactly one request in a message that is not a list.
  if (!message->list) return Carry(message->requests.front(), error);
  std::string out = "[";
  for (const JsonValue& request : message->requests) {
    // An output that is still only "[" has no item yet, so the comma goes before every item but
    // the first.
    if (out.size() > 1) out += ',';
    // Fresh for each request, so one request's reason never appears in another's item.
    std::string failure;
    if (const std::optional<std::string> reply = Carry(request, &failure)) {
      out += *reply;
    } else {
      out += "{\"error\":";
      AppendString(failure, out);
      out += '}';
    }
  }
  return out + "]";
}

// A missing op becomes "", which matches no table entry. A member that is not a string leaves
// r.member empty, which Invoke rejects. Every argument goes through FromJson before dispatch, so
// one bad argument fails the request before any object is touched.
std::optional<std::string> PageBridge::Carry(const JsonValue& request, std::string* error) {
  const JsonValue* op_value = request.Find("op");
  const std::string op = op_value ? TextOf(*op_value) : "";
  Request r;
  r.value = &request;
  const JsonValue* member = request.Find("member");
  if (member && member->string()) r.member = *member->string();
  // The arguments, all converted before anything is called.
  if (const JsonValue* list = request.Find("args")) {
    // An absent "args" means no arguments, but one present as anything other than a list is
    // refused.
    if (!list->array()) {
      *error = "the arguments must be a list";
      return std::nullopt;
    }
    for (const JsonValue& item : *list->array()) {
      Variant v;
      if (!FromJson(item, &v, error)) return std::nullopt;
      r.args.push_back(std::move(v));
    }
  }
  for (const auto& [name, run] : kOps) {
    if (name == op) return (this->*run)(r, error);
  }
  *error = "the program knows no request \"" + op + "\"";
  return std::nullopt;
}

// Get takes no arguments and Put needs at least one: the value comes last, after any indexes. Call
// passes any number of arguments to the member.
std::optional<std::string> PageBridge::Get(Request& request, std::string* error) {
  if (!request.args.empty()) {
    *error = "a property get takes no arguments";
    return std::nullopt;
  }
  return Invoke(request, DISPATCH_PROPERTYGET, error);
}

std::optional<std::string> PageBridge::Put(Request& request, std::string* error) {
  if (request.args.empty()) {
    *error = "a property put takes a value";
    return std::nullopt;
  }
  return Invoke(request, DISPATCH_PROPERTYPUT, error);
}

std::optional<std::string> PageBridge::Call(Request& request, std::string* error) {
  return Invoke(request, DISPATCH_METHOD, error);
}

// Needs a member. Target resolves the object from the request and fills `name` for error texts.
// Reply converts the result to the reply text.
std::optional<std::string> PageBridge::Invoke(Request& request, std::uint16_t flags,
                                              std::string* error) {
  if (request.member.empty()) {
    *error = "the request names no member";
    return std::nullopt;
  }
  std::string name;
  const ComPtr<IDispatch> target = Target(*request.value, &name, error);
  if (!target) return std::nullopt;
  // The page's objects and the target are held for the whole call: the call may show the
  // page again (releasing every handle) or close its window.
  const std::shared_ptr<ScriptObjects> objects = objects_;
  OneObject one(target);
  Variant result;
  const HRESULT hr = CallScriptObject(one, name, request.member, flags, request.args, &result);
  if (FAILED(hr)) {
    *error = ErrorText(hr, name + "." + request.member + " failed");
    return std::nullopt;
  }
  return Reply(result);
}

// The member is a class name. Only names in the host's creatable list can be created, and the
// first exact match is used. "cannot create ... now" means the class is offered but its creation
// failed. "pages cannot create" means the class is not offered.
std::optional<std::string> PageBridge::Create(Request& request, std::string* error) {
  const std::string& name = request.member;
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

std::optional<std::string> PageBridge::Answer(Request& request, std::string* error) {
  if (!host_.answer) {
    *error = "only a dialog's page answers";
    return std::nullopt;
  }
  // Only the first argument is passed on; with no arguments the answer is an empty Variant.
  const Variant value = request.args.empty() ? Variant() : request.args.front();
  // Replied first: the answer ends the dialog, and its page with it.
  host_.answer(value);
  return Reply(Variant());
}

std::optional<std::string> PageBridge::On(Request& request, std::string* error) {
  // The handle is read from the request's "handle" field, and the member names the event to listen
  // for.
  return Listen(WholeInt32(request.value->Find("handle")), request.member, error);
}

std::optional<std::string> PageBridge::Click(Request& request, std::string* error) {
  // The request's arguments go to ClickChart unchanged.
  return ClickChart(WholeInt32(request.value->Find("handle")), request.args, error);
}

}  // namespace ui::gtk
