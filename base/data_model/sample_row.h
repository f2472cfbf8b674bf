// SampleRow: the ISample view of one row of a SampleTable.
#pragma once

#include "data_model/multi_dual_object.h"
#include "data_model/sample_table_object.h"

#include "base/sample_table.h"

namespace base {

class SampleRow : public MultiDualObject<SampleRow, DispFaces<ISample>, ISample> {
 public:
  // Takes a counted reference to the table, so the row view keeps the table alive. `row` is not
  // checked here; get_Sample range-checks it before constructing.
  SampleRow(ComPtr<SampleTable> table, LONG row) : table_(std::move(table)), row_(row) {}

  HRESULT get_Count(LONG* out) override;
  HRESULT get_Value(const Variant& key, Variant* out) override;
  HRESULT put_Value(const Variant& key, const Variant& value) override;
  HRESULT get_Valid(const Variant& key, VARIANT_BOOL* out) override;
  HRESULT put_Valid(const Variant& key, VARIANT_BOOL valid) override;

 private:
  // Shared by every keyed member: answers the column for `key`, or an error reported under
  // ISample.
  HRESULT Column(const Variant& key, SampleColumn** out) const;

  ComPtr<SampleTable> table_;
  LONG row_;
};

}  // namespace base
