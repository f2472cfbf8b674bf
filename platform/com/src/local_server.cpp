/*
 * Registers and unregisters classes served by an executable. Registration gathers the AppID key,
 * each class with its control keys, and the type library into one KeyWrites batch, then applies it
 * with a single Write. Unregistration removes the classes, the type library and the AppID inside
 * one Edit of the registry tree.
 */
#include "com/local_server.h"

#include <limits.h>
#include <stdlib.h>

#include <algorithm>

#include "class_registration.h"
#include "registry_file.h"

namespace {

// What marks a class as a control: its toolbox bitmap and its miscellaneous status bits
// (recompose on resize, can't link inside, inside out, activate when visible, set client site
// first).
constexpr char kMiscStatusBits[] = "131473";

}  // namespace

HRESULT RegisterLocalServer(const LocalServer& server, const std::string& executable) {
  using namespace registry::detail;
  KeyWrites writes;
  const std::string appid = GuidToString(server.appid);
  writes.Set("AppID\\" + appid, "", server.appid_name);
  for (const ClassEntry& c : server.classes) {
    const std::string key = ClassKey(c);
    WriteClass(&writes, c, "LocalServer32", executable, &server.typelib);
    writes.Set(key, "AppID", appid);
    writes.Create(key + "\\Programmable");
    writes.Set(key + "\\Version", "", server.typelib.version);
    // A class is a control only if its CLSID is listed in server.controls.
    const bool control =
        std::find(server.controls.begin(), server.controls.end(), c.clsid) != server.controls.end();
    if (control) {
      writes.Create(key + "\\Control");
      writes.Set(key + "\\ToolboxBitmap32", "", executable + ", 1");
      writes.Set(key + "\\MiscStatus", "", "0");
      writes.Set(key + "\\MiscStatus\\1", "", kMiscStatusBits);
    }
  }
  WriteTypeLib(&writes, server.typelib, executable);
  const HRESULT hr = Write(writes);
  // S_FALSE from Write is reported as plain success.
  return hr == S_FALSE ? S_OK : hr;
}

HRESULT UnregisterLocalServer(const LocalServer& server) {
  using namespace registry::detail;
  const HRESULT hr = Edit([&](Node& root) -> HRESULT {
    for (const ClassEntry& c : server.classes) RemoveClass(root, c);
    RemoveTypeLib(root, server.typelib);
    Remove(root, "AppID\\" + GuidToString(server.appid));
    return S_OK;
  });
  return hr == S_FALSE ? S_OK : hr;
}

std::string ExecutablePath() {
  char resolved[PATH_MAX];
  // Resolves the running executable through /proc/self/exe, and gives the empty string if that
  // fails.
  return realpath("/proc/self/exe", resolved) ? resolved : "";
}
