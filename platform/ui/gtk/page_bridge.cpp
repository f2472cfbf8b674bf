// The page bridge's handles and values: the objects handed to the page, by handle, and the
// conversion of a page's values to the program's and back.
#include "page_bridge.h"

#include <cmath>

#include "page_values.h"

namespace ui::gtk {

int PageBridge::next_handle_ = 1;

PageBridge::PageBridge(Host host) : host_(std::move(host)) {}

// Reset with null unadvises every connection and clears each chart's view-change sink, whose
// callbacks capture this bridge, before the members are destroyed.
PageBridge::~PageBridge() { Reset(nullptr); }

// ChartChanged and the event sinks check run_script before calling it, so after this they reach
// nothing; handles and objects stay held until Reset or destruction.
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
  // The previous objects live on in `previous` until the function returns, so the old page's named
  // objects are released only after the loop has undone every connection.
  const std::shared_ptr<ScriptObjects> previous = std::exchange(objects_, std::move(objects));
  for (auto& [handle, held] : gone) {
    // Each cookie is the one Advise returned in Listen; the held objects themselves are released
    // when `gone` goes out of scope.
    for (auto& [point, cookie] : held.connections) point->Unadvise(cookie);
    if (held.chart) held.chart->SetViewChangeSink(nullptr);
  }
}

std::string PageBridge::NoObject(const std::string& handle) {
  return "the page holds no object " + handle + " (it is gone or never was)";
}

bool PageBridge::FromJson(const JsonValue& value, Variant* out, std::string* error) {
  // Plain JSON kinds are tried first, then the tags $object, $name, $date and $array in that
  // order, so an object with several tags takes the first. A number that IsWholeInt32 accepts goes
  // as a LONG, any other as a double.
  if (value.is_null()) {
    *out = Variant::Null();
  } else if (const bool* b = value.boolean()) {
    *out = Variant(*b);
  } else if (const std::optional<double> d = NumberOf(value)) {
    *out = IsWholeInt32(*d) ? Variant(static_cast<LONG>(*d)) : Variant(*d);
  } else if (const std::string* s = value.string()) {
    *out = Variant(*s);
  } else if (const JsonValue* handle = value.Find("$object")) {
    // A handle that maps to no held entry fails with the page's own text of it.
    const auto it = handles_.find(WholeInt32(handle));
    if (it == handles_.end()) {
      *error = NoObject(TextOf(*handle));
      return false;
    }
    *out = Variant(it->second.object.get());
  } else if (const JsonValue* name = value.Find("$name")) {
    // A named object of the page, looked up now.
    const std::string text = TextOf(*name);
    const ComPtr<IDispatch> object = objects_ ? objects_->Find(text) : nullptr;
    // A $name that is not a JSON string is refused even when its text names an object; with no
    // objects set (no page loaded) every name fails.
    if (!name->string() || !object) {
      *error = "the page has no script object \"" + text + "\"";
      return false;
    }
    *out = Variant(object.get());
  } else if (const JsonValue* date = value.Find("$date")) {
    // Only a JSON number of days is taken; any other $date fails.
    if (!date->number()) {
      *error = "a date must be a number of days";
      return false;
    }
    *out = Variant::Date(*date->number());
  } else if (value.Find("$array")) {
    // FromJson found "$array", so ArrayFromJson may dereference its Find result directly.
    return ArrayFromJson(value, out, error);
  } else {
    *error = "a value of this kind cannot go to the program";
    return false;
  }
  return true;
}

