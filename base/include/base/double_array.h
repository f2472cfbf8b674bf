// IDoubleArray: contiguous doubles with one mask byte each (bit 0 set = valid), the form in
// which whole columns travel (ISampleColumn::GetValues / PutValues). A new array is empty;
// elements added by Size are 0 and valid.
#pragma once

#include "com/dispatch.h"
#include "com/dispatch_table.h"

struct IDoubleArray : IDispatch {
  static constexpr IID kIid = MakeGuid("{3A91AE03-7179-4760-A896-097AC0E671E0}");

  // Resizes to `count` elements (E_INVALIDARG below 0). Kept elements keep value and mask;
  // new ones are 0 and valid. Earlier DataPtr/MaskPtr pointers become invalid.
  virtual HRESULT Size(LONG count) = 0;
  // The number of elements.
  virtual HRESULT get_Count(LONG* out) = 0;
  // The contiguous values, writable in place; valid while the array is held and not resized.
  // Null for an empty array.
  virtual HRESULT DataPtr(double** out) = 0;
  // The contiguous mask bytes (bit 0 set = valid), writable in place; as DataPtr.
  virtual HRESULT MaskPtr(BYTE** out) = 0;
  // The value of element `index`; E_INVALIDARG out of range.
  virtual HRESULT Data(LONG index, double* out) = 0;
  // TRUE when element `index` is valid (mask bit 0); E_INVALIDARG out of range.
  virtual HRESULT Mask(LONG index, VARIANT_BOOL* out) = 0;
};

struct IDoubleArray2 : IDoubleArray {
  static constexpr IID kIid = MakeGuid("{F9A09FB0-8EC8-447D-A172-10E18A39C51E}");

  // The smallest and largest valid value. With no valid element both are 0 and the answer
  // is S_FALSE.
  virtual HRESULT GetMinMax(double* min, double* max) = 0;
  // As Size, except that the elements added are left unset, values and mask bytes, for a
  // caller that writes every one of them before the array is read or handed on (which saves
  // writing them twice). Compiled callers only.
  virtual HRESULT SizeForOverwrite(LONG count) = 0;
};

// Only the members that travel through dispatch (no raw pointers, no unset elements).
const DispatchTable<IDoubleArray>& GetDispatchTable(IDoubleArray*);
const DispatchTable<IDoubleArray2>& GetDispatchTable(IDoubleArray2*);
