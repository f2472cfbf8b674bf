// The user-interface manager: the items the program's user interface is made of (named
// property sets with named children, refreshed after every command) and its keyboard
// accelerator tables, which run commands through the command router by name.
//
// Accelerator files are text files of our own format (docs/formats.md). A file that is
// malformed, too large or unreadable loads nothing: the table is left empty and says why.
//
// A Base::UIManager object offers IUIManager and IUIManager2.
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/dispatch_table.h"
#include "com/variant.h"

struct ICommander;

// A view of an item; it has no members of its own.
struct IUIView : IDispatch {
  static constexpr IID kIid = MakeGuid("{33BE9258-6065-4B38-B785-E8F8867D8924}");
};

// An item: named properties and named child items. Items also offer IUIView.
struct IUIItem : IDispatch {
  static constexpr IID kIid = MakeGuid("{7ABFA2BB-959E-4945-919B-4D6826229F51}");

  // dispid 1. The item's name.
  virtual HRESULT get_Name(std::string* out) = 0;
  // dispid 2. Sets property `name` (ASCII case ignored) to `value`.
  virtual HRESULT SetProperty(const std::string& name, const Variant& value) = 0;
  // dispid 3. Property `name`; empty and S_FALSE when it was never set.
  virtual HRESULT GetProperty(const std::string& name, Variant* out) = 0;
  // dispid 4. The child item called `name` (an IUIItem), made on first use.
  virtual HRESULT get_Child(const std::string& name, IDispatch** out) = 0;
  // dispid 5. Brings what shows the item up to date with its properties (nothing shows
  // items yet, so nothing changes).
  virtual HRESULT Refresh() = 0;
};

struct IUIItems : IDispatch {
  static constexpr IID kIid = MakeGuid("{359385F9-3470-4FFA-AA47-2F926EAD19A1}");

  // dispid 1. The number of items.
  virtual HRESULT get_Count(LONG* out) = 0;
  // dispid 0. Item `index` (from 0); E_INVALIDARG out of range.
  virtual HRESULT get_Item(LONG index, IUIItem** out) = 0;
  // dispid 2. Appends a new item called `name`.
  virtual HRESULT Add(const std::string& name, IUIItem** out) = 0;
};

struct IAcceleratorTable : IDispatch {
  static constexpr IID kIid = MakeGuid("{4F971B95-DDB5-4F90-9DA6-0BB2C6FA4D5A}");

  // dispid 1. Replaces the bindings by those of the accelerator file `path`; TRUE on
  // success. On failure the table is empty and LoadError says why.
  virtual HRESULT Load(const std::string& path, VARIANT_BOOL* ok) = 0;
  // dispid 2. Why the last load failed; empty after a successful one.
  virtual HRESULT get_LoadError(std::string* out) = 0;
  // dispid 3. The number of bindings.
  virtual HRESULT get_Count(LONG* out) = 0;
  // dispid 4. For a key pressed (`key_down` TRUE) with exactly the modifiers bound to a
  // command (ui::Key and ui::Modifier values), runs that command through the router and
  // answers S_OK; S_FALSE for a key released, a key not bound, or a command the router does
  // not know, so that the key goes on to its window.
  virtual HRESULT TranslateAccelerator(LONG key, LONG modifiers, VARIANT_BOOL key_down) = 0;
};

struct IUIManager : IDispatch {
  static constexpr IID kIid = MakeGuid("{4E072D10-B110-4E2E-A38F-8F0707C33054}");

  // dispid 1. The router that the manager's accelerator tables run commands through.
  // E_POINTER for none.
  virtual HRESULT Initialize(ICommander* commander) = 0;
  // dispid 2. The manager's items.
  virtual HRESULT get_Items(IUIItems** out) = 0;
};

struct IUIManager2 : IUIManager {
  static constexpr IID kIid = MakeGuid("{246E68B5-ED0F-4074-9B3D-A73788129608}");

  // dispid 10. A new, empty accelerator table that runs commands through the router given
  // to Initialize (before Initialize it runs none).
  virtual HRESULT get_Accelerators(IAcceleratorTable** out) = 0;
};

const DispatchTable<IUIView>& GetDispatchTable(IUIView*);
const DispatchTable<IUIItem>& GetDispatchTable(IUIItem*);
const DispatchTable<IUIItems>& GetDispatchTable(IUIItems*);
const DispatchTable<IAcceleratorTable>& GetDispatchTable(IAcceleratorTable*);
const DispatchTable<IUIManager>& GetDispatchTable(IUIManager*);
const DispatchTable<IUIManager2>& GetDispatchTable(IUIManager2*);
