// Base::Collection: the tree of named values and children, with its files and its stream
// persistence.
#include "base/collection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "base/type_library.h"
#include "collection/collection_files.h"
#include "collection/collection_ini.h"
#include "collection/collection_node.h"
#include "collection/collection_xml.h"
#include "com/error_info.h"
#include "com/object.h"
#include "fs/file_read.h"
#include "fs/folders.h"
#include "fs/replacing_write.h"
#include "part_classes.h"
#include "storage/storage.h"
#include "text/ascii.h"

namespace base {
namespace {

// Source name given with every error this file reports.
constexpr char kSource[] = "Base.Collection";
// Stream form: magic, format version, byte count of the XML text that follows.
constexpr char kStreamMagic[4] = {'T', 'Q', 'C', 'X'};
// A stream whose version field differs is refused by Load(IStream*).
constexpr std::uint32_t kStreamVersion = 1;

// Records the description for ICollection callers and returns `hr`, an invalid-argument code
// unless another is passed.
HRESULT Fail(std::string description, HRESULT hr = E_INVALIDARG) {
  return ReportError(ICollection::kIid, std::move(description), hr, kSource);
}

// A key: an index, or a name (possibly empty).
struct Key {
  // Set only for the numeric variant types; an empty variant leaves a non-index key with an empty
  // name, which no lookup finds.
  bool is_index = false;
  LONG index = 0;
  std::string name;
};

// Strings become names, 8-, 16- and 32-bit integers become indexes, doubles become indexes only
// when whole; any other type is a type mismatch.
HRESULT ParseKey(const Variant& v, Key* key) {
  switch (v.vt()) {
    case VT_BSTR:
      key->name = v.bstrVal();
      return S_OK;
    case VT_EMPTY:
      return S_OK;
    case VT_I2:
      key->is_index = true;
      key->index = v.iVal();
      return S_OK;
    case VT_I4:
      key->is_index = true;
      key->index = v.lVal();
      return S_OK;
    case VT_UI1:
      key->is_index = true;
      key->index = v.bVal();
      return S_OK;
    case VT_R8: {
      const double d = v.dblVal();
      // 2.0 gives index 2 and 2.5 fails; NaN fails because it never equals its truncation, and
      // infinities fail the range test.
      if (d != std::trunc(d) || d < std::numeric_limits<LONG>::min() ||
          d > std::numeric_limits<LONG>::max()) {
        return Fail("A collection index must be a whole number", DISP_E_TYPEMISMATCH);
      }
      key->is_index = true;
      key->index = static_cast<LONG>(d);
      return S_OK;
    }
    default:
      return Fail("A collection key must be a name or an index", DISP_E_TYPEMISMATCH);
  }
}

// Writes the low `bytes` bytes of `v`, lowest first: 0x0102 with 2 bytes gives 02 01.
void PutLittleEndian(std::uint64_t v, int bytes, unsigned char* out) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}
// The inverse of PutLittleEndian, reading from the highest byte down: 02 01 gives 0x0102.
std::uint64_t GetLittleEndian(const unsigned char* in, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | in[i];
  return v;
}

// A stream may return fewer bytes than asked, so reads repeat until `size` is reached; a failed
// read or one returning no bytes gives false rather than looping forever.
bool ReadExactly(IStream* stm, void* buffer, std::size_t size) {
  std::size_t done = 0;
  auto* p = static_cast<char*>(buffer);
  while (done < size) {
    std::size_t got = 0;
    if (FAILED(stm->Read(p + done, size - done, &got)) || got == 0) return false;
    done += got;
  }
  return true;
}

// The steps of a path "a/#1/b" to a collection; nullopt for a path without steps or with an
// empty one.
std::optional<std::vector<PathStep>> PathSteps(std::string_view path) {
  // For "a/#1/b" the steps are name "a", index 1, name "b".
  std::vector<PathStep> steps;
  for (;;) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    // Covers "", "/a", "a//b" and "a/" alike.
    if (part.empty()) return std::nullopt;
    PathStep step;
    // An index needs '#' followed by one to nine digits, so std::stol always fits; "#", "#1x" and
    // longer digit runs stay names.
    if (part.size() > 1 && part.front() == '#' &&
        part.find_first_not_of("0123456789", 1) == std::string_view::npos && part.size() <= 10) {
      step.index = std::stol(std::string(part.substr(1)));
    } else {
      step.name = std::string(part);
    }
    steps.push_back(std::move(step));
    if (slash == std::string_view::npos) return steps;
    path.remove_prefix(slash + 1);
  }
}

