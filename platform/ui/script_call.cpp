/*
 * Routes a page script's call, given by object name and member name, to a dispatch object. Each
 * failure becomes an HRESULT with an error description. PageScript keeps the page's URL and a
 * shared map of script objects. Call, Get and Put each choose dispatch flags and go through
 * Invoke, which refuses when no page is shown and then hands over to CallScriptObject. That
 * function finds the object, resolves the member's id and invokes it. It keeps the callee's own
 * error info when there is one, and otherwise describes the failure from the HRESULT. Invoke and
 * CallScriptObject each hold a strong reference while the call runs.
 */
#include "ui/script_call.h"

#include "com/error_info.h"

namespace ui {
namespace {

// Sets error info under IDispatch with "page script" as the source, and returns hr unchanged so
// callers can return its result directly.
HRESULT Fail(HRESULT hr, std::string description) {
  return ReportError(IDispatch::kIid, std::move(description), hr, "page script");
}

// For example, "Counter" and "Add" give "Counter.Add".
std::string Named(std::string_view object, std::string_view member) {
  return std::string(object) + "." + std::string(member);
}

}  // namespace

HRESULT CallScriptObject(ScriptObjects& objects, std::string_view object, std::string_view member,
                         std::uint16_t flags, std::span<Variant> args, Variant* result) {
  // Held for the whole call: what the call does may take the object out of the page's map.
  const ComPtr<IDispatch> target = objects.Find(object);
  if (!target) {
    return Fail(DISP_E_UNKNOWNNAME,
                "the page has no script object \"" + std::string(object) + "\"");
  }
  DISPID id = DISPID_UNKNOWN;
  if (FAILED(target->GetIDsOfNames(member, &id))) {
    return Fail(DISP_E_UNKNOWNNAME, "the script object \"" + std::string(object) +
                                        "\" has no member \"" + std::string(member) + "\"");
  }
  DropErrorInfo();  // what an earlier call left must not pass for this call's reason
  const HRESULT hr = target->Invoke(id, flags, args, result);
  if (SUCCEEDED(hr)) return hr;
  // A callee that gave its own reason has it passed on as it is, instead of a generic message.
  if (auto info = GetErrorInfo()) {
    SetErrorInfo(std::move(*info));
    return hr;
  }
  switch (hr) {
    case DISP_E_BADPARAMCOUNT:
      // With one argument for Add, this reads "Counter.Add was given 1 parameters, …".
      return Fail(hr, Named(object, member) + " was given " + std::to_string(args.size()) +
                          " parameters, which is not its number of parameters");
    case DISP_E_TYPEMISMATCH:
      return Fail(hr, "a parameter of " + Named(object, member) + " has the wrong type");
    case DISP_E_OVERFLOW:
      return Fail(hr, "a parameter of " + Named(object, member) + " is out of range");
    case DISP_E_MEMBERNOTFOUND:
      return Fail(hr, Named(object, member) + " cannot be called that way");
    default:
      return Fail(hr, Named(object, member) + " failed");
  }
}

PageScript::PageScript(std::string url, std::shared_ptr<ScriptObjects> objects)
    : url_(std::move(url)), objects_(std::move(objects)) {}

HRESULT PageScript::Invoke(std::string_view object, std::string_view member, std::uint16_t flags,
                           std::vector<Variant> args, Variant* result) {
  // An empty URL means no page. A default PageScript answers E_UNEXPECTED without calling
  // anything.
  if (url_.empty()) return Fail(E_UNEXPECTED, "no page is shown");
  if (!objects_) {
    return Fail(DISP_E_UNKNOWNNAME,
                "the page has no script object \"" + std::string(object) + "\"");
  }
  // The page keeps its objects while it runs, whatever the call does to the window.
  const std::shared_ptr<ScriptObjects> objects = objects_;
  return CallScriptObject(*objects, object, member, flags, args, result);
}

ComPtr<IDispatch> PageScript::Object(std::string_view name) const {
  // Null when there is no map, the same as when the map lacks the name.
  return objects_ ? objects_->Find(name) : nullptr;
}

HRESULT PageScript::Call(std::string_view object, std::string_view method,
                         std::vector<Variant> args, Variant* result) {
  return Invoke(object, method, DISPATCH_METHOD, std::move(args), result);
}

HRESULT PageScript::Get(std::string_view object, std::string_view property, Variant* result) {
  return Invoke(object, property, DISPATCH_PROPERTYGET, {}, result);
}

HRESULT PageScript::Put(std::string_view object, std::string_view property, Variant value) {
  std::vector<Variant> args{std::move(value)};
  // A property put takes its value as the single argument and gives no result.
  return Invoke(object, property, DISPATCH_PROPERTYPUT, std::move(args), nullptr);
}

}  // namespace ui
