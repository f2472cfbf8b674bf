/*
 * Keeps collection trees, whose items are named and hold either a value or a child collection,
 * behind the shared CollectionRef handle, and writes and reads them in a binary form. Names are
 * found ignoring ASCII case, and the empty name never matches. The binary form is a little-endian
 * 32-bit item count and then, for each item, its counted name, a has-child byte, the child tree
 * when that byte is set, a 16-bit value type and the value as counted text. Writing drops items
 * that have no child and an empty or null value. Reading turns each text back into its type and
 * stops at the first damaged or unstorable item; kMaxTreeDepth bounds nesting both ways.
 */
#include "keslib/collection_tree.h"

#include <cstring>

#include "text/ascii.h"
#include "text/number.h"

namespace KesLib {
namespace {

// The smallest item of the binary form: an empty-length name, hasChild, vartype and an
// empty-length value text. A count larger than the bytes left allow is damage.
constexpr std::size_t kMinItemBytes = 4 + 1 + 2 + 4;

// Lowest byte first, which is the order TakeU32 reads back: 0x0102 becomes 02 01 00 00.
void PutU32(std::uint32_t v, std::string* out) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// When too few bytes are left, false, with *in and *bytes unchanged.
bool TakeBytes(std::span<const std::uint8_t>* in, std::size_t n,
               std::span<const std::uint8_t>* bytes) {
  if (in->size() < n) return false;
  *bytes = in->first(n);
  *in = in->subspan(n);
  return true;
}

bool TakeU32(std::span<const std::uint8_t>* in, std::uint32_t* v) {
  std::span<const std::uint8_t> b;
  if (!TakeBytes(in, 4, &b)) return false;
  *v = std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
       (std::uint32_t{b[3]} << 24);
  return true;
}

// The value types a tree stores as text and reads back.
bool IsStorableType(std::uint16_t vt) {
  switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R8:
    case VT_DATE:
    case VT_BSTR:
    case VT_BOOL:
    case VT_UI1:
      return true;
    default:
      return false;
  }
}

// Whether `text` is a double written with a decimal comma: not a number as it stands, one
// with its comma read as a point.
bool IsCommaNumber(const std::string& text) {
  const std::size_t comma = text.find(',');
  // Only a single comma counts: "12,5" becomes "12.5" and is taken, while "1,234,5" is not.
  if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos) return false;
  std::string pointed = text;
  pointed[comma] = '.';
  return text::ParseDouble(pointed).has_value();
}

// The value of an item from its stored text and type; a double's text with a decimal comma
// goes to `*comma_number` when given.
bool ValueFromText(std::string text, std::uint16_t vt, Variant* value, std::string* comma_number) {
  if (!IsStorableType(vt)) return false;
  if (vt == VT_EMPTY) {
    *value = Variant();
    return true;
  }
  Variant converted;
  // On failure *value keeps what it held, and a double text such as "3,5" is handed back so the
  // caller can report it.
  if (FAILED(VariantChangeType(&converted, Variant(text), static_cast<VARTYPE>(vt)))) {
    if (vt == VT_R8 && comma_number && IsCommaNumber(text)) *comma_number = std::move(text);
    return false;
  }
  *value = std::move(converted);
  return true;
}

bool WriteTreeAt(const CollectionData& tree, int depth, std::string* out) {
  if (depth > kMaxTreeDepth) return false;
  // The count comes before the items, so it is made in a first pass; both loops must skip the same
  // items or a reader would misalign.
  std::uint32_t count = 0;
  for (const CollectionItem& item : tree.items) {
    if (item.child || (!item.value.IsEmpty() && !item.value.IsNull())) ++count;
  }
  PutU32(count, out);
  for (const CollectionItem& item : tree.items) {
    if (!item.child && (item.value.IsEmpty() || item.value.IsNull())) continue;
    WriteCountedString(item.name, out);
    out->push_back(item.child ? 1 : 0);
    // A child's tree comes before its type and text, and a child item stores type 0 with an empty
    // text.
    if (item.child && !WriteTreeAt(*item.child, depth + 1, out)) return false;
    const std::uint16_t vt = item.child ? 0 : static_cast<std::uint16_t>(item.value.vt());
    std::string text;
    if (!item.child && FAILED(VariantToString(item.value, &text))) return false;
    out->push_back(static_cast<char>(vt & 0xFF));
    out->push_back(static_cast<char>(vt >> 8));
    WriteCountedString(text, out);
  }
  return true;
}

