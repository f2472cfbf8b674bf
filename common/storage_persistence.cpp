/*
 * Saves named COM objects into a structured storage together with their class id, and recreates
 * them from it, limited to an allow-list of classes. Saving uses a sub-storage when the object has
 * IPersistStorage, and otherwise a stream with the class id written first. Loading tries a
 * sub-storage of that name, then a stream, reads the class id, creates the object only if its
 * class is allowed, and loads it.
 */
#include "common/storage_persistence.h"

#include <set>

#include "base/type_library.h"
#include "com/runtime.h"

namespace {

constexpr DWORD kCreateAccess = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE;  // 0x1011
constexpr DWORD kOpenAccess = STGM_SHARE_EXCLUSIVE | STGM_READ;                   // 0x10

// A function-local static, so the set is built on first use, with both Base classes allowed before
// any caller adds more.
std::set<CLSID>& StoredClasses() {
  static std::set<CLSID> classes{base::kClsidCollection, base::kClsidDataSession};
  return classes;
}

// The object's IPersist: asked for directly, else through the persistence interfaces that
// derive from it, since an object need not answer for every base interface.
ComPtr<IPersist> PersistOf(IUnknown* object) {
  if (auto p = QueryAs<IPersist>(object)) return p;
  if (auto p = QueryAs<IPersistStorage>(object)) return ComPtr<IPersist>(p.get());
  if (auto p = QueryAs<IPersistStreamInit>(object)) return ComPtr<IPersist>(p.get());
  if (auto p = QueryAs<IPersistStream>(object)) return ComPtr<IPersist>(p.get());
  return nullptr;
}

// Creates a stored class with all server contexts, run and queried; null when the class is
// not one the system stores or cannot be created.
ComPtr<IUnknown> CreateStoredObject(const CLSID& clsid) {
  if (!IsStoredClassAllowed(clsid)) return nullptr;
  return CreateComObject<IUnknown>(clsid);
}

}  // namespace

void AllowStoredClass(const CLSID& clsid) { StoredClasses().insert(clsid); }

bool IsStoredClassAllowed(const CLSID& clsid) { return StoredClasses().count(clsid) != 0; }

HRESULT LoadPersistStream(IUnknown* object, IStream* stream) {
  if (auto init = QueryAs<IPersistStreamInit>(object)) return init->Load(stream);
  if (auto persist = QueryAs<IPersistStream>(object)) return persist->Load(stream);
  return E_NOINTERFACE;
}

HRESULT LoadPersistStorage(IUnknown* object, IStorage* storage) {
  if (auto persist = QueryAs<IPersistStorage>(object)) return persist->Load(storage);
  return E_NOINTERFACE;
}

HRESULT SavePersistStream(IUnknown* object, IStream* stream, bool clear_dirty) {
  if (auto init = QueryAs<IPersistStreamInit>(object)) return init->Save(stream, clear_dirty);
  if (auto persist = QueryAs<IPersistStream>(object)) return persist->Save(stream, clear_dirty);
  return E_NOINTERFACE;
}

HRESULT SavePersistStorage(IUnknown* object, IStorage* storage) {
  if (auto persist = QueryAs<IPersistStorage>(object)) return persist->Save(storage, true);
  return E_NOINTERFACE;
}

HRESULT SaveObjectToStorage(IUnknown* object, IStorage* storage, const std::string& name) {
  if (!object || !storage) return E_POINTER;
  const auto persist = PersistOf(object);
  if (!persist) return E_POINTER;
  CLSID clsid{};
  HRESULT hr = persist->GetClassID(&clsid);
  // Any answer other than S_OK ends the save, success codes such as S_FALSE included.
  if (hr != S_OK) return hr;

  // The class is stamped only after the object saves, so a failed save leaves a sub-storage
  // without it.
  if (QueryAs<IPersistStorage>(object)) {
    ComPtr<IStorage> sub;
    hr = storage->CreateStorage(name, kCreateAccess, sub.put());
    if (hr != S_OK) return hr;
    hr = SavePersistStorage(object, sub.get());
    if (hr != S_OK) return hr;
    return WriteClassStg(sub.get(), clsid);
  }

  ComPtr<IStream> stream;
  hr = storage->CreateStream(name, kCreateAccess, stream.put());
  if (hr != S_OK) return hr;
  hr = WriteClassStm(stream.get(), clsid);
  // The save runs only if the class id was written; either failure leads to removal.
  if (hr == S_OK) hr = SavePersistStream(object, stream.get(), true);
  // The stream is released before DestroyElement, so the element is no longer open when it is
  // removed.
  stream = nullptr;
  if (hr != S_OK) {
    storage->DestroyElement(name);
    return hr;
  }
  return S_OK;
}

ComPtr<IUnknown> LoadObjectFromStorage(IStorage* storage, const std::string& name) {
  if (!storage) return nullptr;
  CLSID clsid{};
  ComPtr<IStorage> sub;
  // A sub-storage is tried first; any failure to open one, not only its absence, falls back to a
  // stream.
  if (SUCCEEDED(storage->OpenStorage(name, kOpenAccess, sub.put()))) {
    if (FAILED(ReadClassStg(sub.get(), &clsid))) return nullptr;
    auto object = CreateStoredObject(clsid);
    // A null object from CreateStoredObject passes through as null; a failed load also answers
    // null and drops the object.
    if (object && FAILED(LoadPersistStorage(object.get(), sub.get()))) return nullptr;
    return object;
  }
  ComPtr<IStream> stream;
  if (FAILED(storage->OpenStream(name, kOpenAccess, stream.put()))) return nullptr;
  // ReadClassStm leaves the stream just past the 16-byte class id, where the object's own data
  // begins.
  if (FAILED(ReadClassStm(stream.get(), &clsid))) return nullptr;
  auto object = CreateStoredObject(clsid);
  if (object && FAILED(LoadPersistStream(object.get(), stream.get()))) return nullptr;
  return object;
}
