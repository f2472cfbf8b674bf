// Registration of a program that serves classes of its own (a local server), as an installer
// or the program's own "RegServer" writes it: each class names the program's executable as
// its "LocalServer32" (threading model "Apartment"), is "Programmable", carries the program's
// AppID and type library, and its ProgIDs name it; classes that are controls are marked so.
#pragma once

#include <string>
#include <vector>

#include "com/module.h"

struct LocalServer {
  std::vector<ClassEntry> classes;
  TypeLibEntry typelib;
  GUID appid;                   // the program's AppID
  std::string appid_name;       // the AppID key's description
  std::vector<CLSID> controls;  // classes also registered as controls
};

// Writes every entry naming `executable` (an absolute path) in one replacement of the
// registry file; REGDB_E_WRITEREGDB, the file as it was, when it cannot be written.
HRESULT RegisterLocalServer(const LocalServer& server, const std::string& executable);
// Removes the entries again (ProgIDs only when they name the program's classes).
HRESULT UnregisterLocalServer(const LocalServer& server);
// The absolute path of the running program's executable; empty when it cannot be known.
std::string ExecutablePath();
