// Interim: common/'s storage persistence replaces this once it is in the tree.
#pragma once

#include <string>

#include "com/com_ptr.h"
#include "com/runtime.h"
#include "storage/storage.h"

namespace tessaronlib {

// Stream layout: the object's class id, then its own saved state; STGM_CREATE replaces an existing
// stream of that name. Returns the first failing step's HRESULT, or E_NOINTERFACE for an object
// that cannot persist to a stream.
inline HRESULT SaveObjectToStorage(IUnknown* object, IStorage* storage, const std::string& name) {
  auto persist = QueryAs<IPersistStream>(object);
  if (!persist) return E_NOINTERFACE;
  CLSID clsid;
  HRESULT hr = persist->GetClassID(&clsid);
  if (FAILED(hr)) return hr;
  ComPtr<IStream> stream;
  if (FAILED(hr = storage->CreateStream(name, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE,
                                        stream.put())))
    return hr;
  if (FAILED(hr = WriteClassStm(stream.get(), clsid))) return hr;
  return persist->Save(stream.get(), true);
}

// The class id at the stream's head picks the object to create, which then loads the rest. Null
// when the stream, the id or IPersistStream is missing.
inline ComPtr<IUnknown> LoadObjectFromStorage(IStorage* storage, const std::string& name) {
  ComPtr<IStream> stream;
  if (FAILED(storage->OpenStream(name, STGM_SHARE_EXCLUSIVE | STGM_READ, stream.put())))
    return nullptr;
  CLSID clsid;
  if (FAILED(ReadClassStm(stream.get(), &clsid))) return nullptr;
  auto object = CreateComObject<IUnknown>(clsid);
  auto persist = QueryAs<IPersistStream>(object.get());
  if (!persist) return nullptr;
  persist->Load(stream.get());
  return object;
}

}  // namespace tessaronlib