// Items are kept in order in one vector, each a plain value or a child collection; names need not
// be unique and match ignoring case, and most lookups by name search only the kind of item the
// method deals with.
class Collection
    : public DualObject<Collection, ICollection, IPersistStream, ICollectionStreamedLoad> {
 public:
  // ICollection
  HRESULT get_Count(LONG* out) override {
    if (!out) return E_POINTER;
    *out = static_cast<LONG>(items_.size());
    return S_OK;
  }

  // A child item is returned as its dispatch interface; a missing name or an index out of range is
  // no error but an empty value with S_FALSE.
  HRESULT get_Item(const Variant& key, Variant* out) override {
    if (!out) return E_POINTER;
    Key k;
    if (const HRESULT hr = ParseKey(key, &k); FAILED(hr)) return hr;
    const long i = k.is_index ? (InRange(k.index) ? k.index : -1) : FindValue(k.name);
    if (i < 0) {
      *out = Variant();
      return S_FALSE;
    }
    *out = ItemValue(items_[static_cast<std::size_t>(i)]);
    return S_OK;
  }

  // By index the item turns into a value item, dropping any child; by name only value items are
  // searched, so a name used by a child gains a second, value item, and an unknown or empty name
  // appends a new one.
  HRESULT put_Item(const Variant& key, const Variant& value) override {
    Key k;
    if (const HRESULT hr = ParseKey(key, &k); FAILED(hr)) return hr;
    if (k.is_index) {
      if (!InRange(k.index)) return Fail("Collection index out of range");
      Item& item = items_[static_cast<std::size_t>(k.index)];
      item.child = nullptr;
      item.value = value;
      return S_OK;
    }
    if (const long i = FindValue(k.name); i >= 0) {
      items_[static_cast<std::size_t>(i)].value = value;
    } else {
      items_.push_back(Item{k.name, value, nullptr});
    }
    return S_OK;
  }

  // A missing name is added with the default value, so later reads find it; an index out of range
  // yields the default without adding anything.
  HRESULT GetValue(const Variant& key, const Variant& default_value, Variant* out) override {
    if (!out) return E_POINTER;
    Key k;
    if (const HRESULT hr = ParseKey(key, &k); FAILED(hr)) return hr;
    if (k.is_index) {
      *out =
          InRange(k.index) ? ItemValue(items_[static_cast<std::size_t>(k.index)]) : default_value;
      return S_OK;
    }
    if (const long i = FindValue(k.name); i >= 0) {
      *out = items_[static_cast<std::size_t>(i)].value;
      return S_OK;
    }
    items_.push_back(Item{k.name, default_value, nullptr});
    *out = default_value;
    return S_OK;
  }

  // Searches values and children both; only a key of a wrong type fails.
  HRESULT Exists(const Variant& key, VARIANT_BOOL* out) override {
    if (!out) return E_POINTER;
    long i = -1;
    if (const HRESULT hr = FindAnyKey(key, &i); FAILED(hr)) return hr;
    *out = ToVariantBool(i >= 0);
    return S_OK;
  }

  HRESULT IsCollection(const Variant& key, VARIANT_BOOL* out) override {
    if (!out) return E_POINTER;
    long i = -1;
    if (const HRESULT hr = FindAnyKey(key, &i); FAILED(hr)) return hr;
    *out = ToVariantBool(i >= 0 && items_[static_cast<std::size_t>(i)].child);
    return S_OK;
  }

  // Unlike get_Item, an index out of range here is an error.
  HRESULT get_Name(LONG index, std::string* out) override {
    if (!out) return E_POINTER;
    if (!InRange(index)) return Fail("Collection index out of range");
    *out = items_[static_cast<std::size_t>(index)].name;
    return S_OK;
  }

  HRESULT put_Name(LONG index, const std::string& name) override {
    if (!InRange(index)) return Fail("Collection index out of range");
    items_[static_cast<std::size_t>(index)].name = name;
    return S_OK;
  }

  // By name only child items are searched; a value item of that name gives S_FALSE and a null
  // result.
  HRESULT get_Child(const Variant& key, ICollection** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    Key k;
    if (const HRESULT hr = ParseKey(key, &k); FAILED(hr)) return hr;
    const long i = k.is_index ? (InRange(k.index) ? k.index : -1) : FindChild(k.name);
    if (i < 0 || !items_[static_cast<std::size_t>(i)].child) return S_FALSE;
    return items_[static_cast<std::size_t>(i)].child.CopyTo(out);
  }

  // By index the item becomes a child item and its value is cleared; by name an existing child of
  // that name is replaced, else a new item appended, leaving a value of the same name as it is.
  HRESULT putref_Child(const Variant& key, ICollection* child) override {
    if (const HRESULT hr = CheckChild(child); FAILED(hr)) return hr;
    Key k;
    if (const HRESULT hr = ParseKey(key, &k); FAILED(hr)) return hr;
    if (k.is_index) {
      if (!InRange(k.index)) return Fail("Collection index out of range");
      Item& item = items_[static_cast<std::size_t>(k.index)];
      item.value = Variant();
      item.child = child;
      return S_OK;
    }
    if (const long i = FindChild(k.name); i >= 0) {
      items_[static_cast<std::size_t>(i)].child = child;
    } else {
      items_.push_back(Item{k.name, Variant(), child});
    }
    return S_OK;
  }

  // Returns the existing child item itself, or appends a new empty one; an empty name always
  // appends, since Find never matches it.
  HRESULT GetOrAddChild(const std::string& name, ICollection** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (const long i = FindChild(name); i >= 0) {
      return items_[static_cast<std::size_t>(i)].child.CopyTo(out);
    }
    ComPtr<ICollection> child = Collection::Create<ICollection>();
    if (!child) return Fail("Out of memory", E_OUTOFMEMORY);
    items_.push_back(Item{name, Variant(), child});
    return child.CopyTo(out);
  }

  // The child gets an empty name and so is reached only by index.
  HRESULT AddChild(ICollection* child) override {
    if (const HRESULT hr = CheckChild(child); FAILED(hr)) return hr;
    items_.push_back(Item{std::string(), Variant(), child});
    return S_OK;
  }

  // Appends even when the name exists; lookups then find only the first item of that name.
  HRESULT Add(const std::string& name, const Variant& value) override {
    items_.push_back(Item{name, value, nullptr});
    return S_OK;
  }

  // Removes the first matching item of either kind; S_FALSE when none matches.
  HRESULT Remove(const Variant& key) override {
    long i = -1;
    if (const HRESULT hr = FindAnyKey(key, &i); FAILED(hr)) return hr;
    if (i < 0) return S_FALSE;
    items_.erase(items_.begin() + i);
    return S_OK;
  }

  HRESULT Clear() override {
    items_.clear();
    return S_OK;
  }

  // A deep copy: the tree is snapshotted under the size and depth limits and rebuilt as new
  // collections.
  HRESULT Clone(ICollection** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    auto node = Snapshot();
    if (!node) return Fail("The collection is too deep or too large to copy", E_FAIL);
    return CollectionFromNode(std::move(*node)).CopyTo(out);
  }

  // Failure is reported through `ok`, and a file that cannot be read or parsed leaves the items as
  // they were.
  HRESULT Load(const std::string& path, VARIANT_BOOL* ok) override {
    if (!ok) return E_POINTER;
    *ok = ToVariantBool(LoadFile(path, &ParseCollectionXml));
    return S_OK;
  }

  HRESULT LoadNamed(const std::string& app, const std::string& file, VARIANT_BOOL* ok) override {
    if (!ok) return E_POINTER;
    const auto path = SettingsFilePath(app, file);
    *ok = ToVariantBool(path && LoadFile(*path, &ParseCollectionXml));
    return S_OK;
  }

  // The settings file's folder is made before the write; an app and file for which no path can be
  // formed give false.
  HRESULT SaveNamed(const std::string& app, const std::string& file, VARIANT_BOOL* ok) override {
    if (!ok) return E_POINTER;
    const auto path = SettingsFilePath(app, file);
    *ok = ToVariantBool(path && fs::MakeFolders(fs::FolderOf(*path)) &&
                        SaveFile(*path, &WriteCollectionXml));
    return S_OK;
  }

  HRESULT LoadIni(const std::string& path, VARIANT_BOOL* ok) override {
    if (!ok) return E_POINTER;
    *ok = ToVariantBool(LoadFile(path, &ParseCollectionIni));
    return S_OK;
  }

  HRESULT SaveIni(const std::string& path, VARIANT_BOOL* ok) override {
    if (!ok) return E_POINTER;
    *ok = ToVariantBool(SaveFile(path, &WriteCollectionIni));
    return S_OK;
  }

  // ICollectionStreamedLoad
  HRESULT LoadStreamed(const std::string& path, const std::string& items_of,
                       ICollectionItemSink* sink, VARIANT_BOOL* ok) override {
    // Parses the document, finding the items under the path `items_of`, replaces the items with
    // the document's root tree, then parses those items one at a time and hands each to `sink`
    // with its index and the count. A bad path, file or document leaves the items untouched; an
    // item that fails to parse or that the sink refuses restores the former items, though earlier
    // items have already been handed. Every outcome but a null pointer returns S_OK, with `ok`
    // telling success.
    if (!ok || !sink) return E_POINTER;
    *ok = VARIANT_FALSE;
    const auto steps = PathSteps(items_of);
    if (!steps) return S_OK;
    const CollectionLimits limits;
    const auto text = ReadWholeFile(path, limits.max_file_bytes);
    if (!text) return S_OK;
    auto document = ParseCollectionXmlStreamed(*text, *steps, limits);
    if (!document) return S_OK;
    std::vector<Item> before = std::move(items_);
    Replace(std::move(document->root));
    const auto count = static_cast<LONG>(document->items.size());
    for (LONG i = 0; i < count; ++i) {
      auto item = ParseCollectionXmlItem(*text, document->items[static_cast<std::size_t>(i)],
                                         document->depth, limits);
      // An item that fails to parse counts as a refusal.
      HRESULT hr = E_FAIL;
      if (item) {
        const ComPtr<ICollection> child =
            item->child ? CollectionFromNode(std::move(*item->child)) : nullptr;
        hr = sink->TakeItem(i, count, item->name, child.get(), item->value);
      }
      if (FAILED(hr)) {
        items_ = std::move(before);
        return S_OK;
      }
    }
    *ok = VARIANT_TRUE;
    return S_OK;
  }

  // IPersistStream
  HRESULT GetClassID(CLSID* out) override {
    if (!out) return E_POINTER;
    *out = kClsidCollection;
    return S_OK;
  }

  // Reads the 16-byte header written by Save: the magic, the 4-byte version and the 8-byte text
  // size, both little-endian, then the XML text.
  HRESULT Load(IStream* stm) override {
    if (!stm) return E_POINTER;
    unsigned char header[16];
    if (!ReadExactly(stm, header, sizeof header)) {
      return Fail("The stored collection is truncated", STG_E_READFAULT);
    }
    if (std::memcmp(header, kStreamMagic, 4) != 0 ||
        GetLittleEndian(header + 4, 4) != kStreamVersion) {
      return Fail("The stream holds no collection of a known version", E_FAIL);
    }
    const std::uint64_t size = GetLittleEndian(header + 8, 8);
    const CollectionLimits limits;
    // The size is checked before anything is allocated.
    if (size > limits.max_file_bytes) return Fail("The stored collection is too large", E_FAIL);
    // Never trust the count further than the stream reaches.
    std::uint64_t position = 0;
    STATSTG stat;
    // When the stream can report its position and size, a count larger than what remains fails
    // before the buffer is made: at size 100 and position 16 only 84 bytes remain, so a count of
    // 90 fails. min() keeps the subtraction from wrapping when the position lies past the end;
    // without Seek or Stat, ReadExactly catches the shortfall.
    if (SUCCEEDED(stm->Seek(0, STREAM_SEEK_CUR, &position)) && SUCCEEDED(stm->Stat(&stat)) &&
        stat.size - std::min(stat.size, position) < size) {
      return Fail("The stored collection is truncated", STG_E_READFAULT);
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    if (!ReadExactly(stm, text.data(), text.size())) {
      return Fail("The stored collection is truncated", STG_E_READFAULT);
    }
    auto node = ParseCollectionXml(text, limits);
    if (!node) return Fail("The stored collection is damaged", E_FAIL);
    // The items are replaced only after the whole text parsed.
    Replace(std::move(*node));
    return S_OK;
  }

  // The text is serialized before anything is written, so a collection that cannot be saved writes
  // nothing; a short write fails with STG_E_WRITEFAULT.
  HRESULT Save(IStream* stm, bool /*clear_dirty*/) override {
    if (!stm) return E_POINTER;
    std::string text;
    if (const HRESULT hr = Serialize(&WriteCollectionXml, &text); FAILED(hr)) return hr;
    unsigned char header[16];
    std::memcpy(header, kStreamMagic, 4);
    PutLittleEndian(kStreamVersion, 4, header + 4);
    PutLittleEndian(text.size(), 8, header + 8);
    for (const auto& [data, size] :
         {std::pair<const void*, std::size_t>{header, sizeof header}, {text.data(), text.size()}}) {
      std::size_t written = 0;
      const HRESULT hr = stm->Write(data, size, &written);
      if (FAILED(hr)) return Fail("The collection could not be written", hr);
      if (written != size) return Fail("The collection could not be written", STG_E_WRITEFAULT);
    }
    return S_OK;
  }

  // Replaces every item by the tree of `node`.
  void Replace(CollectionNode&& node) {
    std::vector<Item> items;
    items.reserve(node.items.size());
    for (auto& item : node.items) {
      ComPtr<ICollection> child;
      if (item.child) {
        ComPtr<Collection> c(new Collection());
        c->Replace(std::move(*item.child));
        child = static_cast<ICollection*>(c.get());
      }
      items.push_back(Item{std::move(item.name), std::move(item.value), std::move(child)});
    }
    items_ = std::move(items);
  }

 protected:
  // IPersist is reached through IPersistStream, which derives from it.
  void* QueryExtraInterface(const IID& iid) override {
    if (iid == IPersist::kIid) return static_cast<IPersist*>(static_cast<IPersistStream*>(this));
    return nullptr;
  }

 private:
  // An item with a child is a child item; ItemValue and CopyTree then ignore its value.
  struct Item {
    std::string name;
    Variant value;
    ComPtr<ICollection> child;
  };

  // As SnapshotCollection(this), reading the items of this collection and of its children
  // of this class directly rather than through their interface (a save writes thousands of
  // small collections).
  std::optional<CollectionNode> Snapshot() const {
    CollectionNode node;
    std::size_t items = 0;
    if (!CopyTree(0, CollectionLimits{}, &items, &node)) return std::nullopt;
    return node;
  }

  // Adds each level's item count to `items` before copying it, failing once the whole tree exceeds
  // max_items or a child would lie at max_depth or deeper; children of another class are copied
  // through their interface.
  bool CopyTree(int depth, const CollectionLimits& limits, std::size_t* items,
                CollectionNode* out) const {
    *items += items_.size();
    if (*items > limits.max_items) return false;
    out->items.reserve(items_.size());
    for (const Item& item : items_) {
      CollectionNode::Item copy;
      copy.name = item.name;
      if (item.child) {
        if (depth >= limits.max_depth) return false;
        copy.child = std::make_unique<CollectionNode>();
        const auto* own = dynamic_cast<const Collection*>(item.child.get());
        if (!(own ? own->CopyTree(depth + 1, limits, items, copy.child.get())
                  : CopyCollectionTree(item.child.get(), depth + 1, limits, items,
                                       copy.child.get()))) {
          return false;
        }
      } else {
        copy.value = item.value;
      }
      out->items.push_back(std::move(copy));
    }
    return true;
  }

  bool InRange(LONG i) const { return i >= 0 && static_cast<std::size_t>(i) < items_.size(); }

  static Variant ItemValue(const Item& item) {
    if (item.child) return Variant(static_cast<IDispatch*>(item.child.get()));
    return item.value;
  }

  // The first item called `name` of the kind asked for; -1 for none or the empty name.
  long Find(const std::string& name, bool values, bool children) const {
    // The empty name never matches, so unnamed items are reached only by index; names compare
    // ignoring case, and the first match wins.
    if (name.empty()) return -1;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      const bool is_child = static_cast<bool>(items_[i].child);
      if ((is_child ? children : values) && text::EqualsIgnoreCase(items_[i].name, name)) {
        return static_cast<long>(i);
      }
    }
    return -1;
  }
  long FindValue(const std::string& name) const { return Find(name, true, false); }
  long FindChild(const std::string& name) const { return Find(name, false, true); }

  // Looks among both kinds of item; `index` is -1 for no match.
  HRESULT FindAnyKey(const Variant& key, long* index) const {
    Key k;
    if (const HRESULT hr = ParseKey(key, &k); FAILED(hr)) return hr;
    *index = k.is_index ? (InRange(k.index) ? k.index : -1) : Find(k.name, true, true);
    return S_OK;
  }

  // Comparing IUnknown pointers catches this collection handed in through any of its interfaces.
  HRESULT CheckChild(ICollection* child) {
    if (!child) return Fail("A child collection must not be null");
    if (QueryAs<IUnknown>(child).get() ==
        QueryAs<IUnknown>(static_cast<ICollection*>(this)).get()) {
      return Fail("A collection cannot hold itself");
    }
    return S_OK;
  }

  template <class Parser>
  bool LoadFile(const std::string& path, Parser parse) {
    const CollectionLimits limits;
    auto text = ReadWholeFile(path, limits.max_file_bytes);
    if (!text) return false;
    auto node = parse(*text, limits);
    if (!node) return false;
    Replace(std::move(*node));
    return true;
  }

  template <class Writer>
  HRESULT Serialize(Writer write, std::string* out) {
    auto node = Snapshot();
    if (!node) return Fail("The collection is too deep or too large to save", E_FAIL);
    if (!IsPersistable(*node)) return Fail("The collection holds objects, which cannot be saved");
    *out = write(*node);
    // The readers refuse larger texts; never write one that cannot be loaded again.
    if (out->size() > CollectionLimits{}.max_file_bytes) {
      out->clear();
      return Fail("The collection is too large to save", E_FAIL);
    }
    return S_OK;
  }

  // A file that already holds the text is left as it is, without a write or a sync: the
  // program saves its settings at every exit, mostly unchanged.
  template <class Writer>
  bool SaveFile(const std::string& path, Writer write) {
    std::string text, held;
    if (FAILED(Serialize(write, &text))) return false;
    if (fs::ReadFile(path, text.size(), &held).ok() && held == text) return true;
    return fs::WriteFileReplacing(path, text).ok();
  }

  std::vector<Item> items_;
};

}  // namespace

