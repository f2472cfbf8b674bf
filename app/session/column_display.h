// The display settings of one column: its display unit and number of decimals, kept per
// column name in the program settings ("Columns"/<name>: "DisplayUnit", "Decimals",
// "UserName" and whatever else the column's properties hold). Values are stored and
// computed in the column's storage unit; these settings only change what is shown.
#pragma once

#include "base/collection.h"
#include "base/sample_table.h"
#include "com/com_ptr.h"

namespace tessaron {

// A deep copy of the column's property collection with "DisplayUnit" set to the name of
// its display unit ("" when it has none) and "Decimals" to its decimals (a long). Raises
// the failing call's ComError.
ComPtr<ICollection> GetColumnDisplaySettings(ISampleColumn* column);

// Makes `settings` the column's property collection (shared, not copied), then applies its
// "Decimals" (default 3, stored when missing) and a non-empty "DisplayUnit". A value the
// column cannot take (decimals outside 0 to 30 or no number, a unit it does not convert
// into) leaves that setting of the column as it was. Raises the failing call's ComError.
void ApplyColumnDisplaySettings(ICollection* settings, ISampleColumn* column);

}  // namespace tessaron