bool PageBridge::ArrayFromJson(const JsonValue& value, Variant* out, std::string* error) {
  const JsonValue::Array* values = value.Find("$array")->array();
  const JsonValue* valid_value = value.Find("$valid");
  const JsonValue::Array* valid = valid_value ? valid_value->array() : nullptr;
  // $valid may be absent, but when present it must be an array of the same length: 3 values with 2
  // flags fail.
  if (!values || (valid_value && (!valid || valid->size() != values->size()))) {
    *error = "an array needs a list of numbers and, if any, as many validity flags";
    return false;
  }
  std::vector<double> numbers(values->size());
  // No $valid leaves `flags` empty, which `make` takes as all valid.
  std::vector<std::uint8_t> flags(valid ? numbers.size() : 0);
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const std::optional<double> number = NumberOf((*values)[i]);
    if (!number) {
      *error = "an array holds numbers only";
      return false;
    }
    numbers[i] = *number;
    if (valid) flags[i] = Truthy((*valid)[i]) ? 1 : 0;
  }
  // An unset `make` and a null result from it fail alike.
  const ComPtr<IDispatch> array =
      host_.options->arrays.make ? host_.options->arrays.make(numbers, flags) : nullptr;
  if (!array) {
    *error = "no array can be made";
    return false;
  }
  *out = Variant(array.get());
  return true;
}

void PageBridge::ToJson(const Variant& value, std::string& out) {
  // Integer kinds go as integers and VT_R8 through AppendNumber. A date is wrapped as {"$date":n},
  // and every other kind, empty and null included, becomes null.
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
      // An object is tried as an array first, so a program array reaches the page by value, never
      // as a handle.
      if (ArrayToJson(unk, out)) return;
      // An object without IDispatch cannot be called by the page and goes as null.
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

bool PageBridge::ArrayToJson(IUnknown* object, std::string& out) {
  std::span<const double> values;
  std::span<const std::uint8_t> valid;
  const auto& read = host_.options->arrays.read;
  if (!object || !read || !read(object, &values, &valid)) return false;
  out += "{\"$array\":[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += ',';
    AppendNumber(values[i], out);
  }
  out += "],\"$valid\":[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += ',';
    // Only bit 0 counts, so a flag of 2 is written false; values beyond the flags are written
    // true.
    out += i >= valid.size() || (valid[i] & 1) ? "true" : "false";
  }
  out += "]}";
  return true;
}

// Lists each chart redrawn since the last reply with its version, e.g.
// {"value":5,"charts":{"3":2}}, then clears the list so a redraw is reported in one reply only.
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

int PageBridge::HandleFor(IDispatch* object) {
  // Keyed by the IUnknown identity, so two interface pointers of one object share a handle;
  // held.object keeps that object, and so the key pointer, alive.
  const ComPtr<IUnknown> identity = QueryAs<IUnknown>(object);
  if (const auto it = by_identity_.find(identity.get()); it != by_identity_.end()) {
    return it->second;
  }
  const int handle = next_handle_++;
  Held held;
  held.object = ComPtr<IDispatch>(object);
  held.chart = QueryAs<IControlView>(object);
  // WatchChart runs before the entry is added, so a redraw during it finds no handle in
  // ChartChanged and is ignored.
  if (held.chart) WatchChart(held.chart.get(), handle);
  by_identity_[identity.get()] = handle;
  handles_.emplace(handle, std::move(held));
  return handle;
}

ComPtr<IDispatch> PageBridge::Target(const JsonValue& request, std::string* name,
                                     std::string* error) {
  // "object" wins over "handle"; `*name` is the script name or "#" and the handle, e.g. "#7".
  if (const JsonValue* object = request.Find("object")) {
    *name = TextOf(*object);
    if (!object->string() || !objects_ || !objects_->Find(*name)) {
      *error = "the page has no script object \"" + *name + "\"";
      return nullptr;
    }
    return objects_->Find(*name);
  }
  // With no "handle" the error names an empty handle.
  const JsonValue* handle = request.Find("handle");
  const auto it = handles_.find(WholeInt32(handle));
  if (it == handles_.end()) {
    *error = NoObject(handle ? TextOf(*handle) : "");
    return nullptr;
  }
  *name = "#" + std::to_string(it->first);
  return it->second.object;
}

}  // namespace ui::gtk
