// Base::Commander: named commands in categories, each run through its handler by name.
#include "base/commander.h"

#include <exception>
#include <utility>
#include <vector>

#include "base/collection.h"
#include "base/type_library.h"
#include "com/error_info.h"
#include "com/object.h"
#include "commands/command_classes.h"
#include "local_objects.h"
#include "name_map.h"

namespace base {
namespace {

constexpr char kSource[] = "Base.Commander";

// Records error info under the ICommander interface and this source name, then returns hr, so
// callers can return its result directly.
HRESULT Fail(HRESULT hr, std::string description) {
  return ReportError(ICommander::kIid, std::move(description), hr, kSource);
}

// commands_ maps each command name to its binding, and categories_ lists the names registered in
// each category. That list can hold names that have since moved elsewhere, so the binding's own
// category decides where a command belongs.
class Commander : public DualObject<Commander, ICommander> {
 public:
  HRESULT Execute(const std::string& name, ICollection* parameters, Variant* result) override {
    const auto it = commands_.find(std::string_view(name));
    if (it == commands_.end()) {
      return Fail(DISP_E_UNKNOWNNAME, "no command is called \"" + name + "\"");
    }
    // Held until the call returns: the handler may unregister its command or category, or
    // release the last reference to this router.
    const ComPtr<ICommander> self(this);
    // Copied before the call, because the handler may erase or replace this binding while it runs.
    const ComPtr<ICommandHandler> handler = it->second.handler;
    const LONG id = it->second.id;
    // The handler receives the registered spelling, not the caller's.
    const std::string registered = it->second.name;
    ComPtr<ICollection> params(parameters);
    // A null collection is replaced by a fresh empty one, so handlers always receive a collection.
    if (!params) {
      params = CreateLocal<ICollection>(kClsidCollection);
      if (!params) return Fail(E_OUTOFMEMORY, "no collection for the parameters");
    }
    VARIANT_BOOL handled = VARIANT_TRUE;
    Variant out;
    HRESULT hr;
    // Only std::exception is caught and turned into error info. A failing HRESULT from the handler
    // passes through as it is, and *result is then left untouched.
    try {
      hr = handler->Execute(id, registered, params.get(), Variant(), &out, &handled);
    } catch (const std::exception& e) {
      return Fail(E_FAIL, "the handler of \"" + registered + "\" failed: " + e.what());
    }
    if (FAILED(hr)) return hr;
    if (result) *result = std::move(out);
    // The result is stored even when the handler answers "not handled", which returns S_FALSE.
    return handled != VARIANT_FALSE ? S_OK : S_FALSE;
  }

  HRESULT RegisterCategory(const std::string& category) override {
    if (category.empty()) return Fail(E_INVALIDARG, "a category needs a name");
    // Registering an existing category returns S_FALSE and keeps its list.
    return categories_.try_emplace(category).second ? S_OK : S_FALSE;
  }

  HRESULT UnregisterCategory(const std::string& category) override {
    const auto it = categories_.find(std::string_view(category));
    if (it == categories_.end()) return S_FALSE;
    // The list and the key are copied out first, because erase invalidates `it`.
    const std::vector<std::string> names = std::move(it->second);
    const std::string key = it->first;
    categories_.erase(it);
    // The handlers are let go only after the tables are consistent again: a handler's
    // destructor may call this router.
    std::vector<ComPtr<ICommandHandler>> released;
    for (const std::string& name : names) {
      const auto command = commands_.find(std::string_view(name));
      // A moved command stays on its old category's list, so the binding's category is checked
      // before anything is removed.
      if (command == commands_.end() || !IgnoreCaseEqual()(command->second.category, key)) {
        continue;  // moved to another category since
      }
      // The handlers are held in `released` until return, after both tables are updated.
      released.push_back(std::move(command->second.handler));
      commands_.erase(command);
    }
    return S_OK;
  }

  HRESULT RegisterCommand(const std::string& name, const std::string& category, LONG id,
                          ICommandHandler* handler) override {
    if (!handler) return Fail(E_POINTER, "the command \"" + name + "\" needs a handler");
    if (name.empty()) return Fail(E_INVALIDARG, "a command needs a name");
    const auto cat = categories_.find(std::string_view(category));
    if (cat == categories_.end()) {
      return Fail(E_INVALIDARG, "no category is called \"" + category + "\"");
    }
    Binding binding{name, cat->first, id, ComPtr<ICommandHandler>(handler)};
    const auto [it, fresh] = commands_.try_emplace(name);
    // The name is added to a category's list only when the command is new or changes category
    // (with case ignored), so re-registering in the same category does not add it twice.
    const bool moved = !fresh && !IgnoreCaseEqual()(it->second.category, cat->first);
    if (fresh || moved) cat->second.push_back(name);
    // The binding replaced is let go last, as above.
    Binding replaced = std::exchange(it->second, std::move(binding));
    return S_OK;
  }

 private:
  struct Binding {
    std::string name;
    std::string category;
    LONG id = 0;
    ComPtr<ICommandHandler> handler;
  };
  NameMap<Binding> commands_;
  NameMap<std::vector<std::string>> categories_;  // the names registered in each
};

// Execute as scripts call it: the command name, then any number of parameters, each a value.
HRESULT ExecuteFromScript(ICommander* self, std::span<Variant> args, Variant* result) {
  if (args.empty()) return Fail(DISP_E_BADPARAMCOUNT, "Execute needs the command's name");
  if (args[0].vt() != VT_BSTR) return Fail(DISP_E_TYPEMISMATCH, "a command's name is a text");
  ComPtr<ICollection> parameters = CreateLocal<ICollection>(kClsidCollection);
  if (!parameters) return Fail(E_OUTOFMEMORY, "no collection for the parameters");
  for (std::size_t i = 1; i < args.size(); ++i) {
    const VARTYPE vt = args[i].vt();
    if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
      return Fail(DISP_E_TYPEMISMATCH, "parameter " + std::to_string(i) + " of the command \"" +
                                           args[0].bstrVal() + "\" is an object, not a value");
    }
    if (const HRESULT hr = parameters->Add("", args[i]); FAILED(hr)) return hr;
  }
  return self->Execute(args[0].bstrVal(), parameters.get(), result);
}

}  // namespace

HRESULT CreateCommander(const IID& iid, void** out) { return Commander::CreateInstance(iid, out); }

}  // namespace base

// Scripts see only Execute, with dispatch id 1, run as a method through ExecuteFromScript. The
// function-local static is built on first use.
const DispatchTable<ICommander>& GetDispatchTable(ICommander*) {
  static const DispatchTable<ICommander> table{
      DispMember<ICommander>{"Execute", 1, com_detail::DispKind::kMethod, &base::ExecuteFromScript},
  };
  return table;
}
