// SampleStructure: the Base::SampleStructure class, an ordered list of column definitions
// that a table takes over in SetStructure.
#pragma once

#include "data_model/multi_dual_object.h"

#include <vector>

#include "base/sample_structure.h"
#include "data_model/column_type.h"

namespace base {

// Bytes of one row of `columns` in the packed row layout.
std::size_t RowSizeOf(const std::vector<ColumnDef>& columns);

class SampleStructure
    : public MultiDualObject<SampleStructure, DispFaces<ISampleStructure, ISampleLayout>,
                             ISampleStructure, ISampleLayout> {
 public:
  HRESULT AddColumn(const std::string& name, const std::string& unit) override;
  HRESULT AddKeyColumn(const std::string& name, const std::string& unit) override;
  HRESULT AddColumnEx(const std::string& name, const std::string& unit, double scale,
                      const std::string& type, LONG count) override;
  HRESULT get_Count(LONG* out) override;
  HRESULT get_RowSize(LONG* out) override;

  const std::vector<ColumnDef>& columns() const { return columns_; }

 private:
  HRESULT Append(const ColumnDef& def, LONG count);

  std::vector<ColumnDef> columns_;
};

}  // namespace base
