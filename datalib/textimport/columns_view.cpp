/*
 * Implements ColumnsView, which exposes a parse's cell index as a read-only ICollection through
 * late-bound dispatch. Without a column the items are columns, each handed out as a new child view
 * on the same parse; with a column they are that column's cell texts. Each keyed accessor first
 * maps the key to a position with Position, then answers from Count and ItemAt. Clone and the save
 * methods copy the cells into a Base collection and delegate to it, and every mutating method
 * answers through ReadOnly.
 */
#include "textimport/columns_view_object.h"

#include <cmath>

#include "base/type_library.h"
#include "com/error_info.h"
#include "common/base_calls.h"

namespace tessaronlib {
namespace {

// The source named in each error this file reports.
constexpr char kSource[] = "TessaronLib.Parser";

// Shared by every mutator, so each refuses with the same E_ACCESSDENIED report.
HRESULT ReadOnly() {
  return ReportError(ICollection::kIid, "the parsed columns cannot be changed", E_ACCESSDENIED,
                     kSource);
}

// The collection's members under their dispatch identifiers.
const DispatchTable<ICollection>& ViewDispatch() {
  using I = ICollection;
  // A getter and its setter share one identifier for Item, Name and Child. Item takes 0, the
  // default member. The table is built once, on first use.
  static const DispatchTable<ICollection> table{
      DispGet<&I::get_Item>("Item", 0),
      DispPut<&I::put_Item>("Item", 0),
      DispGet<&I::get_Count>("Count", 1),
      DispMethod<&I::GetValue>("GetValue", 2),
      DispMethod<&I::Exists>("Exists", 3),
      DispMethod<&I::IsCollection>("IsCollection", 4),
      DispGet<&I::get_Name>("Name", 5),
      DispPut<&I::put_Name>("Name", 5),
      DispGet<&I::get_Child>("Child", 6),
      DispPutRef<&I::putref_Child>("Child", 6),
      DispMethod<&I::GetOrAddChild>("GetOrAddChild", 7),
      DispMethod<&I::AddChild>("AddChild", 8),
      DispMethod<&I::Add>("Add", 9),
      DispMethod<&I::Remove>("Remove", 10),
      DispMethod<&I::Clear>("Clear", 11),
      DispMethod<&I::Clone>("Clone", 12),
      DispMethod<&I::Load>("Load", 13),
      DispMethod<&I::LoadNamed>("LoadNamed", 14),
      DispMethod<&I::SaveNamed>("SaveNamed", 15),
      DispMethod<&I::LoadIni>("LoadIni", 16),
      DispMethod<&I::SaveIni>("SaveIni", 17),
  };
  return table;
}

}  // namespace

HRESULT ColumnsView::GetIDsOfNames(std::string_view name, DISPID* id) {
  return ViewDispatch().GetIDsOfNames(name, id);
}

HRESULT ColumnsView::Invoke(DISPID id, std::uint16_t flags, std::span<Variant> args,
                            Variant* result) {
  return ViewDispatch().Invoke(this, id, flags, args, result);
}

// A column index at or past columns() gives 0 items rather than an error.
std::size_t ColumnsView::Count() const {
  const CellIndex& cells = Cells();
  if (!column_) return cells.columns();
  return *column_ < cells.columns() ? cells.ColumnLength(*column_) : 0;
}

// A double key must be whole: 2.0 names position 2, while 2.5 is a type mismatch. A whole index
// outside the items, such as 5 when Count is 3, is not an error but nullopt.
HRESULT ColumnsView::Position(const Variant& key, std::optional<std::size_t>* at) const {
  double index;
  switch (key.vt()) {
    case VT_BSTR:
    case VT_EMPTY:  // every item is unnamed, and no name finds one
      *at = std::nullopt;
      return S_OK;
    case VT_I2:
      index = key.iVal();
      break;
    case VT_I4:
      index = key.lVal();
      break;
    case VT_UI1:
      index = key.bVal();
      break;
    case VT_R8:
      index = key.dblVal();
      if (index != std::trunc(index)) {
        return ReportError(ICollection::kIid, "A collection index must be a whole number",
                           DISP_E_TYPEMISMATCH, kSource);
      }
      break;
    default:
      return ReportError(ICollection::kIid, "A collection key must be a name or an index",
                         DISP_E_TYPEMISMATCH, kSource);
  }
  const std::size_t count = Count();
  *at = index >= 0 && index < static_cast<double>(count)
            ? std::optional<std::size_t>(static_cast<std::size_t>(index))
            : std::nullopt;
  return S_OK;
}

// A root item is a new child view on the same parse. A column's item is its cell text, or an empty
// text when CellText has none.
Variant ColumnsView::ItemAt(std::size_t i) const {
  if (column_) return Variant(Cells().CellText(*column_, i).value_or(std::string()));
  ComPtr<ICollection> child = ColumnsView::Create<ICollection>(parse_, i);
  return Variant(static_cast<IDispatch*>(child.get()));
}

HRESULT ColumnsView::get_Count(LONG* out) {
  if (!out) return E_POINTER;
  *out = static_cast<LONG>(Count());
  return S_OK;
}

// S_FALSE with an empty Variant tells a missing position from a present one.
HRESULT ColumnsView::get_Item(const Variant& key, Variant* out) {
  if (!out) return E_POINTER;
  std::optional<std::size_t> at;
  if (const HRESULT hr = Position(key, &at); FAILED(hr)) return hr;
  return ComBoundary(ICollection::kIid, kSource, [&] {
    *out = at ? ItemAt(*at) : Variant();
    return at ? S_OK : S_FALSE;
  });
}

HRESULT ColumnsView::GetValue(const Variant& key, const Variant& default_value, Variant* out) {
  if (!out) return E_POINTER;
  std::optional<std::size_t> at;
  if (const HRESULT hr = Position(key, &at); FAILED(hr)) return hr;
  return ComBoundary(ICollection::kIid, kSource, [&] {
    *out = at ? ItemAt(*at) : default_value;
    return S_OK;
  });
}

HRESULT ColumnsView::Exists(const Variant& key, VARIANT_BOOL* out) {
  if (!out) return E_POINTER;
  std::optional<std::size_t> at;
  if (const HRESULT hr = Position(key, &at); FAILED(hr)) return hr;
  *out = ToVariantBool(at.has_value());
  return S_OK;
}

// True only at the root, where every item is a column collection.
HRESULT ColumnsView::IsCollection(const Variant& key, VARIANT_BOOL* out) {
  if (!out) return E_POINTER;
  std::optional<std::size_t> at;
  if (const HRESULT hr = Position(key, &at); FAILED(hr)) return hr;
  *out = ToVariantBool(at && !column_);
  return S_OK;
}

// Items carry no names, so a valid index answers an empty name.
HRESULT ColumnsView::get_Name(LONG index, std::string* out) {
  if (!out) return E_POINTER;
  if (index < 0 || static_cast<std::size_t>(index) >= Count()) {
    return ReportError(ICollection::kIid, "Collection index out of range", E_INVALIDARG, kSource);
  }
  out->clear();
  return S_OK;
}

// out is cleared first, so every return leaves it defined. A column view, or a missing position,
// answers S_FALSE with no child.
HRESULT ColumnsView::get_Child(const Variant& key, ICollection** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  std::optional<std::size_t> at;
  if (const HRESULT hr = Position(key, &at); FAILED(hr)) return hr;
  if (!at || column_) return S_FALSE;
  return ComBoundary(ICollection::kIid, kSource,
                     [&] { return ColumnsView::Create<ICollection>(parse_, *at).CopyTo(out); });
}

// Copies eagerly. The root gives one child collection per column, a column view gives a flat
// collection of its texts, and a column past the cells gives an empty collection.
ComPtr<ICollection> ColumnsView::Copy() const {
  using base_calls::Append;
  const auto fill = [this](ICollection* c, std::size_t k) {
    for (std::size_t r = 0, n = Cells().ColumnLength(k); r < n; ++r)
      Append(c, Variant(*Cells().CellText(k, r)));
  };
  auto copy = base_calls::Create<ICollection>(base::kClsidCollection);
  if (column_) {
    if (*column_ < Cells().columns()) fill(copy.get(), *column_);
    return copy;
  }
  for (std::size_t k = 0; k < Cells().columns(); ++k) {
    auto child = base_calls::Create<ICollection>(base::kClsidCollection);
    fill(child.get(), k);
    Check<ICollection>(copy->AddChild(child.get()));
  }
  return copy;
}

HRESULT ColumnsView::Clone(ICollection** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The clone holds copied texts, so later use does not touch the parse.
  return ComBoundary(ICollection::kIid, kSource, [&] { return Copy().CopyTo(out); });
}

HRESULT ColumnsView::SaveNamed(const std::string& app, const std::string& file, VARIANT_BOOL* ok) {
  if (!ok) return E_POINTER;
  // The cells are copied into a Base collection first, so that collection's own save writes them.
  return ComBoundary(ICollection::kIid, kSource, [&] { return Copy()->SaveNamed(app, file, ok); });
}

HRESULT ColumnsView::SaveIni(const std::string& path, VARIANT_BOOL* ok) {
  if (!ok) return E_POINTER;
  return ComBoundary(ICollection::kIid, kSource, [&] { return Copy()->SaveIni(path, ok); });
}

HRESULT ColumnsView::put_Item(const Variant&, const Variant&) { return ReadOnly(); }
HRESULT ColumnsView::put_Name(LONG, const std::string&) { return ReadOnly(); }
HRESULT ColumnsView::putref_Child(const Variant&, ICollection*) { return ReadOnly(); }
// out is cleared before refusing, so the caller never reads an unset pointer.
HRESULT ColumnsView::GetOrAddChild(const std::string&, ICollection** out) {
  if (out) *out = nullptr;
  return ReadOnly();
}
HRESULT ColumnsView::AddChild(ICollection*) { return ReadOnly(); }
HRESULT ColumnsView::Add(const std::string&, const Variant&) { return ReadOnly(); }
HRESULT ColumnsView::Remove(const Variant&) { return ReadOnly(); }
HRESULT ColumnsView::Clear() { return ReadOnly(); }
HRESULT ColumnsView::Load(const std::string&, VARIANT_BOOL*) { return ReadOnly(); }
HRESULT ColumnsView::LoadNamed(const std::string&, const std::string&, VARIANT_BOOL*) {
  return ReadOnly();
}
HRESULT ColumnsView::LoadIni(const std::string&, VARIANT_BOOL*) { return ReadOnly(); }

}  // namespace tessaronlib
