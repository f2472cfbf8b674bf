// Helpers shared by the data-model tests: the helpers of every test of Base objects, and the
// small table the data-model tests start from.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/data_session.h"
#include "base/type_library.h"
#include "storage/storage.h"
#include "testing/base_objects.h"
#include "testing/persisted_bytes.h"

namespace testenv {

// A table shaped by a structure: "SampleNumber" (LONG key), "Time" (VariantDate), then one
// DOUBLE column per {name, unit}; `rows` rows of valid zeros.
inline ComPtr<ISampleTable> MakeTable(const std::vector<std::pair<std::string, std::string>>& cols,
                                      LONG rows) {
  std::vector<base_calls::ColumnSpec> specs = {{"SampleNumber", "", "LONG"},
                                               {"Time", "", "VariantDate"}};
  for (const auto& [name, unit] : cols) specs.push_back({name, unit});
  return base_calls::MakeTable(specs, rows);
}

}  // namespace testenv
