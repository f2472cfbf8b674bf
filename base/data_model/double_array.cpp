/*
 * DoubleArray keeps a vector of doubles and a parallel vector of mask bytes, one per element,
 * where bit 0 of the mask marks the element valid. Resize grows or shrinks both vectors together
 * so they stay the same length, which the indexed reads and the min/max scan rely on. The dispatch
 * tables expose a subset of the methods by name and id.
 */
#include "data_model/double_array_object.h"

#include <algorithm>
#include <limits>
#include <new>

#include "com/error_info.h"

namespace base {

namespace {
HRESULT OutOfRange() {
  return ReportError(IDoubleArray::kIid, "element index out of range", E_INVALIDARG,
                     "Base.DoubleArray");
}
}  // namespace

HRESULT DoubleArray::Size(LONG count) { return Resize(count, true); }

HRESULT DoubleArray::SizeForOverwrite(LONG count) { return Resize(count, false); }

// Size passes fill true (new values 0.0, new mask bytes 1); SizeForOverwrite takes the plain
// resize path instead.
HRESULT DoubleArray::Resize(LONG count, bool fill) {
  if (count < 0) {
    return ReportError(IDoubleArray::kIid, "negative size", E_INVALIDARG, "Base.DoubleArray");
  }
  const auto n = static_cast<std::size_t>(count);
  try {
    if (fill) {
      ResizeFilled(values_, n, 0.0);
      ResizeFilled(mask_, n, std::uint8_t{1});
    } else {
      values_.resize(n);
      mask_.resize(n);
    }
  } catch (const std::bad_alloc&) {
    // If values_ grew but mask_ threw, both are cut back to the shorter length: from 10 elements,
    // a failed growth leaves both at 10.
    values_.resize(std::min(values_.size(), mask_.size()));
    mask_.resize(values_.size());
    return ReportError(IDoubleArray::kIid, "not enough memory", E_OUTOFMEMORY, "Base.DoubleArray");
  }
  return S_OK;
}

HRESULT DoubleArray::get_Count(LONG* out) {
  if (!out) return E_POINTER;
  *out = static_cast<LONG>(values_.size());
  return S_OK;
}

HRESULT DoubleArray::DataPtr(double** out) {
  if (!out) return E_POINTER;
  *out = values_.empty() ? nullptr : values_.data();
  return S_OK;
}

HRESULT DoubleArray::MaskPtr(BYTE** out) {
  if (!out) return E_POINTER;
  *out = mask_.empty() ? nullptr : mask_.data();
  return S_OK;
}

HRESULT DoubleArray::Data(LONG index, double* out) {
  if (!out) return E_POINTER;
  if (index < 0 || static_cast<std::size_t>(index) >= values_.size()) return OutOfRange();
  *out = values_[index];
  return S_OK;
}

HRESULT DoubleArray::Mask(LONG index, VARIANT_BOOL* out) {
  if (!out) return E_POINTER;
  if (index < 0 || static_cast<std::size_t>(index) >= mask_.size()) return OutOfRange();
  *out = ToVariantBool(mask_[index] & 1);
  return S_OK;
}

// Only valid elements count: values {3, 7, 1} with masks {1, 0, 1} give min 1, max 3 and S_OK; if
// no element is valid, both are 0.0 and the result is S_FALSE.
HRESULT DoubleArray::GetMinMax(double* min, double* max) {
  if (!min || !max) return E_POINTER;
  double lo = std::numeric_limits<double>::infinity();
  double hi = -lo;
  bool any = false;
  for (std::size_t i = 0; i < values_.size(); ++i) {
    // mask_ is read with indexes of values_, which is sound only while the two lengths match.
    if (!(mask_[i] & 1)) continue;
    any = true;
    if (values_[i] < lo) lo = values_[i];
    if (values_[i] > hi) hi = values_[i];
  }
  *min = any ? lo : 0.0;
  *max = any ? hi : 0.0;
  return any ? S_OK : S_FALSE;
}

}  // namespace base

const DispatchTable<IDoubleArray>& GetDispatchTable(IDoubleArray*) {
  static const DispatchTable<IDoubleArray> table{
      DispMethod<&IDoubleArray::Size>("Size", 1),
      DispGet<&IDoubleArray::get_Count>("Count", 2),
      DispMethod<&IDoubleArray::Data>("Data", 3),
      DispMethod<&IDoubleArray::Mask>("Mask", 4),
  };
  return table;
}

const DispatchTable<IDoubleArray2>& GetDispatchTable(IDoubleArray2*) {
  // GetMinMax is reachable only through IDoubleArray2, under id 100.
  static const DispatchTable<IDoubleArray2> table{
      DispMethod<&IDoubleArray2::GetMinMax>("GetMinMax", 100),
  };
  return table;
}
