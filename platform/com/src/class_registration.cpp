/*
 * Builds and removes the registry keys of a served class and of a type library on a Node tree.
 * WriteClass and WriteTypeLib only queue writes into a KeyWrites. Write then compares that queue
 * with a Snapshot of the current tree and applies it through Edit only when something is missing
 * or different. RemoveClass and RemoveTypeLib work directly on a tree the caller passes in, rather
 * than queuing anything.
 */
#include "class_registration.h"

#include "com/guid.h"
#include "registry_file.h"

namespace registry::detail {
namespace {

// Each version is a subkey of the library's key; for example, version "1.0" gives
// "TypeLib\{libid}\1.0", so RemoveTypeLib can drop one version and keep the others.
std::string TypeLibKey(const TypeLibEntry& t) {
  return "TypeLib\\" + GuidToString(t.libid) + "\\" + t.version;
}

// Removes `progid` when it names `clsid` (or names nothing), leaving another class's alone.
void RemoveProgId(Node& root, const std::string& progid, const CLSID& clsid) {
  // A name with '\' would be a path of several parts, so skipping it means only a single top-level
  // key is ever removed here.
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

void KeyWrites::Create(std::string key) { writes_.push_back({std::move(key), std::nullopt}); }

void KeyWrites::Set(std::string key, std::string_view name, std::string_view value) {
  writes_.push_back({std::move(key), std::pair(std::string(name), std::string(value))});
}

// A key-only write just makes the key. A valued write sets its value after Create has made every
// missing parent.
bool KeyWrites::ApplyTo(Node& root) const {
  for (const Write& w : writes_) {
    Node* n = detail::Create(root, w.key);
    if (!n) return false;
    if (w.value) n->SetValue(w.value->first, w.value->second);
  }
  return true;
}

// A valued write counts as present only with the identical string. If a server's path changes, for
// example, the check fails and the whole list is written again.
bool KeyWrites::PresentIn(const Node& root) const {
  for (const Write& w : writes_) {
    const Node* n = Find(root, w.key);
    if (!n) return false;
    if (!w.value) continue;
    const std::string* v = n->Value(w.value->first);
    if (!v || *v != w.value->second) return false;
  }
  return true;
}

// Only a snapshot answering S_OK is compared; any other answer falls through to Edit, which
// applies the writes to the tree it edits.
HRESULT Write(const KeyWrites& writes) {
  std::shared_ptr<const Node> current;
  if (Snapshot(&current) == S_OK && writes.PresentIn(*current)) return S_FALSE;
  return Edit([&](Node& root) { return writes.ApplyTo(root) ? S_OK : E_INVALIDARG; });
}

void WriteClass(KeyWrites* writes, const ClassEntry& c, std::string_view server_key,
                const std::string& path, const TypeLibEntry* typelib) {
  const std::string key = ClassKey(c);
  const std::string server = key + "\\" + std::string(server_key);
  const std::string clsid = GuidToString(c.clsid);
  writes->Set(key, "", c.description);
  writes->Set(server, "", path);
  writes->Set(server, "ThreadingModel", "Apartment");
  // Each ProgID gets its own CLSID subkey pointing back at the class, which is what RemoveProgId
  // checks before removing it.
  if (!c.progid.empty()) {
    writes->Set(key + "\\ProgID", "", c.progid);
    writes->Set(c.progid, "", c.description);
    writes->Set(c.progid + "\\CLSID", "", clsid);
  }
  if (!c.version_independent_progid.empty()) {
    const std::string& vi = c.version_independent_progid;
    writes->Set(key + "\\VersionIndependentProgID", "", vi);
    writes->Set(vi, "", c.description);
    writes->Set(vi + "\\CLSID", "", clsid);
    // CurVer links the version-independent name to the versioned ProgID, so it is written only
    // when both names exist.
    if (!c.progid.empty()) writes->Set(vi + "\\CurVer", "", c.progid);
  }
  if (typelib) writes->Set(key + "\\TypeLib", "", GuidToString(typelib->libid));
}

void RemoveClass(Node& root, const ClassEntry& c) {
  Remove(root, ClassKey(c));
  RemoveProgId(root, c.progid, c.clsid);
  RemoveProgId(root, c.version_independent_progid, c.clsid);
}

void WriteTypeLib(KeyWrites* writes, const TypeLibEntry& t, const std::string& path) {
  const std::string key = TypeLibKey(t);
  writes->Set(key, "", t.name);
  // The library's file path lives under the fixed subkey "0\linux64" of the version key.
  writes->Set(key + "\\0\\linux64", "", path);
}

void RemoveTypeLib(Node& root, const TypeLibEntry& t) {
  Remove(root, TypeLibKey(t));
  const std::string lib = "TypeLib\\" + GuidToString(t.libid);
  // The library key goes only when removing this version left it with no subkeys at all.
  if (const Node* n = Find(root, lib); n && n->children.empty()) Remove(root, lib);
}

}  // namespace registry::detail
