// The registry keys of a served class and of a type library, shared by in-process servers and
// programs that serve classes of their own. They are gathered as a list of writes, which is
// checked against the current tree first: a registration already in place (a program's every
// start registers it again) neither locks nor rewrites the registry file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "com/module.h"
#include "com/types.h"
#include "registry_tree.h"

namespace registry::detail {

// Keys to make and values to set on them, in order.
class KeyWrites {
 public:
  // Makes `key` with its parents.
  void Create(std::string key);
  // Makes `key` and sets its value `name` to `value`.
  void Set(std::string key, std::string_view name, std::string_view value);

  // Makes them in `root`, in order; false at the first invalid key (those before it are made).
  bool ApplyTo(Node& root) const;
  // Whether `root` has every key and value already, so that ApplyTo would change nothing.
  bool PresentIn(const Node& root) const;

 private:
  struct Write {
    std::string key;
    std::optional<std::pair<std::string, std::string>> value;  // name and value
  };
  std::vector<Write> writes_;
};

// Makes `writes` in one replacement of the registry file (Edit): S_FALSE, without taking the
// lock, when the current tree has them all; E_INVALIDARG, leaving the file, for an invalid key.
HRESULT Write(const KeyWrites& writes);

// "CLSID\{...}" of the class.
std::string ClassKey(const ClassEntry& c);
// The class's description, its server key `server_key` ("InprocServer32", "LocalServer32")
// naming `path` with the threading model "Apartment", its ProgIDs (each naming the class) and,
// with `typelib`, its type library.
void WriteClass(KeyWrites* writes, const ClassEntry& c, std::string_view server_key,
                const std::string& path, const TypeLibEntry* typelib);
// Removes the class's key and those of its ProgIDs that name it (or nothing).
void RemoveClass(Node& root, const ClassEntry& c);
// The type library's name and file `path`.
void WriteTypeLib(KeyWrites* writes, const TypeLibEntry& t, const std::string& path);
// Removes the type library's version, and its key when no other version is left.
void RemoveTypeLib(Node& root, const TypeLibEntry& t);

}  // namespace registry::detail
