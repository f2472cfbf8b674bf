// DoubleArray: the Base::DoubleArray class, a std::vector of values beside a std::vector of
// mask bytes, which columns fill and read in bulk.
#pragma once

#include "data_model/multi_dual_object.h"

#include <cstdint>
#include <vector>

#include "base/double_array.h"
#include "data_model/bulk_vector.h"

namespace base {

class DoubleArray
    : public MultiDualObject<DoubleArray, DispFaces<IDoubleArray, IDoubleArray2>, IDoubleArray2> {
 public:
  DoubleArray() = default;
  DoubleArray(DoubleVector values, MaskVector mask)
      : values_(std::move(values)), mask_(std::move(mask)) {}

  HRESULT Size(LONG count) override;
  HRESULT get_Count(LONG* out) override;
  HRESULT DataPtr(double** out) override;
  HRESULT MaskPtr(BYTE** out) override;
  HRESULT Data(LONG index, double* out) override;
  HRESULT Mask(LONG index, VARIANT_BOOL* out) override;
  HRESULT GetMinMax(double* min, double* max) override;
  HRESULT SizeForOverwrite(LONG count) override;

  // Hands the values and mask over, leaving the array empty.
  ColumnRows Take() noexcept { return {std::move(values_), std::move(mask_)}; }

 private:
  // Resizes to `count` elements, the new ones set to 0 and valid when `fill`.
  HRESULT Resize(LONG count, bool fill);

  DoubleVector values_;
  MaskVector mask_;
};

}  // namespace base
