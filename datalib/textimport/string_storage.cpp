/*
 * Implements a list of strings addressed by zero-based position for COM callers. Reads outside the
 * list give an empty string, writes outside it are ignored, AddString appends, and setting Size
 * replaces the list with that many empty strings. The dispatch table exposes Size and String as
 * get/put pairs under DISPIDs 1 and 2, and AddString as method 3.
 */
#include "textimport/string_storage_object.h"

#include "com/error_info.h"

namespace tessaronlib {
namespace {
constexpr char kSource[] = "TessaronLib.StringStorage";
}

HRESULT StringStorage::get_Size(LONG* out) {
  if (!out) return E_POINTER;
  *out = static_cast<LONG>(entries_.size());
  return S_OK;
}

HRESULT StringStorage::put_Size(LONG size) {
  // The bound is checked before any allocation, so an oversized request leaves the current entries
  // untouched.
  if (size > kMaxSize) {
    return ReportError(kIid, "more than " + std::to_string(kMaxSize) + " entries", E_OUTOFMEMORY,
                       kSource);
  }
  return ComBoundary(kIid, kSource, [&] {
    // A negative size gives an empty list; the swap discards every old entry.
    std::vector<std::string> fresh(size > 0 ? static_cast<std::size_t>(size) : 0);
    entries_.swap(fresh);
    return S_OK;
  });
}

HRESULT StringStorage::get_String(LONG position, std::string* out) {
  if (!out) return E_POINTER;
  return ComBoundary(kIid, kSource, [&] {
    *out = Has(position) ? entries_[static_cast<std::size_t>(position)] : std::string();
    return S_OK;
  });
}

HRESULT StringStorage::put_String(LONG position, const std::string& value) {
  return ComBoundary(kIid, kSource, [&] {
    if (Has(position)) entries_[static_cast<std::size_t>(position)] = value;
    return S_OK;
  });
}

HRESULT StringStorage::AddString(const std::string& value) {
  return ComBoundary(kIid, kSource, [&] {
    entries_.push_back(value);
    return S_OK;
  });
}

}  // namespace tessaronlib

const DispatchTable<IStringStorage>& GetDispatchTable(IStringStorage*) {
  using I = IStringStorage;
  static const DispatchTable<IStringStorage> table{
      DispGet<&I::get_Size>("Size", 1),          DispPut<&I::put_Size>("Size", 1),
      DispGet<&I::get_String>("String", 2),      DispPut<&I::put_String>("String", 2),
      DispMethod<&I::AddString>("AddString", 3),
  };
  return table;
}
