// What the object inspector lists for an object: a tree of lines.
#pragma once

#include <string>
#include <vector>

#include "com/dispatch.h"

namespace base {

struct ListingLine {
  std::string text;
  std::vector<ListingLine> children;
};

// The listing of `object` under `name`: a collection's items (values with their type, and
// child collections in turn), a data session's information and tables, a table's columns
// and rows, a column's values; any other object by its name alone. Collections nested
// deeper than a bound (or holding themselves) end in a line that says so.
ListingLine ListObject(const std::string& name, IDispatch* object);

}  // namespace base
