// ComModule: the class table of one in-process server and what its four exports do.
//
// A library defines one module object and forwards its exports to it:
//   extern "C" HRESULT DllGetClassObject(const CLSID& c, const IID& i, void** o) {
//     return Module().GetClassObject(c, i, o);
//   }
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "com/class_factory.h"
#include "com/guid.h"

struct ClassEntry {
  CLSID clsid;
  std::string progid;                      // "Lib.Class.1"; empty for none
  std::string version_independent_progid;  // "Lib.Class"; empty for none
  std::string description;
  CreateFunction create;
};

struct TypeLibEntry {
  GUID libid;
  std::string name;
  std::string version;  // "1.0"
};

class ComModule {
 public:
  // `anchor` is any address inside the module (a variable of internal linkage), which
  // locates the module's file for registration.
  ComModule(std::vector<ClassEntry> classes, std::optional<TypeLibEntry> typelib,
            const void* anchor);

  HRESULT GetClassObject(const CLSID& clsid, const IID& iid, void** out) const;
  // S_OK when no object of the process is alive, else S_FALSE.
  HRESULT CanUnloadNow() const;
  // Writes CLSID, ProgID and TypeLib entries naming this module's file as the in-process
  // server, threading model "Apartment".
  HRESULT RegisterServer() const;
  HRESULT UnregisterServer() const;

  const std::vector<ClassEntry>& classes() const { return classes_; }

 private:
  std::vector<ClassEntry> classes_;
  std::optional<TypeLibEntry> typelib_;
  const void* anchor_;
};

// Registers the classes as this process's class objects (REGCLS_MULTIPLEUSE), for a
// program that serves classes of its own; answers the cookies for revoking them.
std::vector<DWORD> RegisterClassObjects(const std::vector<ClassEntry>& classes);
