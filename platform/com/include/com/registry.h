// The registry: a small persistent tree of keys with named string values, in one file.
// Its path is $KESTRIN_REGISTRY, else ${XDG_CONFIG_HOME:-$HOME/.config}/Kestrin/registry.
// Key paths use '\' between parts ("CLSID\{...}\InprocServer32"); parts compare ignoring
// ASCII case; the default value of a key has the empty name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "com/types.h"

namespace registry {

std::string RegistryPath();

// REGDB_E_READREGDB when the file is damaged or unreadable; S_FALSE when key or value is
// missing (then *out is empty).
HRESULT GetValue(std::string_view key, std::string_view name, std::string* out);
// Creates the key and its parents as needed. REGDB_E_WRITEREGDB when the file cannot be
// written; the file is replaced whole, never left half-written.
HRESULT SetValue(std::string_view key, std::string_view name, std::string_view value);
// Removes a key with everything below it; S_FALSE when it did not exist.
HRESULT DeleteTree(std::string_view key);
// The names of a key's direct subkeys, in stored order.
HRESULT SubKeys(std::string_view key, std::vector<std::string>* out);

}  // namespace registry
