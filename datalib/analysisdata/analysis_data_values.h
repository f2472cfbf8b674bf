// Reading and writing the items of AnalysisData's collections: each read converts the item
// into the type the member needs and raises the conversion's error, naming the item, when
// it cannot.
#pragma once

#include <string>

#include "base/collection.h"
#include "base/data_session.h"
#include "com/com_ptr.h"
#include "com/variant.h"

namespace tessaronlib {

// The information collection of `session`; raises E_POINTER when it has none.
ComPtr<ICollection> InfoOf(IDataSession* session);

LONG ToLong(const Variant& value, const std::string& item);
double ToDouble(const Variant& value, const std::string& item);
bool ToBool(const Variant& value, const std::string& item);
std::string ToText(const Variant& value, const std::string& item);

}  // namespace tessaronlib
