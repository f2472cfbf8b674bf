#include "class_registration.h"

#include "com/guid.h"

namespace registry::detail {
namespace {

std::string TypeLibKey(const TypeLibEntry& t) {
  return "TypeLib\\" + GuidToString(t.libid) + "\\" + t.version;
}

// Removes `progid` when it names `clsid` (or names nothing), leaving another class's alone.
void RemoveProgId(Node& root, const std::string& progid, const CLSID& clsid) {
  if (progid.empty() || progid.find('\\') != std::string::npos) return;
  const Node* key = Find(root, progid);
  if (!key) return;
  const Node* c = key->Child("CLSID");
  const std::string* v = c ? c->Value("") : nullptr;
  if (v && ParseGuid(*v) != clsid) return;
  Remove(root, progid);
}

}  // namespace

std::string ClassKey(const ClassEntry& c) { return "CLSID\\" + GuidToString(c.clsid); }

bool SetKeyValue(Node& root, const std::string& key, std::string_view name,
                 std::string_view value) {
  Node* n = Create(root, key);
  if (!n) return false;
  n->SetValue(name, value);
  return true;
}

bool WriteClass(Node& root, const ClassEntry& c, std::string_view server_key,
                const std::string& path, const TypeLibEntry* typelib) {
  const std::string key = ClassKey(c);
  const std::string server = key + "\\" + std::string(server_key);
  const std::string clsid = GuidToString(c.clsid);
  bool ok = SetKeyValue(root, key, "", c.description);
  ok = ok && SetKeyValue(root, server, "", path);
  ok = ok && SetKeyValue(root, server, "ThreadingModel", "Apartment");
  if (!c.progid.empty()) {
    ok = ok && SetKeyValue(root, key + "\\ProgID", "", c.progid);
    ok = ok && SetKeyValue(root, c.progid, "", c.description);
    ok = ok && SetKeyValue(root, c.progid + "\\CLSID", "", clsid);
  }
  if (!c.version_independent_progid.empty()) {
    const std::string& vi = c.version_independent_progid;
    ok = ok && SetKeyValue(root, key + "\\VersionIndependentProgID", "", vi);
    ok = ok && SetKeyValue(root, vi, "", c.description);
    ok = ok && SetKeyValue(root, vi + "\\CLSID", "", clsid);
    if (!c.progid.empty()) ok = ok && SetKeyValue(root, vi + "\\CurVer", "", c.progid);
  }
  if (typelib) ok = ok && SetKeyValue(root, key + "\\TypeLib", "", GuidToString(typelib->libid));
  return ok;
}

void RemoveClass(Node& root, const ClassEntry& c) {
  Remove(root, ClassKey(c));
  RemoveProgId(root, c.progid, c.clsid);
  RemoveProgId(root, c.version_independent_progid, c.clsid);
}

bool WriteTypeLib(Node& root, const TypeLibEntry& t, const std::string& path) {
  const std::string key = TypeLibKey(t);
  return SetKeyValue(root, key, "", t.name) && SetKeyValue(root, key + "\\0\\linux64", "", path);
}

void RemoveTypeLib(Node& root, const TypeLibEntry& t) {
  Remove(root, TypeLibKey(t));
  const std::string lib = "TypeLib\\" + GuidToString(t.libid);
  if (const Node* n = Find(root, lib); n && n->children.empty()) Remove(root, lib);
}

}  // namespace registry::detail
