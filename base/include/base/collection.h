// ICollection: a tree of named values and child collections, in insertion order.
//
// Items (values and children) are counted together and indexed from 0. A key is either an
// index (any number variant: VT_I2, VT_I4, VT_UI1, VT_R8 with an integral value) or a name
// (VT_BSTR; VT_EMPTY counts as the empty name). Names compare ignoring ASCII case and need
// not be unique; a name finds the first item of that name. Members that work on values
// (get_Item, put_Item, GetValue) look among values, those that work on children
// (get_Child, putref_Child, GetOrAddChild) among children; Exists, IsCollection, Remove
// and get_Name look at every item. An empty name never finds anything: it appends.
//
// A Base::Collection object also offers IPersistStream (the tree in the collection's own
// file format) and ICollectionStreamedLoad. Loading files is bounded (size, depth, item counts); a
// file that fails to load answers FALSE and leaves the collection as it was. A tree holding object
// values other than collections cannot be saved (FALSE). The file formats are in docs/formats.md.
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/dispatch_table.h"
#include "com/variant.h"

struct ICollection : IDispatch {
  static constexpr IID kIid = MakeGuid("{69A54A35-7A9F-4A87-AC60-16D9EE03898E}");

  // The number of items, values and children together.
  virtual HRESULT get_Count(LONG* out) = 0;
  // The value of the item at `key`. A child item answers its collection (VT_DISPATCH).
  // A missing item answers an empty variant and S_FALSE.
  virtual HRESULT get_Item(const Variant& key, Variant* out) = 0;
  // By name: replaces the first value of that name in place, else appends a new value; an
  // empty name always appends an unnamed value. By index: replaces the item at that index
  // (keeping its name); an index out of range is E_INVALIDARG.
  virtual HRESULT put_Item(const Variant& key, const Variant& value) = 0;
  // The value at `key`; when there is none, answers `default_value` and, for a name (also
  // the empty one), appends it as a new value first. An index out of range adds nothing.
  virtual HRESULT GetValue(const Variant& key, const Variant& default_value, Variant* out) = 0;
  // TRUE when an item (value or child) exists at `key`.
  virtual HRESULT Exists(const Variant& key, VARIANT_BOOL* out) = 0;
  // TRUE when the item at `key` is a child collection; FALSE for a value or no item.
  virtual HRESULT IsCollection(const Variant& key, VARIANT_BOOL* out) = 0;
  // The name of item `index` (E_INVALIDARG out of range).
  virtual HRESULT get_Name(LONG index, std::string* out) = 0;
  // Renames item `index` (E_INVALIDARG out of range).
  virtual HRESULT put_Name(LONG index, const std::string& name) = 0;
  // The child at `key` (the collection itself, not a copy); null and S_FALSE when missing.
  virtual HRESULT get_Child(const Variant& key, ICollection** out) = 0;
  // Holds `child` (the object itself) at `key`: by name it replaces the first child of that
  // name in place, else appends; an empty name appends; by index it replaces that item.
  // A null child, or the collection itself, is E_INVALIDARG.
  virtual HRESULT putref_Child(const Variant& key, ICollection* child) = 0;
  // The first child called `name`, appending a new empty one when there is none; the empty
  // name always appends a new unnamed child.
  virtual HRESULT GetOrAddChild(const std::string& name, ICollection** out) = 0;
  // Appends `child` (the object itself) as an unnamed child; name it with put_Name.
  virtual HRESULT AddChild(ICollection* child) = 0;
  // Appends a value under `name` whether or not that name exists.
  virtual HRESULT Add(const std::string& name, const Variant& value) = 0;
  // Removes the item at `key`; S_FALSE when there is none.
  virtual HRESULT Remove(const Variant& key) = 0;
  // Removes every item.
  virtual HRESULT Clear() = 0;
  // A deep copy: children are copied recursively; object values other than collections
  // are shared.
  virtual HRESULT Clone(ICollection** out) = 0;

  // Replaces the contents by the tree of the collection file `path`. TRUE on success.
  virtual HRESULT Load(const std::string& path, VARIANT_BOOL* ok) = 0;
  // Load of the per-user settings file ${XDG_CONFIG_HOME:-$HOME/.config}/<app>/<file>.
  virtual HRESULT LoadNamed(const std::string& app, const std::string& file, VARIANT_BOOL* ok) = 0;
  // Saves the tree to the per-user settings file (creating its folder), replacing the old
  // file only when the new one is completely written. TRUE on success.
  virtual HRESULT SaveNamed(const std::string& app, const std::string& file, VARIANT_BOOL* ok) = 0;
  // Replaces the contents by the tree of the INI file `path`. TRUE on success.
  virtual HRESULT LoadIni(const std::string& path, VARIANT_BOOL* ok) = 0;
  // Saves the tree as an INI file, replacing `path` only when completely written.
  virtual HRESULT SaveIni(const std::string& path, VARIANT_BOOL* ok) = 0;
};

// Takes the items of one collection of a file as ICollectionStreamedLoad reads them.
struct ICollectionItemSink : IUnknown {
  static constexpr IID kIid = MakeGuid("{C3BF2A5E-F228-4577-8D61-1BFE1EB3EBA0}");

  // Item `index` of the `count` items of the collection: its name and its child collection,
  // or, for a value, null and the value. S_OK goes on; a failure ends the load.
  virtual HRESULT TakeItem(LONG index, LONG count, const std::string& name, ICollection* child,
                           const Variant& value) = 0;
};

// A load that hands one large collection of a file on item by item instead of keeping it,
// so that its items need no memory beyond the file's text (the rows of an exchange file).
// Offered by a Base::Collection to compiled callers.
struct ICollectionStreamedLoad : IUnknown {
  static constexpr IID kIid = MakeGuid("{B959A2A6-1C73-47A1-B054-85D04748FF06}");

  // Loads the collection file `path` as ICollection::Load does (the same checks and
  // bounds, the items handed on included), except that the items of the collection at
  // `items_of` go to `sink` in order instead of into the tree. `items_of` is a path of steps
  // separated by "/", each the first child of that name (ASCII case ignored) or "#i", the
  // item at index i when it is a child. The tree, with that collection empty, is this
  // collection's contents before the first item goes to the sink; when the path names no
  // collection of the file, the load is a Load. TRUE on success; on a failure (a file that
  // does not load, a sink that fails, a path without steps) the collection keeps what it
  // held before.
  virtual HRESULT LoadStreamed(const std::string& path, const std::string& items_of,
                               ICollectionItemSink* sink, VARIANT_BOOL* ok) = 0;
};

const DispatchTable<ICollection>& GetDispatchTable(ICollection*);
