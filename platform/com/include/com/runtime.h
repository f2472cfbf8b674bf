// The COM runtime: apartment set-up, object creation by CLSID and class-object registration.
// Everything runs on one thread (single-threaded apartment); nothing locks.
#pragma once

#include <string_view>

#include "com/com_ptr.h"
#include "com/guid.h"
#include "com/types.h"

enum CLSCTX : DWORD {
  CLSCTX_INPROC_SERVER = 0x1,
  CLSCTX_INPROC_HANDLER = 0x2,
  CLSCTX_LOCAL_SERVER = 0x4,
  CLSCTX_REMOTE_SERVER = 0x10,
  CLSCTX_ALL = 0x17,
};

enum REGCLS : DWORD { REGCLS_SINGLEUSE = 0, REGCLS_MULTIPLEUSE = 1 };
enum COINIT : DWORD { COINIT_APARTMENTTHREADED = 0x2 };

HRESULT CoInitialize(void* reserved = nullptr);
HRESULT CoInitializeEx(void* reserved, DWORD coinit);
void CoUninitialize();

// The class object of `clsid`: one registered in this process first, else the in-process
// server that the registry names (loaded with dlopen, asked through DllGetClassObject).
// REGDB_E_CLASSNOTREG when the registry has no server; CO_E_DLLNOTFOUND when the module
// does not load; CO_E_ERRORINDLL when it lacks the export.
HRESULT CoGetClassObject(const CLSID& clsid, DWORD clsctx, const IID& iid, void** out);
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, DWORD clsctx, const IID& iid,
                         void** out);

// Makes `factory` the class object of `clsid` for this process until revoked.
HRESULT CoRegisterClassObject(const CLSID& clsid, IUnknown* factory, DWORD clsctx, DWORD flags,
                              DWORD* cookie);
HRESULT CoRevokeClassObject(DWORD cookie);

// Puts a created object into its running state (a no-op for in-process objects here).
HRESULT OleRun(IUnknown* object);

HRESULT CLSIDFromString(std::string_view text, CLSID* out);  // CO_E_CLASSSTRING if malformed
HRESULT CLSIDFromProgID(std::string_view progid, CLSID* out);

// Creates `clsid` as IUnknown with all server contexts, runs it and queries it for I.
// Answers null when any step fails.
template <class I>
ComPtr<I> CreateComObject(const CLSID& clsid) {
  ComPtr<IUnknown> unk;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IUnknown::kIid, unk.put_void())))
    return nullptr;
  if (FAILED(OleRun(unk.get()))) return nullptr;
  return unk.As<I>();
}
