// Rules for the names of storage elements (storages and streams).
#pragma once

#include <string_view>

namespace storage {

// Non-empty valid UTF-8 of at most 31 UTF-16 units, without '/', '\\', ':', '!' or control
// characters.
bool IsValidElementName(std::string_view name);

// Valid UTF-8 of at most 31 UTF-16 units: what a compound file's directory can hold, and
// so what a name read from a file must be (other programs' names may hold any character).
bool FitsElementName(std::string_view name);

// The order in which a compound file keeps the elements of a storage: shorter names first,
// then by the names with ASCII letters folded to upper case. Zero exactly when the names are
// equal ignoring ASCII case.
int CompareElementNames(std::string_view a, std::string_view b);

}  // namespace storage
