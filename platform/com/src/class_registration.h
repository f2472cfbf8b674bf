// The registry keys of a served class and of a type library, shared by in-process servers and
// programs that serve classes of their own. Each edits a tree that the caller then writes in
// one replacement of the registry file.
#pragma once

#include <string>
#include <string_view>

#include "com/module.h"
#include "registry_tree.h"

namespace registry::detail {

// "CLSID\{...}" of the class.
std::string ClassKey(const ClassEntry& c);
// Sets value `name` of `key`, creating the key; false for an invalid key.
bool SetKeyValue(Node& root, const std::string& key, std::string_view name, std::string_view value);
// The class's description, its server key `server_key` ("InprocServer32", "LocalServer32")
// naming `path` with the threading model "Apartment", its ProgIDs (each naming the class) and,
// with `typelib`, its type library. False when a key cannot be made.
bool WriteClass(Node& root, const ClassEntry& c, std::string_view server_key,
                const std::string& path, const TypeLibEntry* typelib);
// Removes the class's key and those of its ProgIDs that name it (or nothing).
void RemoveClass(Node& root, const ClassEntry& c);
// The type library's name and file `path`.
bool WriteTypeLib(Node& root, const TypeLibEntry& t, const std::string& path);
// Removes the type library's version, and its key when no other version is left.
void RemoveTypeLib(Node& root, const TypeLibEntry& t);

}  // namespace registry::detail
