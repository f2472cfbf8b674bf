// The library's own tree of named values: an ordered list of items, each a name with a
// value or a child tree. Child trees are shared by reference count.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "com/variant.h"
#include "keslib/ref_counter.h"

namespace KesLib {

class CollectionData;

// One entry of a tree. Copying shares the child; the value is copied.
struct CollectionItem {
  std::string name;                  // may be empty
  Variant value;                     // empty for an item that holds a child
  CountedRef<CollectionData> child;  // none for a value item
};

// The shared node: the items in order.
class CollectionData : public RefCounter {
 public:
  std::vector<CollectionItem> items;
};

// Deepest nesting of child trees that the binary form reads or writes.
inline constexpr int kMaxTreeDepth = 64;

// A handle holding one reference to a tree. A new handle holds a new, empty tree.
class CollectionRef {
 public:
  CollectionRef();
  // Shares an existing tree (takes a further reference).
  explicit CollectionRef(const CountedRef<CollectionData>& tree);

  std::int32_t Count() const;
  // The item at i; i must lie inside the list.
  const CollectionItem& ItemAt(std::int32_t i) const;

  // Index of the first item whose name equals `name` ignoring ASCII case; -1 for an empty
  // name or no match.
  std::int32_t FindItem(std::string_view name) const;
  // The value of a value item; a null value for an index outside or an item with a child.
  const Variant& GetValueAt(std::int32_t i) const;
  // The child of item i; nullopt for an index outside or an item without a child.
  std::optional<CollectionRef> GetChildAt(std::int32_t i) const;
  // For 0 ≤ i ≤ Count inserts at i an item with `name`, an empty value and `child`.
  void InsertChild(std::int32_t i, std::string name, const CollectionRef& child);
  // Appends an unnamed item holding a copy of `value`.
  void AppendValue(const Variant& value);
  // i == Count appends an unnamed item; inside the list replaces the value and drops the
  // item's child; otherwise nothing.
  void SetValueAt(std::int32_t i, const Variant& value);
  // Replaces the value of the first item of that name, else appends (name, value).
  void SetValue(std::string_view name, const Variant& value);
  // Appends an item of that name holding `child`.
  void AppendChild(std::string name, const CollectionRef& child);

  // Appends the binary form of the tree to `out`. Items without a child whose value is
  // empty or null are left out. False when a value has no text form or the nesting is
  // deeper than kMaxTreeDepth (as in a tree that contains itself); `out` then holds a
  // partial form.
  bool WriteTree(std::string* out) const;
  // Empties the tree and reads it from the front of `*in`, advancing it past what was read.
  // False for a truncated or damaged form (the items read so far stay). A double written
  // with a decimal comma ("1,5") is damage too; its text then goes to `*comma_number` when
  // given.
  bool ReadTree(std::span<const std::uint8_t>* in, std::string* comma_number = nullptr);

  const CountedRef<CollectionData>& data() const { return data_; }

 private:
  CountedRef<CollectionData> data_;
};

// Counted strings of the binary form: a 32-bit little-endian length L (bytes that follow,
// the terminating NUL included), then the L bytes.
void WriteCountedString(std::string_view text, std::string* out);
// Reads one counted string; the text ends at its first NUL. False when the length is
// negative as a signed number or more bytes than remain.
bool ReadCountedString(std::span<const std::uint8_t>* in, std::string* text);

}  // namespace KesLib
