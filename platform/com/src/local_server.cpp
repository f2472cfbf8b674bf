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
  const HRESULT hr = Edit([&](Node& root) -> HRESULT {
    const std::string appid = GuidToString(server.appid);
    bool ok = SetKeyValue(root, "AppID\\" + appid, "", server.appid_name);
    for (const ClassEntry& c : server.classes) {
      const std::string key = ClassKey(c);
      ok = ok && WriteClass(root, c, "LocalServer32", executable, &server.typelib);
      ok = ok && SetKeyValue(root, key, "AppID", appid);
      ok = ok && Create(root, key + "\\Programmable") != nullptr;
      ok = ok && SetKeyValue(root, key + "\\Version", "", server.typelib.version);
      const bool control = std::find(server.controls.begin(), server.controls.end(), c.clsid) !=
                           server.controls.end();
      if (control) {
        ok = ok && Create(root, key + "\\Control") != nullptr;
        ok = ok && SetKeyValue(root, key + "\\ToolboxBitmap32", "", executable + ", 1");
        ok = ok && SetKeyValue(root, key + "\\MiscStatus", "", "0");
        ok = ok && SetKeyValue(root, key + "\\MiscStatus\\1", "", kMiscStatusBits);
      }
    }
    ok = ok && WriteTypeLib(root, server.typelib, executable);
    return ok ? S_OK : E_INVALIDARG;
  });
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
  return realpath("/proc/self/exe", resolved) ? resolved : "";
}
