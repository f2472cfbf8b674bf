// Helpers shared by FlowData's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/collection.h"
#include "base/type_library.h"
#include "flowdata/stage_area_table.h"
#include "tessaronlib/flow_data.h"
#include "testing/base_objects.h"

namespace testenv {

inline ComPtr<IFlowData> NewFlowData() { return Make<IFlowData>(tessaronlib::kClsidFlowData); }

inline ComPtr<ICollection> NewCollection() { return Make<ICollection>(base::kClsidCollection); }

inline bool IsTrue(VARIANT_BOOL b) { return b != VARIANT_FALSE; }

// The error key of `fd` (parameters in *params when given).
inline std::string ErrorKey(IFlowData* fd, std::vector<std::string>* params = nullptr) {
  std::string p1, p2, p3, key;
  EXPECT_EQ(fd->get_Error(&p1, &p2, &p3, &key), S_OK);
  if (params) *params = {p1, p2, p3};
  return key;
}

// The "Stage" and "Area" columns of a table, read whole.
inline tessaronlib::StageAreaRows ReadTable(IDispatch* table) {
  return {Values(table, "Stage"), Values(table, "Area")};
}

}  // namespace testenv
