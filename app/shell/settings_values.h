// Typed reads of the program settings. A missing value is stored with its default, as the
// settings' GetValue does; a value of the wrong type (a text that is no integer for a number,
// a number for a text) reads as the default and is left as it is.
#pragma once

#include <string>

#include "base/collection.h"

namespace tessaron {

// A text value: only a text counts.
std::string ReadText(ICollection* settings, const std::string& name,
                     const std::string& default_value);
// An integer value: any value that converts to a 32-bit integer counts.
LONG ReadLong(ICollection* settings, const std::string& name, LONG default_value);

}  // namespace tessaron
