// Helpers shared by FlowData's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/collection.h"
#include "base/sample_table.h"
#include "base/type_library.h"
#include "base/units.h"
#include "com/runtime.h"
#include "flowdata/stage_area_table.h"
#include "tessaronlib/flow_data.h"

namespace tessaronlib::testing {

inline ComPtr<IFlowData> NewFlowData() {
  auto fd = CreateComObject<IFlowData>(kClsidFlowData);
  EXPECT_TRUE(fd) << "FlowData is not registered";
  return fd;
}

inline bool IsTrue(VARIANT_BOOL b) { return b != VARIANT_FALSE; }

// The error key of `fd` (parameters in *params when given).
inline std::string ErrorKey(IFlowData* fd, std::vector<std::string>* params = nullptr) {
  std::string p1, p2, p3, key;
  EXPECT_EQ(fd->get_Error(&p1, &p2, &p3, &key), S_OK);
  if (params) *params = {p1, p2, p3};
  return key;
}

// The "Stage" and "Area" columns of a table, read whole.
inline StageAreaRows ReadTable(IDispatch* table) {
  StageAreaRows rows;
  auto columns = QueryAs<ISampleColumns>(table);
  EXPECT_TRUE(columns);
  if (!columns) return rows;
  for (auto [name, out] : {std::pair{"Stage", &rows.stage}, std::pair{"Area", &rows.area}}) {
    ComPtr<ISampleColumn> column;
    EXPECT_EQ(columns->get_Item(Variant(name), column.put()), S_OK) << name;
    if (!column) continue;
    ComPtr<IDoubleArray> values;
    EXPECT_EQ(column->GetValues("", values.put()), S_OK);
    LONG n = 0;
    double* data = nullptr;
    values->get_Count(&n);
    values->DataPtr(&data);
    out->assign(data, data + n);
  }
  return rows;
}

inline ComPtr<ICollection> NewCollection() {
  return CreateComObject<ICollection>(base::kClsidCollection);
}

}  // namespace tessaronlib::testing
