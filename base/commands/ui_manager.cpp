// Base::UIManager: the user-interface items and the keyboard accelerator tables.
#include "base/ui_manager.h"
#include "data_model/multi_dual_object.h"

#include <cstring>
#include <memory>
#include <vector>

#include "base/commander.h"
#include "com/error_info.h"
#include "com/object.h"
#include "commands/accelerator_file.h"
#include "commands/command_classes.h"
#include "fs/file_read.h"
#include "name_map.h"

namespace base {
namespace {

// The source name given to every error that this file reports.
constexpr char kSource[] = "Base.UIManager";

// The router that a manager and the tables it made share, set by Initialize.
using CommanderSlot = std::shared_ptr<ComPtr<ICommander>>;

// A named item with a property bag and child items. Both are NameMaps, which the tests show
// matching names without case. A child is created on its first request and cached, so every later
// request for that name gets the same object.
class UIItem : public DualObject<UIItem, IUIItem, IUIView> {
 public:
  explicit UIItem(std::string name) : name_(std::move(name)) {}

  HRESULT get_Name(std::string* out) override {
    if (!out) return E_POINTER;
    *out = name_;
    return S_OK;
  }
  // Setting a property that already exists replaces its value.
  HRESULT SetProperty(const std::string& name, const Variant& value) override {
    properties_.insert_or_assign(name, value);
    return S_OK;
  }
  // A missing property gives an empty Variant and S_FALSE, which lets a caller tell "unset" from a
  // stored empty value.
  HRESULT GetProperty(const std::string& name, Variant* out) override {
    if (!out) return E_POINTER;
    const auto it = properties_.find(std::string_view(name));
    *out = it == properties_.end() ? Variant() : it->second;
    return it == properties_.end() ? S_FALSE : S_OK;
  }
  // The child is created and cached on first use. The AddRef gives the caller its own reference,
  // since the cache keeps one too.
  HRESULT get_Child(const std::string& name, IDispatch** out) override {
    if (!out) return E_POINTER;
    auto& child = children_[name];
    if (!child) child = UIItem::Create<IUIItem>(name);
    *out = child.get();
    (*out)->AddRef();
    return S_OK;
  }
  HRESULT Refresh() override { return S_OK; }

 private:
  std::string name_;
  NameMap<Variant> properties_;
  NameMap<ComPtr<IUIItem>> children_;
};

// An ordered list of items, indexed from 0 in the order they were added.
class UIItems : public DualObject<UIItems, IUIItems> {
 public:
  HRESULT get_Count(LONG* out) override {
    if (!out) return E_POINTER;
    *out = static_cast<LONG>(items_.size());
    return S_OK;
  }
  HRESULT get_Item(LONG index, IUIItem** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // With one item, index 1 fails here with E_INVALIDARG and the error text "no item 1".
    if (index < 0 || index >= static_cast<LONG>(items_.size())) {
      return ReportError(IUIItems::kIid, "no item " + std::to_string(index), E_INVALIDARG, kSource);
    }
    return items_[index].CopyTo(out);
  }
  // The new item is appended. It is handed back only when the caller asks for it.
  HRESULT Add(const std::string& name, IUIItem** out) override {
    items_.push_back(UIItem::Create<IUIItem>(name));
    return out ? items_.back().CopyTo(out) : S_OK;
  }

 private:
  std::vector<ComPtr<IUIItem>> items_;
};

// A table of key chords mapped to command names. It holds the manager's shared router slot and
// reads that slot on every key press, so a table made before Initialize works once Initialize sets
// the router.
class AcceleratorTable : public DualObject<AcceleratorTable, IAcceleratorTable> {
 public:
  explicit AcceleratorTable(CommanderSlot commander) : commander_(std::move(commander)) {}

  // Every failure still returns S_OK; success is reported through *ok, and the reason for a
  // failure through LoadError.
  HRESULT Load(const std::string& path, VARIANT_BOOL* ok) override {
    if (!ok) return E_POINTER;
    // The old bindings are cleared before reading, so a failed load leaves the table empty rather
    // than half-loaded.
    bindings_.clear();
    std::string text;
    std::optional<AcceleratorBindings> read;
    if (const fs::ReadResult file = fs::ReadFile(path, kMaxAcceleratorFileBytes, &text);
        !file.ok()) {
      // A file too large is reported with the byte limit. Any other read failure is reported with
      // the system error text when there is one, or "not a regular file" otherwise.
      load_error_ = file.error == fs::ReadError::kTooLarge
                        ? "larger than " + std::to_string(kMaxAcceleratorFileBytes) + " bytes"
                    : file.sys_error != 0 ? std::strerror(file.sys_error)
                                          : "not a regular file";
    } else {
      read = ParseAccelerators(text, &load_error_);
    }
    if (read) {
      bindings_ = std::move(*read);
    } else {
      // The path is put in front of the reason, so a message such as "…/missing.acc: …" names the
      // file.
      load_error_ = path + ": " + load_error_;
    }
    *ok = ToVariantBool(read.has_value());
    return S_OK;
  }
  HRESULT get_LoadError(std::string* out) override {
    if (!out) return E_POINTER;
    *out = load_error_;
    return S_OK;
  }
  HRESULT get_Count(LONG* out) override {
    if (!out) return E_POINTER;
    *out = static_cast<LONG>(bindings_.size());
    return S_OK;
  }
  // Only key presses are translated. Releases return S_FALSE and go on to the window, which is why
  // the tests see every key-up.
  HRESULT TranslateAccelerator(LONG key, LONG modifiers, VARIANT_BOOL key_down) override {
    if (key_down == VARIANT_FALSE) return S_FALSE;
    const auto it =
        bindings_.find(ChordCode(static_cast<ui::Key>(key), static_cast<std::uint32_t>(modifiers)));
    // A local copy keeps the router alive during Execute, even if the command calls Initialize
    // again.
    const ComPtr<ICommander> commander = *commander_;
    if (it == bindings_.end() || !commander) return S_FALSE;
    // The command may reload or release this table.
    const ComPtr<IAcceleratorTable> self(this);
    // The command name is copied because the command may reload this table, which clears bindings_
    // and invalidates `it`.
    const std::string command = it->second;
    // Any result other than an unknown name counts as handled. The key is consumed even when the
    // command itself fails.
    if (commander->Execute(command, nullptr, nullptr) == DISP_E_UNKNOWNNAME) {
      DropErrorInfo();  // a key bound to no command passes on, no error
      return S_FALSE;
    }
    return S_OK;
  }

