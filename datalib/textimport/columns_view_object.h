// ColumnsView: the Parser's columns as a read-only collection over its cell index, so that
// showing a few cells of a large file costs only those cells. The root holds one unnamed
// child per column; a column holds its cells as unnamed texts. Views read the parse current
// when they are asked, so a view handed out earlier shows the latest parse.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "base/collection.h"
#include "com/object.h"
#include "textimport/parsed_columns.h"

namespace tessaronlib {

class ColumnsView : public ComObject<ColumnsView, ICollection> {
 public:
  // The columns of `parse`, or with `column` the cells of that column.
  ColumnsView(std::shared_ptr<const ParsedColumns> parse, std::optional<std::size_t> column)
      : parse_(std::move(parse)), column_(column) {}

  HRESULT GetIDsOfNames(std::string_view name, DISPID* id) override;
  HRESULT Invoke(DISPID id, std::uint16_t flags, std::span<Variant> args, Variant* result) override;

  HRESULT get_Count(LONG* out) override;
  HRESULT get_Item(const Variant& key, Variant* out) override;
  // A position outside the items answers the default; nothing is ever added.
  HRESULT GetValue(const Variant& key, const Variant& default_value, Variant* out) override;
  HRESULT Exists(const Variant& key, VARIANT_BOOL* out) override;
  HRESULT IsCollection(const Variant& key, VARIANT_BOOL* out) override;
  HRESULT get_Name(LONG index, std::string* out) override;
  HRESULT get_Child(const Variant& key, ICollection** out) override;
  // A Base collection holding the same items.
  HRESULT Clone(ICollection** out) override;
  HRESULT SaveNamed(const std::string& app, const std::string& file, VARIANT_BOOL* ok) override;
  HRESULT SaveIni(const std::string& path, VARIANT_BOOL* ok) override;

  // E_ACCESSDENIED: the view cannot change.
  HRESULT put_Item(const Variant& key, const Variant& value) override;
  HRESULT put_Name(LONG index, const std::string& name) override;
  HRESULT putref_Child(const Variant& key, ICollection* child) override;
  HRESULT GetOrAddChild(const std::string& name, ICollection** out) override;
  HRESULT AddChild(ICollection* child) override;
  HRESULT Add(const std::string& name, const Variant& value) override;
  HRESULT Remove(const Variant& key) override;
  HRESULT Clear() override;
  HRESULT Load(const std::string& path, VARIANT_BOOL* ok) override;
  HRESULT LoadNamed(const std::string& app, const std::string& file, VARIANT_BOOL* ok) override;
  HRESULT LoadIni(const std::string& path, VARIANT_BOOL* ok) override;

 private:
  const CellIndex& Cells() const { return parse_->cells(); }
  std::size_t Count() const;
  // The position a key names: nullopt for a name or a position outside the items; a key of
  // another type is DISP_E_TYPEMISMATCH.
  HRESULT Position(const Variant& key, std::optional<std::size_t>* at) const;
  Variant ItemAt(std::size_t i) const;
  ComPtr<ICollection> Copy() const;

  std::shared_ptr<const ParsedColumns> parse_;
  std::optional<std::size_t> column_;
};

}  // namespace tessaronlib
