// Storing persistable COM objects by name inside a structured storage, with their class
// identifier, and creating them back.
//
// An object with IPersistStorage is kept as a sub-storage of that name stamped with its
// class (WriteClassStg); any other as a stream of that name starting with the 16 bytes of
// its class id (WriteClassStm), followed by what it saves through IPersistStreamInit or
// IPersistStream.
#pragma once

#include <string>

#include "com/com_ptr.h"
#include "storage/storage.h"

// Saves `object` under `name`. S_OK only when every step answered exactly S_OK; else the
// first other answer. E_POINTER for an object that does not say its class (no IPersist).
// A failing stream save removes the stream; a failing storage save leaves it as written.
HRESULT SaveObjectToStorage(IUnknown* object, IStorage* storage, const std::string& name);

// Creates the object stored under `name` and loads it. Null when there is no such element,
// its class id cannot be read, the class is not one the system stores (AllowStoredClass), it
// cannot be created, or its load fails: an object that read only part of what was stored is
// never handed out as if it were whole.
ComPtr<IUnknown> LoadObjectFromStorage(IStorage* storage, const std::string& name);

// Adds a class that LoadObjectFromStorage may create from a file. The Base collection and
// data session are allowed from the start.
void AllowStoredClass(const CLSID& clsid);
bool IsStoredClassAllowed(const CLSID& clsid);

// The four persistence steps; E_NOINTERFACE when the object lacks the interface.
// IPersistStreamInit is preferred over IPersistStream when the object has both.
HRESULT LoadPersistStream(IUnknown* object, IStream* stream);
HRESULT LoadPersistStorage(IUnknown* object, IStorage* storage);
HRESULT SavePersistStream(IUnknown* object, IStream* stream, bool clear_dirty);
// Calls IPersistStorage::Save with same-as-load TRUE.
HRESULT SavePersistStorage(IUnknown* object, IStorage* storage);