 private:
  CommanderSlot commander_;
  AcceleratorBindings bindings_;
  std::string load_error_;
};

// One items collection per manager, plus the router slot it shares with every accelerator table it
// hands out. Setting the router through Initialize therefore reaches tables made both before and
// after the call.
class UIManager
    : public MultiDualObject<UIManager, DispFaces<IUIManager2, IUIManager>, IUIManager2> {
 public:
  // A null router is refused with error info, and the router set earlier stays in place.
  HRESULT Initialize(ICommander* commander) override {
    if (!commander) {
      return ReportError(IUIManager::kIid, "no command router", E_POINTER, kSource);
    }
    *commander_ = commander;
    return S_OK;
  }
  HRESULT get_Items(IUIItems** out) override {
    if (!out) return E_POINTER;
    // Every call hands out the same collection.
    return items_.CopyTo(out);
  }
  HRESULT get_Accelerators(IAcceleratorTable** out) override {
    if (!out) return E_POINTER;
    *out = AcceleratorTable::Create<IAcceleratorTable>(commander_).detach();
    return S_OK;
  }

 private:
  // The slot starts empty. Until Initialize fills it, every table answers S_FALSE to every key.
  CommanderSlot commander_ = std::make_shared<ComPtr<ICommander>>();
  ComPtr<IUIItems> items_ = UIItems::Create();
};

}  // namespace

HRESULT CreateUIManager(const IID& iid, void** out) { return UIManager::CreateInstance(iid, out); }

}  // namespace base

// IUIView exposes nothing to scripts.
const DispatchTable<IUIView>& GetDispatchTable(IUIView*) {
  static const DispatchTable<IUIView> table{};
  return table;
}

const DispatchTable<IUIItem>& GetDispatchTable(IUIItem*) {
  static const DispatchTable<IUIItem> table{
      DispGet<&IUIItem::get_Name>("Name", 1),
      DispMethod<&IUIItem::SetProperty>("SetProperty", 2),
      DispMethod<&IUIItem::GetProperty>("GetProperty", 3),
      DispGet<&IUIItem::get_Child>("Child", 4),
      DispMethod<&IUIItem::Refresh>("Refresh", 5),
  };
  return table;
}

const DispatchTable<IUIItems>& GetDispatchTable(IUIItems*) {
  // Item takes dispatch id 0, so scripts reach it as the collection's default member.
  static const DispatchTable<IUIItems> table{
      DispGet<&IUIItems::get_Item>("Item", 0),
      DispGet<&IUIItems::get_Count>("Count", 1),
      DispMethod<&IUIItems::Add>("Add", 2),
  };
  return table;
}

const DispatchTable<IAcceleratorTable>& GetDispatchTable(IAcceleratorTable*) {
  static const DispatchTable<IAcceleratorTable> table{
      DispMethod<&IAcceleratorTable::Load>("Load", 1),
      DispGet<&IAcceleratorTable::get_LoadError>("LoadError", 2),
      DispGet<&IAcceleratorTable::get_Count>("Count", 3),
      DispMethod<&IAcceleratorTable::TranslateAccelerator>("TranslateAccelerator", 4),
  };
  return table;
}

const DispatchTable<IUIManager>& GetDispatchTable(IUIManager*) {
  static const DispatchTable<IUIManager> table{
      DispMethod<&IUIManager::Initialize>("Initialize", 1),
      DispGet<&IUIManager::get_Items>("Items", 2),
  };
  return table;
}

// IUIManager2 numbers its members from 10, apart from IUIManager's 1 and 2.
const DispatchTable<IUIManager2>& GetDispatchTable(IUIManager2*) {
  static const DispatchTable<IUIManager2> table{
      DispGet<&IUIManager2::get_Accelerators>("Accelerators", 10),
  };
  return table;
}
