/*
 * Wraps a dispatch object so that a call that would change it must first pass the window host's
 * edit guard. Name lookups made through the wrapper record which dispatch ids are changing
 * methods; the edited part's kind decides which names count. Invoke then asks WindowHost::MayEdit
 * about property puts and those recorded methods, and refuses with E_ACCESSDENIED before the call
 * reaches the object. Collections handed out by the settings wrapper are wrapped in turn.
 */
#include "shell/windows/edit_guarded.h"

#include <string>
#include <string_view>
#include <unordered_map>

#include "base/collection.h"
#include "com/error_info.h"
#include "shell/windows/window_host.h"
#include "text/ascii.h"

namespace tessaron {
namespace {

// The methods that change the object, by the part it is; every property put changes it too.
bool IsChangingMethod(CSession::EditedPart::Kind kind, std::string_view name) {
  // Names compare ASCII case-insensitively. For example, with a kFlowData part "putpoint" counts
  // as changing, but "AddChild" does not; "Load" appears in all three lists.
  static constexpr std::string_view kSettings[] = {
      "GetOrAddChild", "AddChild", "Add", "Remove", "Clear", "Load", "LoadNamed", "LoadIni"};
  static constexpr std::string_view kFlowData[] = {"ReadFromGeoFile",
                                                   "InsertPoint",
                                                   "DeletePoint",
                                                   "PutQuadraticParameters",
                                                   "PutPowerParameters",
                                                   "AddStageAreaEquation",
                                                   "DeleteStageAreaEquation",
                                                   "Load",
                                                   "ResetEquations",
                                                   "ResetGeometry",
                                                   "PutPoint",
                                                   "PutIrregularSampleTable",
                                                   "PutFlowEquation"};
  static constexpr std::string_view kPage[] = {"AddSource", "Free", "Load", "DeleteSourceByIndex",
                                               "ResetSource"};
  const auto in = [&](const auto& names) {
    for (std::string_view n : names) {
      if (text::EqualsIgnoreCase(n, name)) return true;
    }
    return false;
  };
  // kPage, and any value the switch does not name, ends at the page list.
  switch (kind) {
    case CSession::EditedPart::kSettings:
      return in(kSettings);
    case CSession::EditedPart::kFlowData:
      return in(kFlowData);
    case CSession::EditedPart::kPage:
      break;
  }
  return in(kPage);
}

// The destructor is private, so the object is deleted only by Release once the count reaches 0.
class EditGuardedObject final : public IDispatch {
 public:
  EditGuardedObject(IDispatch* object, CSession::EditedPart part, WindowHost& host, SessionRef ref)
      : object_(object), part_(std::move(part)), host_(host), ref_(ref) {}

  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IUnknown::kIid || iid == IDispatch::kIid) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    return object_->QueryInterface(iid, out);  // the object's own interfaces, for C++ callers
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG r = --refs_;
    if (r == 0) delete this;
    return r;
  }

  // A method counts as changing only after its name was looked up through this wrapper. Invoke
  // treats an id that never passed through here as a non-changing method.
  HRESULT GetIDsOfNames(std::string_view name, DISPID* id) override {
    const HRESULT hr = object_->GetIDsOfNames(name, id);
    if (hr == S_OK && IsChangingMethod(part_.kind, name)) changing_.emplace(*id, true);
    return hr;
  }

  HRESULT Invoke(DISPID id, std::uint16_t flags, std::span<Variant> args,
                 Variant* result) override {
    // Either put flag counts as a change, whatever the property is.
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    if (put || ((flags & DISPATCH_METHOD) && changing_.contains(id))) {
      // A session that is no longer in the host's list is not asked about, and the call goes on to
      // the object.
      CSession* session = host_.Sessions().Find(ref_);
      if (session && !host_.MayEdit(*session, part_)) {
        // The wrapped object is never called on refusal. Error information is set for IDispatch
        // and E_ACCESSDENIED goes back to the caller.
        return ReportError(IDispatch::kIid, "the change was not made", E_ACCESSDENIED,
                           "edit guard");
      }
    }
    const HRESULT hr = object_->Invoke(id, flags, args, result);
    // A child of the session settings is changed as they are.
    if (SUCCEEDED(hr) && result && part_.kind == CSession::EditedPart::kSettings &&
        result->vt() == VT_DISPATCH && result->pdispVal()) {
      if (const auto child = QueryAs<ICollection>(result->pdispVal())) {
        *result = Variant(EditGuarded(result->pdispVal(), part_, host_, ref_).get());
      }
    }
    return hr;
  }

 private:
  ~EditGuardedObject() = default;

  ComPtr<IDispatch> object_;
  CSession::EditedPart part_;
  WindowHost& host_;
  SessionRef ref_;
  // Dispatch ids recorded as changing methods. Every stored value is true; only the presence of
  // the key matters.
  std::unordered_map<DISPID, bool> changing_;
  ULONG refs_ = 0;
};

}  // namespace

// A null object gives a null pointer, so callers can pass an absent session object straight
// through.
ComPtr<IDispatch> EditGuarded(IDispatch* object, const CSession::EditedPart& part, WindowHost& host,
                              SessionRef ref) {
  if (!object) return nullptr;
  return ComPtr<IDispatch>(new EditGuardedObject(object, part, host, ref));
}

}  // namespace tessaron
