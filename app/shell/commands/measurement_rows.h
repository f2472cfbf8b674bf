// A delimited table of discharge measurements before it becomes sources of the
// InstantaneousQ page: each measurement gets a duration, and each row a table of its own.
#pragma once

#include <vector>

#include "base/sample_table.h"
#include "com/com_ptr.h"

namespace tessaron {

// Appends a column "Duration" in "s" holding 60 s on every row, unless the table has a
// column of that name (ASCII case ignored).
void AddDefaultDuration(ISampleTable* table);

// One new table per row of `table`, in row order: the table's columns (as a clone without
// rows) holding that row's values and validity. Each column is read once, whole.
std::vector<ComPtr<ISampleTable>> SplitIntoRows(ISampleTable* table);

}  // namespace tessaron