// Builds a new collection from `node`, taking its contents.
ComPtr<ICollection> CollectionFromNode(CollectionNode&& node) {
  ComPtr<Collection> c(new Collection());
  c->Replace(std::move(node));
  return ComPtr<ICollection>(static_cast<ICollection*>(c.get()));
}

}  // namespace base

// Maps automation names to dispatch ids; Item has id 0, the default member, and each property's
// get and put share one id.
const DispatchTable<ICollection>& GetDispatchTable(ICollection*) {
  static const DispatchTable<ICollection> table{
      DispGet<&ICollection::get_Item>("Item", 0),
      DispPut<&ICollection::put_Item>("Item", 0),
      DispGet<&ICollection::get_Count>("Count", 1),
      DispMethod<&ICollection::GetValue>("GetValue", 2),
      DispMethod<&ICollection::Exists>("Exists", 3),
      DispMethod<&ICollection::IsCollection>("IsCollection", 4),
      DispGet<&ICollection::get_Name>("Name", 5),
      DispPut<&ICollection::put_Name>("Name", 5),
      DispGet<&ICollection::get_Child>("Child", 6),
      DispPutRef<&ICollection::putref_Child>("Child", 6),
      DispMethod<&ICollection::GetOrAddChild>("GetOrAddChild", 7),
      DispMethod<&ICollection::AddChild>("AddChild", 8),
      DispMethod<&ICollection::Add>("Add", 9),
      DispMethod<&ICollection::Remove>("Remove", 10),
      DispMethod<&ICollection::Clear>("Clear", 11),
      DispMethod<&ICollection::Clone>("Clone", 12),
      DispMethod<&ICollection::Load>("Load", 13),
      DispMethod<&ICollection::LoadNamed>("LoadNamed", 14),
      DispMethod<&ICollection::SaveNamed>("SaveNamed", 15),
      DispMethod<&ICollection::LoadIni>("LoadIni", 16),
      DispMethod<&ICollection::SaveIni>("SaveIni", 17),
  };
  return table;
}

namespace base {

std::vector<ClassEntry> CollectionClasses() {
  // One class, the collection, registered with a versioned and a version-independent ProgID.
  return {ClassEntry{base::kClsidCollection, "Base.Collection.1", "Base.Collection",
                     "Base collection", &base::Collection::CreateInstance}};
}

}  // namespace base