bool ReadTreeAt(CollectionData* tree, int depth, std::span<const std::uint8_t>* in,
                std::string* comma_number) {
  tree->items.clear();
  // Items read before a failure stay in the tree.
  if (depth > kMaxTreeDepth) return false;
  std::uint32_t raw_count = 0;
  if (!TakeU32(in, &raw_count)) return false;
  // Read as signed, so a count of 2^31 or more reads as an empty tree.
  const auto count = static_cast<std::int32_t>(raw_count);
  if (count <= 0) return true;
  // Each item takes at least kMinItemBytes (11), so 110 bytes left allow at most 10; a larger
  // count fails before any item is read.
  if (static_cast<std::size_t>(count) > in->size() / kMinItemBytes) return false;
  for (std::int32_t i = 0; i < count; ++i) {
    CollectionItem item;
    if (!ReadCountedString(in, &item.name)) return false;
    std::span<const std::uint8_t> has_child;
    if (!TakeBytes(in, 1, &has_child)) return false;
    // The item goes in before its child is read, so on failure the partial child is already linked
    // in.
    tree->items.push_back(std::move(item));
    if (has_child[0] != 0) {
      auto child = CountedRef<CollectionData>::Adopt(new CollectionData);
      tree->items.back().child = child;
      if (!ReadTreeAt(child.get(), depth + 1, in, comma_number)) return false;
    }
    std::span<const std::uint8_t> vt_bytes;
    if (!TakeBytes(in, 2, &vt_bytes)) return false;
    // Little-endian, like the counts.
    const auto vt = static_cast<std::uint16_t>(vt_bytes[0] | (vt_bytes[1] << 8));
    std::string text;
    if (!ReadCountedString(in, &text)) return false;
    if (!ValueFromText(std::move(text), vt, &tree->items.back().value, comma_number)) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Every handle owns a tree, so data_ is never null.
CollectionRef::CollectionRef() : data_(CountedRef<CollectionData>::Adopt(new CollectionData)) {}

// Shares the given tree rather than copying it; a null one is replaced by a new empty tree.
CollectionRef::CollectionRef(const CountedRef<CollectionData>& tree) : data_(tree) {
  if (!data_) data_ = CountedRef<CollectionData>::Adopt(new CollectionData);
}

std::int32_t CollectionRef::Count() const { return static_cast<std::int32_t>(data_->items.size()); }

const CollectionItem& CollectionRef::ItemAt(std::int32_t i) const {
  return data_->items[static_cast<std::size_t>(i)];
}

std::int32_t CollectionRef::FindItem(std::string_view name) const {
  if (name.empty()) return -1;
  for (std::int32_t i = 0; i < Count(); ++i) {
    if (text::EqualsIgnoreCase(ItemAt(i).name, name)) return i;
  }
  return -1;
}

const Variant& CollectionRef::GetValueAt(std::int32_t i) const {
  static const Variant kNull = Variant::Null();
  // Out of range or a child item gives one shared null Variant.
  if (i < 0 || i >= Count() || ItemAt(i).child) return kNull;
  return ItemAt(i).value;
}

std::optional<CollectionRef> CollectionRef::GetChildAt(std::int32_t i) const {
  if (i < 0 || i >= Count() || !ItemAt(i).child) return std::nullopt;
  return CollectionRef(ItemAt(i).child);
}

void CollectionRef::InsertChild(std::int32_t i, std::string name, const CollectionRef& child) {
  // i equal to Count() appends, and any other position outside the items is ignored.
  if (i < 0 || i > Count()) return;
  CollectionItem item{std::move(name), Variant(), child.data_};
  data_->items.insert(data_->items.begin() + i, std::move(item));
}

void CollectionRef::AppendChild(std::string name, const CollectionRef& child) {
  InsertChild(Count(), std::move(name), child);
}

void CollectionRef::AppendValue(const Variant& value) {
  data_->items.push_back(CollectionItem{std::string(), value, {}});
}

void CollectionRef::SetValueAt(std::int32_t i, const Variant& value) {
  // One past the end appends an unnamed value; an existing item loses its child.
  if (i == Count()) {
    AppendValue(value);
  } else if (i >= 0 && i < Count()) {
    CollectionItem& item = data_->items[static_cast<std::size_t>(i)];
    item.value = value;
    item.child = {};
  }
}

void CollectionRef::SetValue(std::string_view name, const Variant& value) {
  const std::int32_t i = FindItem(name);
  if (i >= 0) {
    SetValueAt(i, value);
  } else {
    // A new name, or the empty name (which FindItem never finds), appends an item.
    data_->items.push_back(CollectionItem{std::string(name), value, {}});
  }
}

bool CollectionRef::WriteTree(std::string* out) const { return WriteTreeAt(*data_, 0, out); }

bool CollectionRef::ReadTree(std::span<const std::uint8_t>* in, std::string* comma_number) {
  return ReadTreeAt(data_.get(), 0, in, comma_number);
}

void WriteCountedString(std::string_view text, std::string* out) {
  // The length counts the terminator: "ab" is written as 03 00 00 00 'a' 'b' 00.
  PutU32(static_cast<std::uint32_t>(text.size() + 1), out);
  out->append(text);
  out->push_back('\0');
}

bool ReadCountedString(std::span<const std::uint8_t>* in, std::string* text) {
  std::uint32_t raw = 0;
  if (!TakeU32(in, &raw)) return false;
  // Lengths of 2^31 and above are refused.
  if (static_cast<std::int32_t>(raw) < 0) return false;
  std::span<const std::uint8_t> bytes;
  if (!TakeBytes(in, raw, &bytes)) return false;
  const auto* begin = reinterpret_cast<const char*>(bytes.data());
  // The text ends at the first zero byte, so a stored "a\0b\0" reads as "a"; a length of 0 reads
  // as empty.
  const void* nul = bytes.empty() ? nullptr : std::memchr(begin, '\0', bytes.size());
  // The last byte is the terminator whatever it holds.
  const std::size_t len =
      nul ? static_cast<const char*>(nul) - begin : (bytes.empty() ? 0 : bytes.size() - 1);
  text->assign(begin, len);
  return true;
}

}  // namespace KesLib
